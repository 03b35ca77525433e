/*
 * Collects a movie's objects in order and writes them as the tags of the file's body. The methods
 * that add characters give them an ID and an owner, then hand them to AddObject, which puts them
 * into Objects; that order is the order of the file, so a character has to be added before
 * anything places it. BuildBody settles the version first, writes the tags that belong at the
 * front, then walks Objects, checking placements and removals before each write. Video placements
 * and stream sound stand outside Objects and are written by WriteObject whenever a frame closes.
 */
#include <marblewick/swf/movie/flash_movie.h>

#include <algorithm>

#include <marblewick/platform/errors.h>

#include <marblewick/swf/movie/flash_sound.h>
#include "swf/core/rounding.h"
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_button.h>
#include <marblewick/swf/movie/flash_morph_shape.h>
#include <marblewick/swf/movie/flash_image.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/flash_video.h>
#include <marblewick/swf/movie/place_object.h>
#include <marblewick/swf/script/script_compiler.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/file_attributes.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/remove_object.h>
#include <marblewick/swf/tags/protect.h>
#include <marblewick/swf/tags/sound_tags.h>

namespace marblewick {

TFlashMovie::TFlashMovie(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, float frameRate)
    : TBasedSWFStream(xMin, yMin, xMax, yMax, frameRate) {}

TFlashMovie::~TFlashMovie() = default;

// Objects takes ownership; the returned pointer stays good when the list grows or shifts, because
// the list holds pointers and the object itself does not move.
TBasedSWFObject* TFlashMovie::AddObject(std::unique_ptr<TBasedSWFObject> object) {
    TBasedSWFObject* added = object.get();
    const auto count = static_cast<int64_t>(Objects.size());
    // With InsertMode on, five objects and InsertPosition 2, the object goes in at index 2 and the
    // position becomes 3, so the next one follows it. A position of -1, or one at or past the last
    // index, appends.
    if (InsertMode && InsertPosition != -1 && InsertPosition < count - 1) {
        // A negative position other than -1 counts from the start.
        const int64_t at = std::max<int64_t>(InsertPosition, 0);
        Objects.insert(Objects.begin() + at, std::move(object));
        InsertPosition = static_cast<int32_t>(at + 1);
    } else {
        Objects.push_back(std::move(object));
        // Appending also moves the position, to the last index, even when InsertMode is off.
        InsertPosition = static_cast<int32_t>(Objects.size() - 1);
    }
    return added;
}

// Closes count frames, with 0 taken as 1. A pending label and object go in ahead of the first
// ShowFrame, so they belong to the first of these frames. The tags go straight to the end of the
// list, whatever InsertPosition says.
void TFlashMovie::ShowFrame(uint16_t count) {
    if (count == 0) count = 1;
    if (!PendingFrameLabel.empty()) {
        Objects.push_back(std::make_unique<TSWFFrameLabel>(PendingFrameLabel));
        PendingFrameLabel.clear();
    }
    // Moving leaves PendingObject null, so the next call does not add it again.
    if (PendingObject) Objects.push_back(std::move(PendingObject));
    for (uint16_t i = 0; i < count; ++i) {
        ++FrameCount;
        Objects.push_back(std::make_unique<TSWFShowFrame>());
    }
    // CurrentFrame counts from 0: after the first frame FrameCount is 1 and CurrentFrame 0.
    CurrentFrame = FrameCount - 1;
}

TFlashVideo* TFlashMovie::AddVideo(const std::string& fileName) {
    auto video = std::make_unique<TFlashVideo>(fileName);
    video->SetOwner(this);
    // The ID passes through a signed 16-bit value and is cast back to uint16_t where tags are
    // made: 40000 is kept as -25536 and comes back as 40000.
    video->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashVideo*>(AddObject(std::move(video)));
}

// The placement goes into VideoPlacements, not Objects, and gets a FrameStep at every frame of the
// movie that closes. The movie owns it; the caller gets a pointer to it.
TFlashPlaceVideo* TFlashMovie::PlaceVideo(TFlashVideo* video, uint16_t depth) {
    auto placement = std::make_unique<TFlashPlaceVideo>(video, depth);
    placement->Movie = this;
    VideoPlacements.push_back(std::move(placement));
    return VideoPlacements.back().get();
}

TFlashShape* TFlashMovie::AddShape() {
    auto shape = std::make_unique<TFlashShape>();
    shape->SetOwner(this);
    shape->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashShape*>(AddObject(std::move(shape)));
}

TFlashImage* TFlashMovie::AddImage(const std::string& fileName) {
    auto image = std::make_unique<TFlashImage>();
    // Loading comes before TakeCharacterID, so a file that is refused uses up no ID and adds
    // nothing. The overload for pixels keeps the same order.
    image->LoadFromFile(fileName);
    image->SetOwner(this);
    image->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashImage*>(AddObject(std::move(image)));
}

TFlashImage* TFlashMovie::AddImage(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    auto image = std::make_unique<TFlashImage>();
    image->SetPixels(width, height, std::move(rgba));
    image->SetOwner(this);
    image->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashImage*>(AddObject(std::move(image)));
}

TFlashSprite* TFlashMovie::AddSprite() {
    auto sprite = std::make_unique<TFlashSprite>();
    sprite->SetOwner(this);
    sprite->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashSprite*>(AddObject(std::move(sprite)));
}

// A script is not given an ID or an owner here, unlike the characters.
TFlashActionScript* TFlashMovie::AddActionScript() {
    return static_cast<TFlashActionScript*>(AddObject(std::make_unique<TFlashActionScript>()));
}

TFlashActionScript* TFlashMovie::AddActionScript(std::string_view source, const std::string& sourceName) {
    // Compiled before anything is added: a source with errors adds nothing.
    TSWFActionList actions = CompileActionScript(source, Version, sourceName);
    TFlashActionScript* script = AddActionScript();
    script->Actions() = std::move(actions);
    return script;
}

TFlashMorphShape* TFlashMovie::AddMorphShape(const TFlashShape& start, const TFlashShape& end) {
    auto morph = std::make_unique<TFlashMorphShape>();
    // Throws if the two shapes do not pair up, before an ID is taken. Neither shape has to be in
    // the movie, since the morph keeps no reference to them.
    morph->SetShapes(start, end);
    morph->SetOwner(this);
    morph->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashMorphShape*>(AddObject(std::move(morph)));
}

TFlashButton* TFlashMovie::AddButton() {
    auto button = std::make_unique<TFlashButton>();
    button->SetOwner(this);
    button->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashButton*>(AddObject(std::move(button)));
}

// Whether anything stands at that depth is not tested here but in BuildBody, when the order of all
// objects is final.
void TFlashMovie::RemoveObject(uint16_t depth) { AddObject(std::make_unique<TSWFRemoveObject2>(depth)); }

// Makes a character known to scripts by name. The tag holds the ID as it is now, so the character
// must have its final ID before this call.
void TFlashMovie::ExportAs(const TFlashIDObject& character, const std::string& name) {
    const std::string subject = "the export of character " + std::to_string(character.GetCharacterID());
    if (name.empty()) throw UsageError(subject + " needs a name");
    if (exportNames_.count(name)) {
        throw UsageError(subject + " as '" + name + "': the name is exported already, and a script could find only one");
    }
    auto tag = std::make_unique<TSWFExportAssets>();
    tag->Assets.push_back({static_cast<uint16_t>(character.GetCharacterID()), name});
    AddObject(std::move(tag));
    // Recorded last, so that a call that throws leaves the name free.
    exportNames_.insert(name);
}

void TFlashMovie::AddInitActions(const TFlashIDObject& sprite, std::string_view source, const std::string& sourceName) {
    // Init actions exist from version 6 on, so the source is compiled for at least that: a movie
    // at version 5 compiles with 6, one at 8 with 8. A source with errors throws before a tag is
    // added.
    TSWFActionList actions = CompileActionScript(source, std::max<uint8_t>(Version, 6), sourceName);
    auto tag = std::make_unique<TSWFDoInitAction>(static_cast<uint16_t>(sprite.GetCharacterID()));
    tag->Actions() = std::move(actions);
    AddObject(std::move(tag));
}

TFlashSound* TFlashMovie::AddSound(const std::string& fileName) {
    auto sound = std::make_unique<TFlashSound>();
    sound->SetOwner(this);
    sound->LoadFromFile(fileName);
    // As with images, the ID is taken only after the file has loaded.
    sound->SetCharacterID(static_cast<int16_t>(TakeCharacterID()));
    return static_cast<TFlashSound*>(AddObject(std::move(sound)));
}

void TFlashMovie::StartSound(const TFlashSound& sound) {
    AddObject(std::make_unique<TSWFStartSound>(static_cast<uint16_t>(sound.GetCharacterID())));
}

// Makes the stream sound on the first call and returns the same one afterwards. HasStreamSound is
// set only then, so a caller who clears it later keeps it cleared, and the sound is left out of
// the file.
TFlashSound& TFlashMovie::GetStreamSound() {
    if (!streamSound_) {
        streamSound_ = std::make_unique<TFlashSound>();
        streamSound_->SetOwner(this);
        streamSound_->Loop = true;
        HasStreamSound = true;
    }
    return *streamSound_;
}

void TFlashMovie::SetBackgroundColor(TSWFRGBAValue color) { GetBackgroundColor().SetRGB(ColorToRGB(color)); }

// Asking for the colour counts as setting it: the flag goes up and BuildBody will write a
// background tag. Code that only wants to know whether there is one should test
// HasBackgroundColor.
TSWFRGB& TFlashMovie::GetBackgroundColor() {
    if (!backgroundColor_) backgroundColor_ = std::make_unique<TSWFRGB>();
    HasBackgroundColor = true;
    return *backgroundColor_;
}

// The list is made on first use and kept, so every call returns the same one. Texts works the same
// way.
TFlashFontList& TFlashMovie::Fonts() {
    if (!fonts_) fonts_ = std::make_unique<TFlashFontList>();
    return *fonts_;
}

TFlashTextList& TFlashMovie::Texts() {
    if (!texts_) texts_ = std::make_unique<TFlashTextList>();
    return *texts_;
}

// Raises Version to the highest that the compression, stream sound, protection or any object
// needs. It starts from Version itself, so it does not lower it: a movie at 5 with one object that
// needs 8 becomes 8. A password turns Protect on, which BuildBody relies on.
uint8_t TFlashMovie::SettleVersion() {
    if (!Password.empty()) Protect = true;
    uint8_t version = std::max(Version, CompressionVersion(Compression));
    if (HasStreamSound && streamSound_) {
        // The head's own need counts too: uncompressed stream sound is
        // format 3, which a version-1 sound does not say.
        TSWFSoundStreamHead2 head;
        // Fills a scratch head only to learn its version; BuildBody calls StartStream again for
        // the head it writes.
        streamSound_->StartStream(head, GetFrameRate());
        version = std::max({version, streamSound_->RequiredVersion(), head.RequiredVersion()});
    }
    if (Protect) {
        TSWFProtect protect;
        protect.Password = Password;
        version = std::max(version, protect.RequiredVersion());
    }
    for (const auto& object : Objects) version = std::max(version, object->RequiredVersion());
    SetVersion(version);
    return Version;
}

// Throws UsageError unless the placed character is among those already written. The set compares
// addresses, so another character with the same ID does not pass.
void TFlashMovie::CheckPlacement(const TFlashPlaceObject& placement, const std::set<const TFlashIDObject*>& written,
                                 uint16_t frame) const {
    const TFlashIDObject* character = placement.GetCharacter();
    // A placement without a character brings nothing new in, so there is nothing to look up.
    if (!character) return;
    const std::string where = "PlaceObject2 at depth " + std::to_string(placement.GetDepth()) + " in frame " +
                              std::to_string(frame + 1) + ": character " +
                              std::to_string(character->GetCharacterID());
    // Tested before the set, because a foreign character is never in it and would otherwise get
    // the misleading advice to add it sooner. A character without an owner goes on to the next
    // test.
    if (character->Owner && character->Owner != this) {
        throw UsageError(where + " belongs to another movie, where players cannot find it");
    }
    if (!written.count(character)) {
        throw UsageError(where + " is placed before it is defined; add it to the movie before placing it");
    }
}

namespace {

// What stands at each depth of one timeline as its tags are written, so
// that a removal of an empty depth is caught before a player ignores it.
class DepthTracker {
public:
    explicit DepthTracker(std::string timeline) : timeline_(std::move(timeline)) {}
    // For depths filled by something that Note does not see, such as the video placements.
    void Occupy(uint16_t depth) { occupied_.insert(depth); }
    // Follows one object of the timeline; frame counts from 0.
    void Note(const TBasedSWFObject& object, uint16_t frame) {
        if (const auto* placement = dynamic_cast<const TFlashPlaceObject*>(&object)) {
            Place(placement->PlaceObject);
        } else if (const auto* place2 = dynamic_cast<const TSWFPlaceObject2*>(&object)) {
            Place(*place2);
        } else if (const auto* place = dynamic_cast<const TSWFPlaceObject*>(&object)) {
            occupied_.insert(place->Depth);
        } else if (const auto* remove2 = dynamic_cast<const TSWFRemoveObject2*>(&object)) {
            Remove(remove2->Depth, "RemoveObject2", frame);
        } else if (const auto* remove = dynamic_cast<const TSWFRemoveObject*>(&object)) {
            Remove(remove->Depth, "RemoveObject", frame);
        }
    }

private:
    void Place(const TSWFPlaceObject2& place) {
        // Without a character the tag only changes what stands there, so the depth does not become
        // occupied. Placing at a depth already in the set leaves the set as it is.
        if (place.PlaceFlagHasCharacter) occupied_.insert(place.Depth);
    }
    void Remove(uint16_t depth, const char* tag, uint16_t frame) {
        // erase returns how many entries went, so one call both tests the depth and frees it. A
        // second removal without a placement in between therefore throws.
        if (occupied_.erase(depth) == 0) {
            throw UsageError(std::string(tag) + " of depth " + std::to_string(depth) + " in frame " +
                             std::to_string(frame + 1) + " of " + timeline_ +
                             ": nothing stands at that depth there, so there is nothing to remove");
        }
    }

