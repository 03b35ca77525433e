/*
 * Copies shared state between movie objects, taking the source's owner only where the target has
 * none, and gives the factor that turns an object's units into twips: 1 for raw units or without
 * an owner.
 */
#include <marblewick/swf/movie/flash_object.h>

#include <marblewick/swf/movie/flash_movie.h>

namespace marblewick {

void TFlashIDObject::Assign(const TBasedSWFObject& source) {
    const auto& other = dynamic_cast<const TFlashIDObject&>(source);
    if (!Owner) SetOwner(other.Owner);
    SetCharacterID(other.GetCharacterID());
}

void TFlashIDObject::SetOwner(TFlashMovie* movie) {
    Owner = movie;
    OwnerChanged();
}

void TFlashVisualObject::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    RawUnits = dynamic_cast<const TFlashVisualObject&>(source).RawUnits;
}

uint8_t TFlashVisualObject::UnitFactor() const { return (RawUnits || !Owner) ? 1 : Owner->PixelMultiplier; }

}  // namespace marblewick
