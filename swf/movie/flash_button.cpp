/*
 * Builds up a button from character records, conditional actions and transition sounds, then
 * writes it as one of two tag forms, chosen by AsDefineButton. The setters accept what either form
 * can hold; limits of the older form are checked only in WriteTag, which throws ValueError. IDs of
 * characters and sounds are copied when they are added, while the button's own ID is filled in at
 * writing.
 */
#include <marblewick/swf/movie/flash_button.h>

#include <algorithm>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_sound.h>
#include <marblewick/swf/script/script_compiler.h>

namespace marblewick {

void TFlashButton::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto& other = dynamic_cast<const TFlashButton&>(source);
    AsDefineButton = other.AsDefineButton;
    Button.Assign(other.Button);
    Sounds.Assign(other.Sounds);
    HasSounds = other.HasSounds;
    characters_ = other.characters_;
}

uint8_t TFlashButton::RequiredVersion() const {
    uint8_t version = AsDefineButton ? 1 : Button.RequiredVersion();
    // The older form starts at 1 and is raised only by its actions: one that needs version 5 makes
    // the result 5.
    if (AsDefineButton) {
        for (const auto& condition : Button.Conditions) {
            for (const auto& action : condition->Actions) version = std::max(version, action->RequiredVersion());
        }
    }
    if (HasSounds) version = std::max(version, Sounds.RequiredVersion());
    return version;
}

TSWFButtonRecord& TFlashButton::AddRecord(uint8_t states, TFlashIDObject* character, uint16_t depth,
                                          const TSWFMatrix& matrix) {
    if ((states & 0x0F) == 0) {
        throw UsageError("button " + std::to_string(GetCharacterID()) + ": a record at depth " +
                         std::to_string(depth) + " shows in no state; give up, over, down or hit test");
    }
    if (!character) throw UsageError("button " + std::to_string(GetCharacterID()) + ": a record needs a character");
    TSWFButtonRecord record;
    // Only the low four bits are states: 0x1F is stored as 0x0F, while 0x10 alone was refused
    // above.
    record.States = states & 0x0F;
    record.CharacterID = static_cast<uint16_t>(character->GetCharacterID());
    record.PlaceDepth = depth;
    record.PlaceMatrix = matrix;
    Button.Characters.push_back(std::move(record));
    // Grows in step with Button.Characters, one pointer for each record added here.
    characters_.push_back(character);
    return Button.Characters.back();
}

void TFlashButton::AddActions(std::string_view source, const std::string& sourceName) {
    std::vector<std::unique_ptr<TSWFButtonCondAction>> compiled;
    // Compiled into a local list first, so a throw from the compiler leaves the button's
    // conditions as they were. Without an owner movie, version 6 is assumed.
    CompileButtonActions(source, Owner ? Owner->Version : uint8_t{6}, compiled, sourceName);
    for (auto& condition : compiled) Button.Conditions.push_back(std::move(condition));
}

TSWFButtonCondAction& TFlashButton::AddCondition(uint16_t conditions, uint8_t keyPress) {
    auto condition = std::make_unique<TSWFButtonCondAction>();
    condition->Conditions = conditions;
    condition->KeyPress = keyPress;
    Button.Conditions.push_back(std::move(condition));
    return *Button.Conditions.back();
}

void TFlashButton::SetSound(int transition, const TFlashSound* sound, const TSWFSoundInfo& info) {
    if (transition < 0 || transition > 3) {
        throw UsageError("a button sound's transition is 0 to 3 (rollOut, rollOver, press, release), not " +
                         std::to_string(transition));
    }
    // A null sound stores ID 0, which counts as no sound for this transition.
    Sounds.SoundChar[transition] = sound ? static_cast<uint16_t>(sound->GetCharacterID()) : 0;
    Sounds.SoundInfo[transition] = info;
    // Recomputed over all transitions, so clearing the last sound also stops WriteTag from writing
    // the sound tag.
    HasSounds = std::any_of(std::begin(Sounds.SoundChar), std::end(Sounds.SoundChar), [](uint16_t id) { return id != 0; });
}

void TFlashButton::WriteTag(TBitsEngine& engine) {
    const auto id = static_cast<uint16_t>(GetCharacterID());
    if (!AsDefineButton) {
        Button.ButtonId = id;
        Button.WriteTag(engine);
    } else {
        TSWFDefineButton first;
        first.ButtonId = id;
        // Both checks run before first.WriteTag, so a button this form can't express throws with
        // nothing written to the engine.
        for (const auto& record : Button.Characters) {
            if (record.HasFilterList || record.HasBlendMode) {
                throw ValueError("DefineButton (button " + std::to_string(id) +
                                 "): filters and blend modes need DefineButton2");
            }
            first.Characters.push_back(record);
        }
        if (Button.Conditions.size() > 1 ||
            (Button.Conditions.size() == 1 &&
             (Button.Conditions[0]->Conditions != condOverDownToOverUp || Button.Conditions[0]->KeyPress != 0))) {
            throw ValueError("DefineButton (button " + std::to_string(id) +
                             "): the first form runs one action list, on release; other conditions need DefineButton2");
        }
        // With no condition at all, the action list stays empty and the button is still written.
        if (!Button.Conditions.empty()) CopyActionList(Button.Conditions[0]->Actions, first.Actions);
        first.WriteTag(engine);
    }
    // The sound tag refers to the button by ID, so it follows the button's definition.
    if (HasSounds) {
        Sounds.ButtonId = id;
        Sounds.WriteTag(engine);
    }
}

}  // namespace marblewick
