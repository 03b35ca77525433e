/*
 * Implements the actions that skip over code: Jump, by a signed byte offset or a marker, and the
 * two WaitForFrame forms, by a count of actions. Jump notes its start before the base class writes
 * the record, so that WriteBody can resolve a marker against it.
 */
#include <marblewick/swf/actions/branch_actions.h>

#include <string>

#include <marblewick/swf/core/field_visitor.h>

namespace marblewick {

void TSWFActionJump::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionJump&>(source);
    HasBranchOffset = other.HasBranchOffset;
    if (other.HasBranchOffset) BranchOffset = other.BranchOffset;
}

// The word is reinterpreted as signed: 0xFFFB becomes -5, which leads back to the start of the
// 5-byte Jump itself.
void TSWFActionJump::ReadBody(TBitsEngine& engine) { SetBranchOffset(static_cast<int16_t>(engine.ReadWord())); }

void TSWFActionJump::WriteBody(TBitsEngine& engine) {
    WriteReferringField(engine, "BranchOffset", StartPosition, HasBranchOffset, BranchOffset, Marker.Peek(), true);
}

void TSWFActionJump::WriteAction(TBitsEngine& engine) {
    engine.FlushBits(true);
    // Taken after the flush and before the base call, which moves the stream on.
    StartPosition = static_cast<int64_t>(engine.Stream.Position());
    TSWFAction::WriteAction(engine);
}

std::vector<TSWFMarkerField> TSWFActionJump::MarkerFields() {
    return {{&Marker, HasBranchOffset, BranchOffset, BranchOffset, "Label", "BranchOffset"}};
}

void TSWFActionWaitForFrame::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionWaitForFrame&>(source);
    Frame = other.Frame;
    SkipCount = other.SkipCount;
}

void TSWFActionWaitForFrame::ReadBody(TBitsEngine& engine) {
    Frame = engine.ReadWord();
    SkipCount = engine.ReadByte();
}

void TSWFActionWaitForFrame::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(Frame);
    engine.WriteByte(SkipCount);
}

void TSWFActionWaitForFrame2::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionWaitForFrame2&>(source);
    SkipCount = other.SkipCount;
    // Without this flag, the copy of an empty body could gain a byte.
    SkipCountStored = other.SkipCountStored;
}

// A body left empty by older writers reads as a skip count of 0, and stays
// empty: a byte more would move every branch and block over it.
void TSWFActionWaitForFrame2::ReadBody(TBitsEngine& engine) {
    // Relies on ReadActionList having set BodyLength before this call.
    SkipCountStored = BodyLength > 0;
    SkipCount = SkipCountStored ? engine.ReadByte() : 0;
}

void TSWFActionWaitForFrame2::WriteBody(TBitsEngine& engine) {
    if (SkipCountStored) engine.WriteByte(SkipCount);
}

void TSWFActionJump::Fields(FieldVisitor& v) { StoredNumberField(v, "BranchOffset", BranchOffset, HasBranchOffset); }

void TSWFActionWaitForFrame::Fields(FieldVisitor& v) {
    Field(v, "Frame", Frame);
    Field(v, "SkipCount", SkipCount);
}

void TSWFActionWaitForFrame2::Fields(FieldVisitor& v) {
    Field(v, "SkipCount", SkipCount);
    // Shown only for an empty body.
    if (v.Present("SkipCountStored", !SkipCountStored)) {
        Field(v, "SkipCountStored", SkipCountStored);
        // SkipCount was visited first, so a count that an empty body could not hold is refused
        // here, not silently lost on writing.
        if (v.Building() && !SkipCountStored && SkipCount != 0) {
            throw FieldError("SkipCountStored", "an empty body holds no skip count, so SkipCount is 0, not " +
                                                    std::to_string(SkipCount));
        }
    } else if (v.Building()) {
        // When the field is absent, the count is stored as usual.
        SkipCountStored = true;
    }
}

}  // namespace marblewick
