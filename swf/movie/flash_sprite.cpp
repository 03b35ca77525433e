/*
 * Builds a sprite's own timeline as an ordered list of control tags and writes it out as one tag.
 * Placements, scripts, labels, frame ends and removals are all appended through AddObject, so the
 * order of calls is the order in the output.
 */
#include <marblewick/swf/movie/flash_sprite.h>

#include <algorithm>

#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/place_object.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/remove_object.h>

namespace marblewick {

void TFlashSprite::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashSprite&>(source);
    PendingFrameLabel = other.PendingFrameLabel;
    Sprite.Assign(other.Sprite);
}

// The sprite's tag list takes ownership; the returned pointer is only borrowed.
TBasedSWFObject* TFlashSprite::AddObject(std::unique_ptr<TBasedSWFObject> object) {
    Sprite.ControlTags.push_back(std::move(object));
    return Sprite.ControlTags.back().get();
}

TFlashPlaceObject* TFlashSprite::PlaceObject(TFlashIDObject* character, uint16_t depth) {
    auto placement = std::make_unique<TFlashPlaceObject>(character, depth);
    placement->Movie = Owner;
    return static_cast<TFlashPlaceObject*>(AddObject(std::move(placement)));
}

TFlashActionScript* TFlashSprite::AddActionScript() {
    return static_cast<TFlashActionScript*>(AddObject(std::make_unique<TFlashActionScript>()));
}

// A count of 0 acts as 1. The pending label goes in once, before the first frame end: with a label
// and a count of 3, the list gains one label and three show tags, and FrameCount rises by 3.
void TFlashSprite::ShowFrame(uint16_t count) {
    if (count == 0) count = 1;
    if (!PendingFrameLabel.empty()) {
        AddObject(std::make_unique<TSWFFrameLabel>(PendingFrameLabel));
        PendingFrameLabel.clear();
    }
    for (uint16_t i = 0; i < count; ++i) {
        AddObject(std::make_unique<TSWFShowFrame>());
        ++Sprite.FrameCount;
    }
}

void TFlashSprite::RemoveObject(uint16_t depth) { AddObject(std::make_unique<TSWFRemoveObject2>(depth)); }

void TFlashSprite::WriteTag(TBitsEngine& engine) {
    Sprite.SpriteID = static_cast<uint16_t>(GetCharacterID());
    Sprite.WriteTag(engine);
}

}  // namespace marblewick
