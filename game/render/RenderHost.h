#pragma once
// What the game's picture asks of the game object beyond the engine's hosts:
// the settings its materials answer from, the objects the pipeline's build
// made, the clock the attract screens run by, and the frame's state (edit
// mode, a screenshot asked for, the depth backdrop). The game object hands
// itself in when it takes the core slot; until then (tools, tests) the default
// written beside this interface answers, so a caller neither casts nor checks.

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
    // Whether the loaded map has a minimap to show on the HUD.
    virtual bool CurrentMapHasMinimap() const = 0;
    // The engine clock in seconds: the wall time the frames have run.
    virtual float GetEngineClock() const = 0;
    // Edit mode is on: the picture shows the world without the glow.
    virtual bool IsEditMode() = 0;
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
