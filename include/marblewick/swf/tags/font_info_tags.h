// What other tags say about a font: the code table and flags of a
// DefineFont (DefineFontInfo, DefineFontInfo2), the alignment zones of a
// DefineFont3, its name and copyright (DefineFontName), how a text is
// anti-aliased (CSMTextSettings), and the embedded font file of DefineFont4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// The code table and flags of the DefineFont FontID, glyph for glyph.
// DefineFontInfo2 adds a language code.
class TSWFDefineFontInfo : public TSWFObject {
public:
    TSWFDefineFontInfo() : TSWFObject(tagDefineFontInfo) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return TagID == tagDefineFontInfo2 ? 6 : 1; }
    // A wide code table of an odd number of bytes is refused (FormatError).
    void ReadBody(TBitsEngine& engine) override;
    // A name of more than 255 bytes, or a code above 255 without wide
    // codes, is refused (ValueError).
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t FontID = 0;
    std::string FontName;
    // Zero bytes stored after the name within its length (tools that count
    // the terminating zero store one).
    uint8_t FontNameZeros = 0;
    uint8_t Reserved = 0;  // the flag byte's top two bits
    bool FontFlagsSmallText = false;
    bool FontFlagsShiftJIS = false;
    bool FontFlagsANSI = false;
    bool FontFlagsItalic = false;
    bool FontFlagsBold = false;
    bool FontFlagsWideCodes = false;
    uint8_t LanguageCode = 0;  // DefineFontInfo2
    std::vector<uint16_t> CodeTable;

protected:
    explicit TSWFDefineFontInfo(uint16_t tagID) : TSWFObject(tagID) {}
};

class TSWFDefineFontInfo2 : public TSWFDefineFontInfo {
public:
    TSWFDefineFontInfo2() : TSWFDefineFontInfo(tagDefineFontInfo2) {}
};

// One zone of a glyph: where an edge lies and how far it reaches, both as
// stored (16-bit floating point, in the em square).
struct TSWFAlignZone {
    uint16_t AlignmentCoordinate = 0;
    uint16_t Range = 0;
    bool operator==(const TSWFAlignZone&) const = default;
};

struct TSWFZoneRecord {
    std::vector<TSWFAlignZone> ZoneData;  // two in the movies tools write
    uint8_t Reserved = 0;                 // the flag byte's top six bits
    bool ZoneMaskY = false;
    bool ZoneMaskX = false;
    bool operator==(const TSWFZoneRecord&) const = default;
};

// Advanced anti-aliasing hints of a DefineFont3: a zone record per glyph,
// in glyph order, to the end of the body.
class TSWFDefineFontAlignZones : public TSWFObject {
public:
    TSWFDefineFontAlignZones() : TSWFObject(tagDefineFontAlignZones) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 8; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t FontID = 0;
    uint8_t CSMTableHint = 0;  // 0 thin, 1 medium, 2 thick
    uint8_t Reserved = 0;      // the six bits after the hint
    std::vector<TSWFZoneRecord> ZoneTable;
};

class TSWFDefineFontName : public TSWFObject {
public:
    TSWFDefineFontName() : TSWFObject(tagDefineFontName) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 9; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t FontID = 0;
    std::string FontName;
    std::string FontCopyright;
};

// How the text TextID is rendered with advanced anti-aliasing.
class TSWFCSMTextSettings : public TSWFObject {
public:
    TSWFCSMTextSettings() : TSWFObject(tagCSMTextSettings) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 8; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t TextID = 0;
    uint8_t UseFlashType = 0;  // 0 normal, 1 advanced
    uint8_t GridFit = 0;       // 0 none, 1 pixel, 2 subpixel
    uint8_t Reserved = 0;      // three bits
    float Thickness = 0;
    float Sharpness = 0;
    uint8_t Reserved2 = 0;  // the byte that ends the record
};

// A font for the text engine of version 10: an OpenType (CFF) font file.
class TSWFDefineFont4 : public TSWFObject {
public:
    TSWFDefineFont4() : TSWFObject(tagDefineFont4) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 10; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return FontID; }

    uint16_t FontID = 0;
    uint8_t Reserved = 0;  // the flag byte's top five bits
    bool FontFlagsHasFontData = false;
    bool FontFlagsItalic = false;
    bool FontFlagsBold = false;
    std::string FontName;
    std::vector<uint8_t> FontData;
};

// A font name behind a length byte, as DefineFont2 and DefineFontInfo store
// it: the text up to its first zero byte, and how many bytes of the length
// follow it (zeros, when written back).
void ReadFontName(TBitsEngine& engine, std::string& name, uint8_t& zeros);
// Writes the length byte, the name and its zeros; a name and zeros of more
// than 255 bytes are refused (ValueError naming the tag).
void WriteFontName(TBitsEngine& engine, const std::string& name, uint8_t zeros, const char* tag);

}  // namespace marblewick
