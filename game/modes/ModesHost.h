#pragma once
// What the game modes ask of the game object: the randomizer's location map
// and the check of the achievements a run may have earned. The game object
// implements it and sits in the core slot; without one (tools, tests of a
// mode alone) each caller falls back to the default it states.

#include "engine/foundation/String.h"
#include "game/modes/RandomizerState.h"

class ModesHost {
public:
    // The host in the core slot, or null.
    static ModesHost* PeekInstance();

    // The randomizer's location map: empty while the game is not randomized.
    virtual LocationKeyMap& GetLocationMap() = 0;
    // Unlocks every achievement whose condition the player's progress meets
    // (see QuorvaneGame::UpdateAchievements).
    virtual void UpdateAchievements(const NString& scope) = 0;

protected:
    ~ModesHost() = default;
};
