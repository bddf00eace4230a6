#pragma once
// What the player and the actors ask of the game object beyond the world and
// the game modes: the game's sound channel, the save file's place, the full
// map's quads, the demo mode's idle page and the minimap flag of the current
// map. The game object implements it and sits in the core slot; without one
// (tools, tests of an actor alone) each caller falls back to the default it
// states.

#include "engine/foundation/String.h"

class NStreamingAudio_ZOV;

class ActorsHost {
public:
    // The host in the core slot, or null.
    static ActorsHost* PeekInstance();

    // The game's chip-music and sound-effect channel ("ZuvuvEvedo"); null
    // before the pipeline's build.
    virtual NStreamingAudio_ZOV* GetZuvuvEvedo() = 0;
    // The save file's path (see QuorvaneGame::GetSaveFilePath).
    virtual NString GetSaveFilePath() const = 0;
    // Shows or hides the full map's two quads (each only once made).
    virtual void ShowFullMap(bool shown) = 0;
    // Opens the demo mode's idle page over whatever is shown.
    virtual void OpenDemoIdlePage() = 0;
    // The minimap loader's word on the current map.
    virtual void SetCurrentMapHasMinimap(bool hasMinimap) = 0;

protected:
    ~ActorsHost() = default;
};
