#pragma once
// What the game's pages ask of the game object beyond the world, the player,
// the picture and the engine's hosts: the saved game's removal, the reverb sent
// to the game's sound channel after its setting changed, the sound group of the
// title's stinger and the dialogue box setting the game options page changes.
// The game object hands itself in when it
// takes the core slot; until then (tools, tests) the default written beside
// this interface answers, so a caller neither casts nor checks.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/HostSlot.h"

class GamePagesHost : public NHostSlot<GamePagesHost> {
public:
    // Empties the save store and deletes the save file (see QuorvaneGame).
    virtual void DeleteSavedGame() = 0;
    // The "Reverb" settings as they now stand sent to the game's sound
    // channel.
    virtual void ApplyReverbSettings() = 0;
    // The sound group of the game's sound effects.
    virtual NHashedString GetAudioGroupSFX() = 0;
    // The "OpaqueDialogBoxes" variable itself: the page writes through it.
    virtual bool& GetOpaqueDialogBoxesVariable() = 0;

protected:
    ~GamePagesHost() = default;
};
template <> NHostSlot<GamePagesHost>::Slot NHostSlot<GamePagesHost>::slot;
