// What the tools that made a movie say about it: ProductInfo and DebugID.
// Players ignore both.
#pragma once

#include <cstdint>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFProductInfo : public TSWFObject {
public:
    TSWFProductInfo() : TSWFObject(tagProductInfo) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint32_t ProductId = 0;
    uint32_t Edition = 0;
    uint8_t MajorVersion = 0;
    uint8_t MinorVersion = 0;
    uint64_t BuildNumber = 0;      // stored low word first
    uint64_t CompilationDate = 0;  // milliseconds since 1970, low word first
};

// The identifier that ties a movie to its debugging data: its bytes as stored
// (a UUID of 16 bytes in the movies tools write).
class TSWFDebugID : public TSWFObject {
public:
    TSWFDebugID() : TSWFObject(tagDebugID) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::vector<uint8_t> UUID;
};

}  // namespace marblewick
