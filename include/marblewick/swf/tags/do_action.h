// DoAction: a frame script, the action records of a list and an end byte.
#pragma once

#include <memory>
#include <string>

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDoAction : public TSWFObject {
public:
    // With its own, empty list.
    TSWFDoAction();
    // Over a caller's list, which must outlive the tag.
    explicit TSWFDoAction(TSWFActionList& actions);

    // Appends copies of the source's actions, their markers relinked.
    void Assign(const TBasedSWFObject& source) override;
    // The largest version of its actions, and at least 3.
    uint8_t RequiredVersion() const override;
    // With ParseActions, into action objects (labels placed where branches
    // land); otherwise the body before the end byte as one raw action.
    void ReadBody(TBitsEngine& engine) override;
    // Every action, then the end byte. Throws ValueError for
    // markers that do not resolve (see WriteActionList).
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    TSWFActionList& Actions() { return *actions_; }
    const TSWFActionList& Actions() const { return *actions_; }
    bool OwnsActions() const { return owned_ != nullptr; }

    bool ParseActions = false;
    // A body that ends without the end byte is written back so; bytes after
    // the end byte are kept (players ignore both).
    bool NoEndAction = false;
    std::vector<uint8_t> TrailingBytes;

protected:
    explicit TSWFDoAction(uint16_t tagID);

private:
    std::unique_ptr<TSWFActionList> owned_;
    TSWFActionList* actions_;  // owned_ or the caller's list
};

// DoInitAction: the actions that set up a sprite, run once before the
// first frame that places it (in practice, at the frame the tag is in,
// before that frame's DoAction).
class TSWFDoInitAction : public TSWFDoAction {
public:
    explicit TSWFDoInitAction(uint16_t spriteID = 0) : TSWFDoAction(tagDoInitAction), SpriteID(spriteID) {}
    void Assign(const TBasedSWFObject& source) override;
    // The largest version of its actions, and at least 6.
    uint8_t RequiredVersion() const override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "DoInitAction (sprite " + std::to_string(SpriteID) + ")"; }

    uint16_t SpriteID;
};

}  // namespace marblewick
