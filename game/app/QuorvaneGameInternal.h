#pragma once
// The game object's state laid open, for the tests and the benches alone: the
// game object's tests set up and read the campaign, the world and the
// pipeline's objects directly, and worldbench empties the entity queue a timed
// activation leaves. The game's own code reaches the state through the class.

#include "game/app/QuorvaneGame.h"

struct QuorvaneGameInternal {
    static QuorvaneGameState& State(QuorvaneGame& game) { return game; }
    static const QuorvaneGameState& State(const QuorvaneGame& game) { return game; }
};
