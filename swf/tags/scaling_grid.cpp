/*
 * Moves a character ID and a rectangle between a tag body, another tag and a field visitor. The
 * rectangle lives in Splitter as an object and crosses the engine as a plain record, hence FromRec
 * and ToRec on either side.
 */
#include <marblewick/swf/tags/scaling_grid.h>

namespace marblewick {

void TSWFDefineScalingGrid::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineScalingGrid&>(source);
    CharacterId = other.CharacterId;
    Splitter.Assign(other.Splitter);
}

void TSWFDefineScalingGrid::ReadBody(TBitsEngine& engine) {
    CharacterId = engine.ReadWord();
    Splitter.FromRec(engine.ReadRectRec());
}

void TSWFDefineScalingGrid::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterId);
    engine.WriteRect(Splitter.ToRec());
}

void TSWFDefineScalingGrid::Fields(FieldVisitor& v) {
    Field(v, "CharacterId", CharacterId);
    v.Object("Splitter", [this](FieldVisitor& r) { VisitRect(r, Splitter); });
}

}  // namespace marblewick