    std::string timeline_;
    std::set<uint16_t> occupied_;
};

}  // namespace

// Writes the whole body anew on each call, throwing UsageError when objects are in an order
// players could not follow. If it throws, Body holds only the tags written up to then.
void TFlashMovie::BuildBody() {
    Body.Clear();
    // Every tag is written for the version the file will have: text and
    // clip events take their form from it.
    const uint8_t version = SettleVersion();
    uint16_t frames = 0;
    TBitsEngine engine(Body, version);

    // From version 8 on, FileAttributes must come first.
    if (version >= 8 || !Metadata.empty()) {
        TSWFFileAttributes attributes;
        // Tells players whether a Metadata tag follows, so it is taken from the same test that
        // writes that tag below.
        attributes.HasMetadata = !Metadata.empty();
        attributes.UseNetwork = UseNetwork;
        if (version >= 8) attributes.WriteTag(engine);
    }
    if (!Metadata.empty()) TSWFMetadata(Metadata).WriteTag(engine);

    if (HasBackgroundColor) {
        TSWFSetBackgroundColor background;
        background.Color.Assign(GetBackgroundColor());
        background.WriteTag(engine);
    }

    // The head describes the stream, so it has to precede the blocks that WriteObject writes at
    // the end of frames.
    if (HasStreamSound && streamSound_) {
        TSWFSoundStreamHead2 head;
        streamSound_->StartStream(head, GetFrameRate());
        head.WriteTag(engine);
    }

    if (Protect) {
        TSWFProtect protect;
        protect.Password = Password;
        protect.WriteTag(engine);
    }

    // The characters written so far, which placements may refer to; not owned.
    std::set<const TFlashIDObject*> written;
    DepthTracker depths("the movie");
    // The videos are not in Objects, so their depths count as occupied from the start; otherwise a
    // RemoveObject of a video's depth would be refused.
    for (const auto& video : VideoPlacements) depths.Occupy(video->PlaceObject.Depth);
    const size_t count = Objects.size();
    for (size_t i = 0; i < count; ++i) {
        if (OnProgress) {
            // The share counts the object about to be handled: three objects report 33, 67 and
            // 100.
            const double share = static_cast<double>(i + 1) / static_cast<double>(count) * 100.0;
            OnProgress(*this, static_cast<int>(RoundHalfEven(share)));
        }
        TBasedSWFObject& object = *Objects[i];
        if (const auto* placement = dynamic_cast<const TFlashPlaceObject*>(&object)) {
            CheckPlacement(*placement, written, frames);
        } else if (const auto* sprite = dynamic_cast<const TFlashSprite*>(&object)) {
            // A sprite has its own depths and frames, so it gets its own tracker: depth 1 inside
            // it has nothing to do with depth 1 of the movie. Its placements are still checked
            // against the characters written in the movie.
            DepthTracker inside("sprite " + std::to_string(sprite->GetCharacterID()));
            uint16_t spriteFrame = 0;
            for (const auto& tag : sprite->Sprite.ControlTags) {
                if (const auto* inner = dynamic_cast<const TFlashPlaceObject*>(tag.get())) {
                    CheckPlacement(*inner, written, frames);
                }
                inside.Note(*tag, spriteFrame);
                // Counted after Note, so that a tag's error names the frame it stands in.
                if (const auto* shown = dynamic_cast<const TSWFObject*>(tag.get()); shown && shown->TagID == tagShowFrame) {
                    ++spriteFrame;
                }
            }
        } else if (const auto* button = dynamic_cast<const TFlashButton*>(&object)) {
            for (const TFlashIDObject* character : button->Characters()) {
                // A button refers to its characters by ID, so each one must already be in the
                // file.
                if (!written.count(character)) {
                    throw UsageError("button " + std::to_string(button->GetCharacterID()) + " shows character " +
                                     std::to_string(character->GetCharacterID()) +
                                     ", which is not written before it; add the character to the movie first");
                }
            }
        }
        depths.Note(object, frames);
        WriteObject(object, engine, frames);
        // Entered only after the checks and the write, so a sprite that places itself is refused
        // as not yet defined.
        if (const auto* character = dynamic_cast<const TFlashIDObject*>(&object)) written.insert(character);
    }

    engine.WriteWord(0);  // End
    // Replaces the count kept by ShowFrame with the number of ShowFrame tags written, which also
    // covers tags put into the list some other way.
    FrameCount = frames;
}

// Writes one object and, for a ShowFrame tag, what has to come before it in the same frame. frames
// is the caller's count of closed frames and is raised here.
void TFlashMovie::WriteObject(TBasedSWFObject& object, TBitsEngine& engine, uint16_t& frames) {
    const auto* tag = object.ObjectLayer() == 0 ? dynamic_cast<TSWFObject*>(&object) : nullptr;
    if (tag && tag->TagID == tagShowFrame) {
        // This tag closes a frame: the video placements' frames and the
        // stream sound's block come first.
        for (auto& video : VideoPlacements) video->FrameStep(engine, frames);
        if (HasStreamSound && streamSound_ && streamSound_->StartFrame <= FrameCount) {
            streamSound_->WriteStreamBlock(engine);
        }
        ++frames;
    }
    try {
        object.WriteTag(engine);
    } catch (const Error&) {
        // frames counts from 0 and the text from 1: an object written before the first ShowFrame
        // is reported in frame 1.
        RethrowWithin("frame " + std::to_string(frames + 1));
    }
}

}  // namespace marblewick
