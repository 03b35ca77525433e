// ExportAssets and ImportAssets: characters shared between movies, and
// named for scripts (attachMovie finds a clip by its export name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// A character and the name it is known by.
struct TSWFAsset {
    uint16_t CharacterID = 0;
    std::string Name;  // UTF-8, stored as every string of the file is
    bool operator==(const TSWFAsset&) const = default;
};

class TSWFExportAssets : public TSWFObject {
public:
    TSWFExportAssets() : TSWFObject(tagExportAssets) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 5; }
    void ReadBody(TBitsEngine& engine) override;
    // More than 65535 assets are refused (ValueError).
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::vector<TSWFAsset> Assets;
};

// Characters another movie exports, given IDs of this movie.
class TSWFImportAssets : public TSWFObject {
public:
    TSWFImportAssets() : TSWFObject(tagImportAssets) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 5; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::string URL;
    uint8_t Reserved = 1;   // ImportAssets2: 1 in every movie tools write
    uint8_t Reserved2 = 0;  // ImportAssets2
    std::vector<TSWFAsset> Assets;

protected:
    explicit TSWFImportAssets(uint16_t tagID) : TSWFObject(tagID) {}
};

// ImportAssets of version 8 and later, with two reserved bytes after the URL.
class TSWFImportAssets2 : public TSWFImportAssets {
public:
    TSWFImportAssets2() : TSWFImportAssets(tagImportAssets2) {}
    uint8_t RequiredVersion() const override { return 8; }
};

// Classes of ActionScript 3 bound to characters (0: the main timeline's
// class).
class TSWFSymbolClass : public TSWFObject {
public:
    TSWFSymbolClass() : TSWFObject(tagSymbolClass) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 9; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::vector<TSWFAsset> Symbols;  // character and class name
};

// A character of bytes for a script to use as it will.
class TSWFDefineBinaryData : public TSWFObject {
public:
    TSWFDefineBinaryData() : TSWFObject(tagDefineBinaryData) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 9; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return Tag; }

    uint16_t Tag = 0;  // the character ID
    uint32_t Reserved = 0;
    std::vector<uint8_t> Data;
};

}  // namespace marblewick
