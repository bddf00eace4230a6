#pragma once
// The Player's state laid open, for the Player's tests: they set up and read
// the timers and flags a step works on. Nothing else includes this header.

#include "game/actors/Player.h"

struct PlayerInternal {
    static PlayerState& State(Player& player) { return player; }
    static const PlayerState& State(const Player& player) { return player; }
};
