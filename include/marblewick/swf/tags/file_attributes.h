// FileAttributes and Metadata: what a movie says about itself. From
// version 8 on, FileAttributes is the first tag of every movie.
#pragma once

#include <cstdint>
#include <string>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFFileAttributes : public TSWFObject {
public:
    TSWFFileAttributes() : TSWFObject(tagFileAttributes) {}
    void Assign(const TBasedSWFObject& source) override;
    // 8 for the tag itself; UseDirectBlit and UseGPU ask for 10.
    uint8_t RequiredVersion() const override { return UseDirectBlit || UseGPU ? 10 : 8; }
    // Four bytes; a shorter body is refused (FormatError).
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    bool UseDirectBlit = false;
    bool UseGPU = false;
    bool HasMetadata = false;
    bool ActionScript3 = false;
    bool UseNetwork = false;
    // The bits of the 32-bit field that name no flag, kept so that a file
    // which sets them writes back as it was read.
    uint32_t ReservedBits = 0;
};

// An XML document about the movie (its RDF description); players ignore it.
class TSWFMetadata : public TSWFObject {
public:
    explicit TSWFMetadata(std::string xml = {}) : TSWFObject(tagMetadata), Metadata(std::move(xml)) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 1; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::string Metadata;  // UTF-8
};

}  // namespace marblewick
