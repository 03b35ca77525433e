// Bases of the movie builder's objects, and the typed lists that refer to
// objects the movie owns.
#pragma once

#include <cstdint>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TFlashMovie;

// Anything the movie writes that stands for more than one tag record.
class TFlashObject : public TBasedSWFObject {
public:
    int ObjectLayer() const override { return 1; }
};

// A builder object that owns a character ID and knows its movie.
class TFlashIDObject : public TFlashObject {
public:
    void Assign(const TBasedSWFObject& source) override;
    virtual void OwnerChanged() {}
    virtual int16_t GetCharacterID() const { return CharacterID; }
    virtual void SetCharacterID(int16_t id) { CharacterID = id; }
    void SetOwner(TFlashMovie* movie);

    int16_t CharacterID = 0;
    TFlashMovie* Owner = nullptr;  // not owned
};

// Base of visible characters: the unit factor for coordinates given to it.
class TFlashVisualObject : public TFlashIDObject {
public:
    void Assign(const TBasedSWFObject& source) override;
    // 1 in raw units or without a movie, else the movie's pixel multiplier.
    uint8_t UnitFactor() const;

    bool RawUnits = false;
};

// A list that only refers: the objects belong to the movie's Objects list.
class TFlashObjectList {
public:
    void Add(TFlashObject* object) { Items.push_back(object); }
    size_t Count() const { return Items.size(); }

    std::vector<TFlashObject*> Items;  // not owned
};

class TFlashFontList : public TFlashObjectList {};
class TFlashTextList : public TFlashObjectList {};

}  // namespace marblewick
