#pragma once
// What the game's picture asks of the game object beyond the engine's hosts:
// the settings its materials answer from, the objects the pipeline's build
// made, whether the current map has a minimap (asked here by the world and the
// player too), and the frame's picture state (a screenshot asked for, the
// depth backdrop, the silhouette fix). The clocks and edit mode are the
// entities' host's. The game object hands itself in when it takes the core
// slot; until then (tools, tests) the default written beside this interface
// answers, so a caller neither casts nor checks.

#include "engine/foundation/HostSlot.h"

class NRenderableInterface;
struct GameRenderObjects;
struct QuorvaneSettings;

class GameRenderHost : public NHostSlot<GameRenderHost> {
public:
    // The values of the game's configuration variables.
    virtual QuorvaneSettings& GetSettings() = 0;
    // The pipeline's targets, quads, materials and cameras.
    virtual GameRenderObjects& GetRenderObjects() = 0;
    // Whether the loaded map has a minimap: the HUD shows it, the world
    // draws it and the player's map key opens it.
    virtual bool CurrentMapHasMinimap() const = 0;
    // A screenshot is taken this frame: the composite shows one whole field.
    virtual bool IsScreenshotRequested() const = 0;
    // The engine's depth backdrop quad; null before the render objects exist.
    virtual NRenderableInterface* GetDepthBackdropQuad() const = 0;
    // The anaglyph silhouette fix is on (only with "Anaglyph3D").
    virtual bool HACK_GetAnaglyphSilhFix() = 0;

protected:
    ~GameRenderHost() = default;
};
template <> NHostSlot<GameRenderHost>::Slot NHostSlot<GameRenderHost>::slot;
