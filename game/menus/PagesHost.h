#pragma once
// What the game's pages ask of the game object beyond the world, the player
// and the picture: the saved game's removal and the reverb sent to the game's
// sound channel after its setting changed. The game object implements it and
// sits in the core slot; without one (tests of a page alone) each caller
// does nothing.

class GamePagesHost {
public:
    // The host in the core slot, or null.
    static GamePagesHost* PeekInstance();

    // Empties the save store and deletes the save file (see QuorvaneGame).
    virtual void DeleteSavedGame() = 0;
    // The "Reverb" settings as they now stand sent to the game's sound
    // channel.
    virtual void ApplyReverbSettings() = 0;

protected:
    ~GamePagesHost() = default;
};
