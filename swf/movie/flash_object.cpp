#include "swf/movie/flash_object.h"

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

}  // namespace marblewick
