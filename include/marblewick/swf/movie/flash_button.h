// TFlashButton: a button character. Its states are drawn from characters
// the movie holds; its actions run on the pointer's transitions and on key
// presses; a sound can play on four of the transitions. It writes a
// DefineButton2 (or the first form, DefineButton, when asked), and a
// DefineButtonSound when it has sounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/tags/button_tags.h>

namespace marblewick {

class TFlashSound;

class TFlashButton : public TFlashIDObject {
public:
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override;
    // Throws ValueError for a record without states, or for actions the
    // first form cannot carry (anything but one list run on release).
    void WriteTag(TBitsEngine& engine) override;

    // Shows character in the states (TSWFButtonState bits: up, over, down,
    // hit test, the area that reacts to the pointer) at a depth of the
    // button's own, with a matrix in twips. Characters are not owned; each
    // must be written before the button. No state is refused (UsageError).
    TSWFButtonRecord& AddRecord(uint8_t states, TFlashIDObject* character, uint16_t depth,
                                const TSWFMatrix& matrix = {});
    // Actions compiled from on(...) handlers (on (release) { ... },
    // on (keyPress "<Enter>") { ... }) for the movie's version as it stands;
    // each handler becomes one condition. Throws CompileError, adding
    // nothing, for a source with errors.
    void AddActions(std::string_view source, const std::string& sourceName = "button");
    // A condition whose actions the caller fills: TSWFButtonCondition bits,
    // and a key code (an ASCII code, or 1-19 for <Left>, <Enter>, ...).
    TSWFButtonCondAction& AddCondition(uint16_t conditions, uint8_t keyPress = 0);
    // The sound of a transition: 0 leaving the button (rollOut), 1 entering
    // it (rollOver), 2 pressing (press), 3 releasing (release); none clears it.
    void SetSound(int transition, const TFlashSound* sound, const TSWFSoundInfo& info = {});

    // The characters the records show; not owned.
    const std::vector<TFlashIDObject*>& Characters() const { return characters_; }

    // Write the first form (DefineButton) instead of DefineButton2.
    bool AsDefineButton = false;
    // The tag; its ButtonId follows the character ID.
    TSWFDefineButton2 Button;
    TSWFDefineButtonSound Sounds;
    bool HasSounds = false;

private:
    std::vector<TFlashIDObject*> characters_;  // not owned
};

}  // namespace marblewick
