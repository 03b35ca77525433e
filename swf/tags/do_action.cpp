#include <marblewick/swf/tags/do_action.h>

#include <algorithm>

#include <marblewick/swf/actions/action_fields.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/script/script_fields.h>

namespace marblewick {

TSWFDoAction::TSWFDoAction()
    : TSWFObject(tagDoAction), owned_(std::make_unique<TSWFActionList>()), actions_(owned_.get()) {}

TSWFDoAction::TSWFDoAction(TSWFActionList& actions) : TSWFObject(tagDoAction), actions_(&actions) {}

void TSWFDoAction::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    CopyActionList(dynamic_cast<const TSWFDoAction&>(source).Actions(), Actions());
}

uint8_t TSWFDoAction::RequiredVersion() const {
    uint8_t version = 3;
    for (const auto& action : Actions()) version = std::max(version, action->RequiredVersion());
    return version;
}

void TSWFDoAction::ReadBody(TBitsEngine& engine) {
    if (BodySize == 0) return;  // an empty list, without even its end byte
    if (ParseActions) {
        ReadActionList(engine, Actions(), BodySize);
        return;
    }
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
    engine.WriteByte(0);
}

void TSWFDoAction::Fields(FieldVisitor& v) { VisitActionsOrSource(v, "Actions", Actions()); }

}  // namespace marblewick
