// The nine-slice grid of a sprite or button: the centre rectangle that
// scales, the corners that keep their size.
#pragma once

#include <cstdint>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDefineScalingGrid : public TSWFObject {
public:
    TSWFDefineScalingGrid() : TSWFObject(tagDefineScalingGrid) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 8; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t CharacterId = 0;
    TSWFRect Splitter;  // in twips, in the character's own space
};

}  // namespace marblewick
