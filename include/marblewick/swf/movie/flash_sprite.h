// TFlashSprite: a movie clip, a character with a timeline of its own. Its
// frames are built with the same calls as the movie's (PlaceObject,
// AddActionScript, a pending frame label, ShowFrame); it writes one
// DefineSprite holding them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/tags/sprite_tags.h>

namespace marblewick {

class TFlashActionScript;
class TFlashPlaceObject;

class TFlashSprite : public TFlashIDObject {
public:
    void Assign(const TBasedSWFObject& source) override;
    // 3, or what a placement or script inside needs.
    uint8_t RequiredVersion() const override { return Sprite.RequiredVersion(); }
    // Writes the sprite. Objects added after the last ShowFrame are written
    // too, after it, in no frame.
    void WriteTag(TBitsEngine& engine) override;

    // Adds a control object (a placement, a script, a tag) to the current
    // frame and returns it.
    TBasedSWFObject* AddObject(std::unique_ptr<TBasedSWFObject> object);
    // Places a character at a depth of the sprite's own display list.
    TFlashPlaceObject* PlaceObject(TFlashIDObject* character, uint16_t depth);
    // Takes what stands at the depth of the sprite's display list off it in
    // the current frame; the movie refuses, when written, a depth that
    // holds nothing there (UsageError).
    void RemoveObject(uint16_t depth);
    // A frame script; the caller fills its actions.
    TFlashActionScript* AddActionScript();
    // Closes count frames (0 counts as 1), after the pending label.
    void ShowFrame(uint16_t count = 1);
    uint16_t FrameCount() const { return Sprite.FrameCount; }

    // The label of the frame the next ShowFrame closes.
    std::string PendingFrameLabel;
    // The tag: its ID follows the character ID, its frame count the frames
    // shown; it owns the control objects.
    TSWFDefineSprite Sprite;
};

}  // namespace marblewick
