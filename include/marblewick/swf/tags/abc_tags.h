// ActionScript 3 code: DoABC, with its flags and name, and the older form
// without them. The bytecode is carried as stored; this library does not
// compile or run it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDoABC : public TSWFObject {
public:
    TSWFDoABC() : TSWFObject(tagDoABC) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 9; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    // Bit 0: kDoAbcLazyInitialize (run the code when a class is first used).
    uint32_t Flags = 0;
    std::string Name;  // DoABC only
    std::vector<uint8_t> ABCData;

    static constexpr uint32_t kDoAbcLazyInitialize = 1;

protected:
    explicit TSWFDoABC(uint16_t tagID) : TSWFObject(tagID) {}
};

// The first form of the tag: the bytecode alone.
class TSWFDoABCWithoutFlags : public TSWFDoABC {
public:
    TSWFDoABCWithoutFlags() : TSWFDoABC(tagDoABCWithoutFlags) {}
};

}  // namespace marblewick
