#pragma once
// The game object of a test that needs one where no fixture makes it: put in
// the core slot when the scope begins and deleted when it ends, so the next
// test starts with an empty slot. A game object that was already there is the
// one answered, and it stays.

#include "engine/shell/BaseGame.h"

class ScopedGameObject {
public:
    ScopedGameObject() : made(NBaseGame::PeekInstance() == nullptr), game(NBaseGame::GetInstance()) {}
    ~ScopedGameObject()
    {
        // The game object leaves the core slot as it goes.
        if (made)
            delete game;
    }
    ScopedGameObject(const ScopedGameObject&) = delete;
    ScopedGameObject& operator=(const ScopedGameObject&) = delete;

    NBaseGame* get() const { return game; }

private:
    bool made;
    NBaseGame* game;
};
