/*
 * Keeps a list of actions, its own or one borrowed from the caller, and copies it, finds the
 * version it needs and writes it as a DoAction tag.
 */
#include <marblewick/swf/movie/flash_action_script.h>

#include <algorithm>

#include <marblewick/swf/tags/do_action.h>

namespace marblewick {

TFlashActionScript::TFlashActionScript()
    : owned_(std::make_unique<TSWFActionList>()), actions_(owned_.get()) {}

// The list is borrowed and owned_ stays empty, so it must outlive this object.
TFlashActionScript::TFlashActionScript(TSWFActionList& actions) : actions_(&actions) {}

void TFlashActionScript::Assign(const TBasedSWFObject& source) {
    CopyActionList(dynamic_cast<const TFlashActionScript&>(source).Actions(), Actions());
}

uint8_t TFlashActionScript::RequiredVersion() const {
    uint8_t version = 1;
    for (const auto& action : Actions()) version = std::max(version, action->RequiredVersion());
    return version;
}

void TFlashActionScript::WriteTag(TBitsEngine& engine) {
    TSWFDoAction tag(Actions());
    tag.WriteTag(engine);
}

}  // namespace marblewick
