#pragma once
// What the game's pages ask of the game object beyond the world, the player and
// the picture: the saved game's removal and the reverb sent to the game's sound
// channel after its setting changed. The game object hands itself in when it
// takes the core slot; until then (tools, tests) the default written beside
// this interface answers, so a caller neither casts nor checks.

#include "engine/foundation/HostSlot.h"

class GamePagesHost : public NHostSlot<GamePagesHost> {
public:
    // Empties the save store and deletes the save file (see QuorvaneGame).
    virtual void DeleteSavedGame() = 0;
    // The "Reverb" settings as they now stand sent to the game's sound
    // channel.
    virtual void ApplyReverbSettings() = 0;

protected:
    ~GamePagesHost() = default;
};
template <> NHostSlot<GamePagesHost>::Slot NHostSlot<GamePagesHost>::slot;
