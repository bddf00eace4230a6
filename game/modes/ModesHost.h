#pragma once
// What the game modes ask of the game object: the randomizer's location map and
// the check of the achievements a run may have earned. The game object hands
// itself in when it takes the core slot; until then (tools, tests) the default
// written beside this interface answers, so a caller neither casts nor checks.

#include "engine/foundation/String.h"
#include "game/modes/RandomizerState.h"

class ModesHost {
public:
    // The host handed in: the game object while it holds the core slot,
    // otherwise the default (what a tool or a test without a game gets).
    static ModesHost& Get() { return *installed; }
    // Hands a host in; null puts the default back.
    static void Install(ModesHost* host);

    // The randomizer's location map: empty while the game is not randomized.
    virtual LocationKeyMap& GetLocationMap() = 0;
    // Unlocks every achievement whose condition the player's progress meets
    // (see QuorvaneGame::UpdateAchievements).
    virtual void UpdateAchievements(const NString& scope) = 0;

protected:
    ~ModesHost() = default;

private:
    static ModesHost* installed;
};
