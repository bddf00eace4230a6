#pragma once
// The game object's state laid open, for the game object's tests, which set
// up and read the campaign, the world and the pipeline's objects directly,
// and for worldbench, which empties the entity queue a timed activation
// leaves. Nothing else includes this header.

#include "game/app/QuorvaneGame.h"

struct QuorvaneGameInternal {
    static QuorvaneGameState& State(QuorvaneGame& game) { return game; }
    static const QuorvaneGameState& State(const QuorvaneGame& game) { return game; }
};
