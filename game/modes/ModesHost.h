#pragma once
// What the game modes ask of the game object beyond the engine's hosts (whose
// entities' host answers the clocks the timer and the ghost run by): the
// randomizer's location map, the check of the achievements a run may have
// earned, and the per-user folder the ghost files live in. The game object
// hands itself in when it takes the core slot; until then (tools, tests) the
// default written beside this interface answers, so a caller neither casts
// nor checks.

#include "engine/foundation/HostSlot.h"
#include "engine/foundation/String.h"
#include "game/modes/RandomizerState.h"

class ModesHost : public NHostSlot<ModesHost> {
public:
    // The randomizer's location map: empty while the game is not randomized.
    virtual LocationKeyMap& GetLocationMap() = 0;
    // Unlocks every achievement whose condition the player's progress meets
    // (see QuorvaneGame::UpdateAchievements).
    virtual void UpdateAchievements(const NString& scope) = 0;
    // The game's folder in the per-user data folder; null where no game runs,
    // which has no per-user files.
    virtual const char* GetLocalAppDataPathName() const = 0;

protected:
    ~ModesHost() = default;
};
template <> NHostSlot<ModesHost>::Slot NHostSlot<ModesHost>::slot;
