/*
 * Copies, reads, writes and visits two tags, one holding a character ID and a depth, the other a
 * depth alone. The two words of the first are told apart by position, so ReadBody and WriteBody
 * must keep the same order.
 */
#include <marblewick/swf/tags/remove_object.h>

namespace marblewick {

void TSWFRemoveObject::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFRemoveObject&>(source);
    CharacterID = other.CharacterID;
    Depth = other.Depth;
}

void TSWFRemoveObject::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    Depth = engine.ReadWord();
}

void TSWFRemoveObject::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterID);
    engine.WriteWord(Depth);
}

void TSWFRemoveObject::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    Field(v, "Depth", Depth);
}

void TSWFRemoveObject2::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // The reference cast throws std::bad_cast for a source of another type.
    Depth = dynamic_cast<const TSWFRemoveObject2&>(source).Depth;
}

void TSWFRemoveObject2::ReadBody(TBitsEngine& engine) { Depth = engine.ReadWord(); }

void TSWFRemoveObject2::WriteBody(TBitsEngine& engine) { engine.WriteWord(Depth); }

void TSWFRemoveObject2::Fields(FieldVisitor& v) { Field(v, "Depth", Depth); }

}  // namespace marblewick
