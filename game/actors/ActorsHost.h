#pragma once
// What the player and the actors ask of the game object beyond the world, the
// game modes and the engine's hosts (whose entities' host answers the clock a
// save is stamped with): the game's sound channel, the save file's place, the
// full map's quads, the demo mode's idle page and the minimap flag of the
// current map. The game object hands itself in when it takes the core slot;
// until then (tools, tests) the default written beside this interface
// answers, so a caller neither casts nor checks.

#include "engine/foundation/HostSlot.h"
#include "engine/foundation/String.h"

class NStreamingAudio_ZOV;

class ActorsHost : public NHostSlot<ActorsHost> {
public:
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
    // The press that closed a dialogue box must not also open the pause
    // page: the run loop skips its pause check this frame.
    virtual void SuppressPause() = 0;

protected:
    ~ActorsHost() = default;
};
template <> NHostSlot<ActorsHost>::Slot NHostSlot<ActorsHost>::slot;
