/*
 * Puts a character on a depth and keeps its position, scales and angle as separate numbers, from
 * which the tag's matrix is rebuilt after each change. Writing sends the plain placement tag, or,
 * when stage effects are in use, a PlaceObject3 made from it on the spot. Clip actions are
 * compiled from source and moved into the tag. The movie, where there is one, supplies the unit
 * factor and the script version.
 */
#include <marblewick/swf/movie/place_object.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/script/script_compiler.h>

namespace marblewick {

TFlashPlaceObject* TFlashMovie::PlaceObject(TFlashIDObject* character, uint16_t depth) {
    auto placement = std::make_unique<TFlashPlaceObject>(character, depth);
    // Set before the object is handed over, so that later MoveTo calls scale by this movie's
    // PixelMultiplier. The returned pointer does not own the placement.
    placement->Movie = this;
    return static_cast<TFlashPlaceObject*>(AddObject(std::move(placement)));
}

TFlashPlaceObject::TFlashPlaceObject(TFlashIDObject* character, uint16_t depth) : Character(character) {
    PlaceObject.Depth = depth;
    // A placement without a character leaves the tag's character ID unset.
    if (character) PlaceObject.SetCharacterID(static_cast<uint16_t>(character->GetCharacterID()));
}

void TFlashPlaceObject::MoveTo(double x, double y) {
    const double factor = Movie ? Movie->PixelMultiplier : 1;
    // The factor is applied once, here: with a multiplier of 20, MoveTo(10, 5) stores 200 and 100.
    // The stored values are not scaled again when only scale or angle changes.
    x_ = x * factor, y_ = y * factor;
    UpdateMatrix();
}

void TFlashPlaceObject::ScaleTo(double scaleX, double scaleY) {
    scaleX_ = scaleX, scaleY_ = scaleY;
    UpdateMatrix();
}

void TFlashPlaceObject::RotateTo(double degrees) {
    degrees_ = degrees;
    UpdateMatrix();
}

void TFlashPlaceObject::UpdateMatrix() {
    const auto fixed = [](double value, const char* field) {
        // 1.5 becomes 98304. The limit allows factors just under 16384, and the test for finite
        // values also catches NaN, which a comparison alone would let through.
        const double scaled = std::round(value * 65536.0);
        // The MATRIX stores factors in signed 16.16 fields of up to 31 bits.
        if (!std::isfinite(scaled) || std::fabs(scaled) > 1073741823.0) {
            throw ValueError(std::string("PlaceObject2 MATRIX ") + field + ": " + std::to_string(value) +
                             " is beyond what the matrix can state");
        }
        return static_cast<int32_t>(scaled);
    };
    const auto twips = [](double value, const char* field) {
        const double rounded = std::round(value);
        if (!std::isfinite(rounded) || std::fabs(rounded) > 1073741823.0) {
            throw ValueError(std::string("PlaceObject2 MATRIX ") + field + ": " + std::to_string(value) +
                             " twips is beyond what the matrix can state");
        }
        return static_cast<int32_t>(rounded);
    };
    // Whole quarter turns come out exact, not as 1e-17.
    const double turns = std::fmod(degrees_, 360.0);
    double cosine = std::cos(turns * std::numbers::pi / 180.0);
    double sine = std::sin(turns * std::numbers::pi / 180.0);
    // An angle of 450 is reduced to 90, so the cosine becomes 0 and the sine 1. At scale 1 that
    // gives both scales 0, RotateSkew0 65536 and RotateSkew1 -65536.
    if (std::fmod(turns, 90.0) == 0) cosine = std::round(cosine), sine = std::round(sine);
    TSWFMatrix& m = PlaceObject.GetMatrix();
    m.ScaleX = fixed(scaleX_ * cosine, "ScaleX");
    m.ScaleY = fixed(scaleY_ * cosine, "ScaleY");
    m.RotateSkew0 = fixed(scaleX_ * sine, "RotateSkew0");
    m.RotateSkew1 = fixed(-scaleY_ * sine, "RotateSkew1");
    m.HasScale = m.ScaleX != 65536 || m.ScaleY != 65536;
    m.HasRotate = m.RotateSkew0 != 0 || m.RotateSkew1 != 0;
    // A matrix without its scale flag means a scale of 1, so the factors of 65536 are cleared and
    // left out. This must follow the flag's own test, which reads them.
    if (!m.HasScale) m.ScaleX = m.ScaleY = 0;
    m.TranslateX = twips(x_, "TranslateX");
    m.TranslateY = twips(y_, "TranslateY");
}

void TFlashPlaceObject::Assign(const TBasedSWFObject& source) {
    // A source of another type throws std::bad_cast. A placement that already has a movie keeps
    // it; the character is shared, not cloned.
    const auto& other = dynamic_cast<const TFlashPlaceObject&>(source);
    if (!Movie) Movie = other.Movie;
    PlaceObject.Assign(other.PlaceObject);
    Character = other.Character;
    x_ = other.x_, y_ = other.y_, scaleX_ = other.scaleX_, scaleY_ = other.scaleY_, degrees_ = other.degrees_;
    if (Script && other.Script) Script->Assign(*other.Script);
    Filters = other.Filters;
    BlendMode = other.BlendMode;
    CacheAsBitmap = other.CacheAsBitmap;
}

uint8_t TFlashPlaceObject::RequiredVersion() const {
    const uint8_t version = PlaceObject.RequiredVersion();
    // Raises a version of 6 to 8, but leaves 9 as it is.
    return UsesStageEffects() ? std::max<uint8_t>(version, 8) : version;
}

void TFlashPlaceObject::WriteTag(TBitsEngine& engine) {
    if (!UsesStageEffects()) {
        PlaceObject.WriteTag(engine);
        return;
    }
    // Built anew for each write, so the stored placement is not changed. Each flag is derived from
    // its value, so that the two cannot disagree in the tag.
    TSWFPlaceObject3 placement;
    placement.AssignPlacement(PlaceObject);
    placement.PlaceFlagHasFilterList = !Filters.empty();
    placement.SurfaceFilterList = Filters;
    placement.PlaceFlagHasBlendMode = BlendMode != 0;
    placement.BlendMode = BlendMode;
    placement.PlaceFlagHasCacheAsBitmap = CacheAsBitmap;
    placement.BitmapCache = CacheAsBitmap ? 1 : 0;
    placement.WriteTag(engine);
}

void TFlashPlaceObject::SetClipActions(std::string_view source, const std::string& sourceName) {
    // Compiled into a local first: if the compiler throws, the placement keeps the actions it had.
    // Without a movie, version 6 is assumed.
    TSWFClipActions compiled;
    CompileClipActions(source, Movie ? Movie->Version : uint8_t{6}, compiled, sourceName);
    TSWFClipActions& actions = PlaceObject.GetClipActions();
    actions.ClipActionRecords = std::move(compiled.ClipActionRecords);
    actions.AllEventFlags = compiled.AllEventFlags;
}

}  // namespace marblewick
