/*
 * Holds a frame's or sprite's action list and keeps the unusual endings of its bytes, so they can
 * be written back. The list is reached through a pointer, to one the tag owns or one lent by the
 * caller. TSWFDoInitAction puts a sprite ID in front and passes the rest to TSWFDoAction.
 */
#include <marblewick/swf/tags/do_action.h>

#include <algorithm>

#include <marblewick/swf/actions/action_fields.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/script/script_fields.h>

namespace marblewick {

// The pointer is taken from owned_, so owned_ has to be initialized before actions_.
TSWFDoAction::TSWFDoAction()
    : TSWFObject(tagDoAction), owned_(std::make_unique<TSWFActionList>()), actions_(owned_.get()) {}

TSWFDoAction::TSWFDoAction(uint16_t tagID)
    : TSWFObject(tagID), owned_(std::make_unique<TSWFActionList>()), actions_(owned_.get()) {}

// Borrows the caller's list and leaves owned_ empty, so that list must outlive the tag.
TSWFDoAction::TSWFDoAction(TSWFActionList& actions) : TSWFObject(tagDoAction), actions_(&actions) {}

void TSWFDoAction::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDoAction&>(source);
    CopyActionList(other.Actions(), Actions());
    NoEndAction = other.NoEndAction;
    TrailingBytes = other.TrailingBytes;
}

uint8_t TSWFDoAction::RequiredVersion() const {
    // Starts at 3, the lowest answer even for an empty list.
    uint8_t version = 3;
    for (const auto& action : Actions()) version = std::max(version, action->RequiredVersion());
    return version;
}

void TSWFDoAction::ReadBody(TBitsEngine& engine) {
    TrailingBytes.clear();
    NoEndAction = BodySize == 0;  // an empty list, without even its end byte
    if (BodySize == 0) return;
    if (ParseActions) {
        const uint64_t start = engine.Stream.Position();
        NoEndAction = !ReadActionList(engine, Actions(), BodySize);
        // What the parser did not use is kept: a 10-byte body whose list ends after 7 leaves 3
        // trailing bytes.
        const uint64_t used = engine.Stream.Position() - start;
        if (used < BodySize) {
            TrailingBytes.resize(BodySize - used);
            engine.Stream.ReadExact(TrailingBytes.data(), TrailingBytes.size());
        }
        return;
    }
    // The early return for an empty body keeps this subtraction from wrapping.
    std::vector<uint8_t> bytes(BodySize - 1);
    if (!bytes.empty()) engine.Stream.ReadExact(bytes.data(), bytes.size());
    engine.ReadByte();  // the end byte
    if (bytes.empty()) return;
    auto raw = std::make_unique<TSWFActionByteCode>();
    raw->SetData(std::move(bytes));
    Actions().push_back(std::move(raw));
}

void TSWFDoAction::WriteBody(TBitsEngine& engine) {
    WriteActionList(engine, Actions());
    // Together with the trailing bytes, this repeats the ending that a parsed body had.
    if (!NoEndAction) engine.WriteByte(0);
    engine.WriteBytes(TrailingBytes.data(), static_cast<int64_t>(TrailingBytes.size()));
}

namespace {

void EndOfActionsFields(FieldVisitor& v, bool& noEndAction, std::vector<uint8_t>& trailing) {
    if (v.Present("NoEndAction", noEndAction)) {
        Field(v, "NoEndAction", noEndAction);
    } else if (v.Building()) {
        // When building, an absent field resets the old value.
        noEndAction = false;
    }
    if (v.Present("TrailingBytes", !trailing.empty())) {
        v.Bytes("TrailingBytes", trailing);
    } else if (v.Building()) {
        trailing.clear();
    }
    // Checked once both values are settled. Trailing bytes are those after an end byte, so they
    // cannot go with a list that has none.
    if (v.Building() && noEndAction && !trailing.empty()) {
        throw FieldError("TrailingBytes", "bytes after the end byte, but NoEndAction says there is none");
    }
}

}  // namespace

void TSWFDoAction::Fields(FieldVisitor& v) {
    VisitActionsOrSource(v, "Actions", Actions());
    EndOfActionsFields(v, NoEndAction, TrailingBytes);
}

void TSWFDoInitAction::Assign(const TBasedSWFObject& source) {
    TSWFDoAction::Assign(source);
    SpriteID = dynamic_cast<const TSWFDoInitAction&>(source).SpriteID;
}

uint8_t TSWFDoInitAction::RequiredVersion() const { return std::max<uint8_t>(6, TSWFDoAction::RequiredVersion()); }

void TSWFDoInitAction::ReadBody(TBitsEngine& engine) {
    SpriteID = engine.ReadWord();
    // The list is read as a DoAction's over what follows the sprite's ID.
    const uint32_t whole = BodySize;
    // The base reader measures from after the ID, so it must see a body two bytes shorter, such as
    // 18 for 20. The full size is put back on both ways out.
    BodySize = whole - 2;
    try {
        TSWFDoAction::ReadBody(engine);
    } catch (...) {
        BodySize = whole;
        throw;
    }
    BodySize = whole;
}

void TSWFDoInitAction::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(SpriteID);
    TSWFDoAction::WriteBody(engine);
}

void TSWFDoInitAction::Fields(FieldVisitor& v) {
    Field(v, "SpriteID", SpriteID);
    TSWFDoAction::Fields(v);
}

}  // namespace marblewick
