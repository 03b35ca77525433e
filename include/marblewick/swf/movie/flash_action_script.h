// TFlashActionScript: a frame script in a movie. It writes its actions as a
// DoAction tag where it stands in the movie's object list.
#pragma once

#include <memory>

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/movie/flash_object.h>

namespace marblewick {

class TFlashActionScript : public TFlashObject {
public:
    // With its own, empty list.
    TFlashActionScript();
    // Over a caller's list, which must outlive the script.
    explicit TFlashActionScript(TSWFActionList& actions);

    // Appends copies of the source's actions, their markers relinked.
    void Assign(const TBasedSWFObject& source) override;
    // The largest version of its actions, and at least 1.
    uint8_t RequiredVersion() const override;
    // A DoAction over the list; the list stays as it was.
    void WriteTag(TBitsEngine& engine) override;

    TSWFActionList& Actions() { return *actions_; }
    const TSWFActionList& Actions() const { return *actions_; }
    bool OwnsActions() const { return owned_ != nullptr; }

    // Appends an action and returns it, for building a script in order:
    // script.Add<TSWFActionStop>().
    template <typename Action, typename... Args>
    Action& Add(Args&&... args) {
        auto action = std::make_unique<Action>(std::forward<Args>(args)...);
        Action& added = *action;
        actions_->push_back(std::move(action));
        return added;
    }

private:
    std::unique_ptr<TSWFActionList> owned_;
    TSWFActionList* actions_;  // owned_ or the caller's list
};

}  // namespace marblewick
