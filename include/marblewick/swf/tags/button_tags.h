// Buttons: DefineButton and DefineButton2 (the states drawn from other
// characters, and the actions run on the pointer's and keys' transitions),
// DefineButtonCxform and DefineButtonSound.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/filters.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// The states a button record shows in, as bits.
enum TSWFButtonState : uint8_t {
    buttonStateUp = 0x01,
    buttonStateOver = 0x02,
    buttonStateDown = 0x04,
    buttonStateHitTest = 0x08,
};

// One character of a button's states. The colour transform, filters and
// blend mode are DefineButton2's; filters and blend mode need version 8.
struct TSWFButtonRecord {
    uint8_t States = 0;  // TSWFButtonState bits; none is refused by the writer
    uint16_t CharacterID = 0;
    uint16_t PlaceDepth = 0;
    TSWFMatrix PlaceMatrix;
    TSWFColorTransform ColorTransform;
    bool HasFilterList = false;
    std::vector<TSWFFilter> Filters;
    bool HasBlendMode = false;
    uint8_t BlendMode = 0;

    uint8_t RequiredVersion() const { return HasFilterList || HasBlendMode ? 8 : 1; }
    // second: the record of a DefineButton2.
    void Read(TBitsEngine& engine, bool second);
    void Write(TBitsEngine& engine, bool second, const std::string& owner) const;
    void Fields(FieldVisitor& v, bool second);
};

// The transitions of a DefineButton2 condition, as bits. Stored in this
// order: the low byte is the condition record's first byte, and
// OverDownToIdle is its second byte's lowest bit.
enum TSWFButtonCondition : uint16_t {
    condIdleToOverUp = 1u << 0,      // rollOver
    condOverUpToIdle = 1u << 1,      // rollOut
    condOverUpToOverDown = 1u << 2,  // press
    condOverDownToOverUp = 1u << 3,  // release
    condOverDownToOutDown = 1u << 4, // dragOut
    condOutDownToOverDown = 1u << 5, // dragOver
    condOutDownToIdle = 1u << 6,     // releaseOutside
    condIdleToOverDown = 1u << 7,    // dragOver (menu buttons)
    condOverDownToIdle = 1u << 8,    // dragOut (menu buttons)
};

// Actions run when any of the transitions happens, or the key is pressed.
struct TSWFButtonCondAction {
    uint16_t Conditions = 0;  // TSWFButtonCondition bits
    uint8_t KeyPress = 0;     // 7 bits: an ASCII code, or 1-19 for the special keys; 0 for none
    TSWFActionList Actions;

    void Assign(const TSWFButtonCondAction& source);
};

// The first form: records without colour transforms, and one action list
// run on release.
class TSWFDefineButton : public TSWFObject {
public:
    TSWFDefineButton() : TSWFObject(tagDefineButton) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return ButtonId; }

    uint16_t ButtonId = 0;
    std::vector<TSWFButtonRecord> Characters;
    TSWFActionList Actions;
    bool ParseActions = false;
};

class TSWFDefineButton2 : public TSWFObject {
public:
    TSWFDefineButton2() : TSWFObject(tagDefineButton2) {}
    void Assign(const TBasedSWFObject& source) override;
    // 3, 8 for records with filters or blend modes, or what the actions need.
    uint8_t RequiredVersion() const override;
    // An ActionOffset that points into the records, or conditions that run
    // past the body, are refused (FormatError).
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return ButtonId; }

    uint16_t ButtonId = 0;
    bool TrackAsMenu = false;
    std::vector<TSWFButtonRecord> Characters;
    std::vector<std::unique_ptr<TSWFButtonCondAction>> Conditions;
    bool ParseActions = false;
};

// A colour transform for every state of a DefineButton.
class TSWFDefineButtonCxform : public TSWFObject {
public:
    TSWFDefineButtonCxform() : TSWFObject(tagDefineButtonCxform) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 2; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "DefineButtonCxform (button " + std::to_string(ButtonId) + ")"; }

    uint16_t ButtonId = 0;
    TSWFColorTransform ButtonColorTransform;  // without alpha
};

// The event sounds of a button's transitions; a sound ID of 0 plays none.
class TSWFDefineButtonSound : public TSWFObject {
public:
    // The transitions, in the order they are stored.
    static constexpr const char* kTransitions[4] = {"OverUpToIdle", "IdleToOverUp", "OverUpToOverDown",
                                                    "OverDownToOverUp"};

    TSWFDefineButtonSound() : TSWFObject(tagDefineButtonSound) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 2; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "DefineButtonSound (button " + std::to_string(ButtonId) + ")"; }

    uint16_t ButtonId = 0;
    uint16_t SoundChar[4] = {0, 0, 0, 0};
    TSWFSoundInfo SoundInfo[4];
};

}  // namespace marblewick
