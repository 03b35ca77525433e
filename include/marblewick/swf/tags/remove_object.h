// RemoveObject and RemoveObject2: take what stands at a depth off the
// display list.
#pragma once

#include <cstdint>
#include <string>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// The old form, which also names the character to remove.
class TSWFRemoveObject : public TSWFObject {
public:
    TSWFRemoveObject(uint16_t characterID = 0, uint16_t depth = 0)
        : TSWFObject(tagRemoveObject), CharacterID(characterID), Depth(depth) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "RemoveObject (depth " + std::to_string(Depth) + ")"; }

    uint16_t CharacterID;
    uint16_t Depth;
};

class TSWFRemoveObject2 : public TSWFObject {
public:
    explicit TSWFRemoveObject2(uint16_t depth = 0) : TSWFObject(tagRemoveObject2), Depth(depth) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 3; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "RemoveObject2 (depth " + std::to_string(Depth) + ")"; }

    uint16_t Depth;
};

}  // namespace marblewick
