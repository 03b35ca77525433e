#include "swf/movie/place_object.h"

#include "swf/movie/flash_movie.h"

namespace marblewick {

TFlashPlaceObject* TFlashMovie::PlaceObject(TFlashIDObject* character, uint16_t depth) {
    auto placement = std::make_unique<TFlashPlaceObject>(character, depth);
    placement->Movie = this;
    return static_cast<TFlashPlaceObject*>(AddObject(std::move(placement)));
}

TFlashPlaceObject::TFlashPlaceObject(TFlashIDObject* character, uint16_t depth) : Character(character) {
    PlaceObject.Depth = depth;
    if (character) PlaceObject.SetCharacterID(static_cast<uint16_t>(character->GetCharacterID()));
}

void TFlashPlaceObject::Assign(const TBasedSWFObject& source) {
    const auto& other = dynamic_cast<const TFlashPlaceObject&>(source);
    if (!Movie) Movie = other.Movie;
    PlaceObject.Assign(other.PlaceObject);
    Character = other.Character;
    if (Script && other.Script) Script->Assign(*other.Script);
}

}  // namespace marblewick
