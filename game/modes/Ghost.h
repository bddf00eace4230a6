#pragma once
// Ghost: the actor that replays a recorded run of a speedrun course beside
// the player, at the run time of the current attempt. The speedrun component
// makes one when a course is entered or a run restored, links itself to it
// and deletes it when the course is left, when the timer stops at the finish,
// and in its own destructor. It is shown only while the component's playback
// holds samples (a race from the leaderboard page); otherwise it exists
// hidden. It is built by its constructor, not from a definition, and saves
// nothing.
//
// Its sheet, "rozavosheet_ghost.bmp", holds 16 x 24 frames a quarter of the
// sheet wide and 0.375 of it high: three walking frames in the top row,
// cycled 6 times a second, and the left-facing row from half the height.
//
// Main thread only.

#include <cstdint>

#include "engine/collision/ActorEntity.h"

class GhostSprite;
class SpeedrunComponent;

class Ghost : public NActorEntity {
    DECLARE_RTTI(Ghost, NActorEntity)
public:
    // After the Player: the placement takes the time its step just counted.
    static constexpr int kTickPriority = 101;

    // The renderable, spatial, physics, camera, facing and anaglyph
    // components, and the sprite in "World Sprites Group", hidden until the
    // first placement.
    Ghost();
    // Destroys the sprite with the renderables.
    ~Ghost() override;

    void PreTick(uint8_t, float) override {}
    // Both passes: placed by the linked component's playback.
    void Tick(uint8_t mask, float timeStep) override;
    // "wvpMat", "uvMat" and the anaglyph values; others go to the parent.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The component it replays for; null until the component links itself.
    SpeedrunComponent* speedrun = nullptr;
    // Owned through the renderable component.
    GhostSprite* sprite = nullptr;
};
