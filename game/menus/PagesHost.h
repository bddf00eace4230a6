#pragma once
// What the game's pages ask of the game object beyond the world, the player and
// the picture: the saved game's removal and the reverb sent to the game's sound
// channel after its setting changed. The game object hands itself in when it
// takes the core slot; until then (tools, tests) the default written beside
// this interface answers, so a caller neither casts nor checks.

class GamePagesHost {
public:
    // The host handed in: the game object while it holds the core slot,
    // otherwise the default (what a tool or a test without a game gets).
    static GamePagesHost& Get() { return *installed; }
    // Hands a host in; null puts the default back.
    static void Install(GamePagesHost* host);

    // Empties the save store and deletes the save file (see QuorvaneGame).
    virtual void DeleteSavedGame() = 0;
    // The "Reverb" settings as they now stand sent to the game's sound
    // channel.
    virtual void ApplyReverbSettings() = 0;

protected:
    ~GamePagesHost() = default;

private:
    static GamePagesHost* installed;
};
