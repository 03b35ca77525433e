// TFlashPlaceObject: a character put on the display list at a depth; it
// writes one PlaceObject2, or a PlaceObject3 when it has filters, a blend
// mode or bitmap caching.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/tags/place_object.h>

namespace marblewick {

class TFlashPlaceObject : public TFlashObject {
public:
    // Character: the placed character, or none; not owned.
    TFlashPlaceObject(TFlashIDObject* character, uint16_t depth);

    void Assign(const TBasedSWFObject& source) override;
    // What the placement tag needs; 8 with filters, a blend mode or caching.
    uint8_t RequiredVersion() const override;
    // Throws ValueError for a filter that does not fit its fields or a
    // blend mode the format does not define, naming the depth.
    void WriteTag(TBitsEngine& engine) override;
    // True when the placement needs PlaceObject3.
    bool UsesStageEffects() const { return !Filters.empty() || BlendMode != 0 || CacheAsBitmap; }
    uint16_t GetCharacterID() const { return PlaceObject.CharacterID; }
    uint16_t GetDepth() const { return PlaceObject.Depth; }
    TFlashIDObject* GetCharacter() const { return Character; }
    void SetRatio(uint16_t ratio) { PlaceObject.SetRatio(ratio); }
    void SetMove(bool on) { PlaceObject.PlaceFlagMove = on; }

    // Position, scale and rotation as a script's _x, _y, _xscale, _yscale
    // and _rotation state them; the placement's matrix combines them as
    // those do (scale, then rotation, then translation), whatever order
    // they are called in. Each replaces the matrix the placement had.
    // x and y: in the movie's units (pixels in pixel-unit mode), stored as
    // twips.
    void MoveTo(double x, double y);
    // Plain factors: 1.0 is 100%, a negative factor mirrors.
    void ScaleTo(double scaleX, double scaleY);
    // Degrees, clockwise on screen.
    void RotateTo(double degrees);

    // Clip actions compiled from source: onClipEvent(...) and on(...)
    // handlers (see CompileClipActions), for the movie's version as it
    // stands. Throws CompileError, changing nothing, for a source with
    // errors.
    void SetClipActions(std::string_view source, const std::string& sourceName = "clip");

    // A clip-action script for characters that carry one; none by default,
    // and not written by the placement itself.
    std::unique_ptr<TFlashActionScript> Script;
    TFlashIDObject* Character = nullptr;  // not owned
    TFlashMovie* Movie = nullptr;         // not owned
    // The tag; callers set its matrix, colour transform, name or clip depth.
    TSWFPlaceObject2 PlaceObject;
    // Filters drawn over the placed character, in order (version 8).
    std::vector<TSWFFilter> Filters;
    // How the character mixes with what is under it: a TSWFBlendMode, 0
    // for normal (version 8).
    uint8_t BlendMode = 0;
    // Draw the character once into a bitmap and reuse it (version 8).
    bool CacheAsBitmap = false;

private:
    void UpdateMatrix();

    double x_ = 0, y_ = 0;  // twips
    double scaleX_ = 1, scaleY_ = 1;
    double degrees_ = 0;
};

}  // namespace marblewick
