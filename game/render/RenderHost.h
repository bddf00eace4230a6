#pragma once
// What the game's picture asks of the game object: the settings its materials
// answer from and the objects the pipeline's build made. The game object hands
// itself in when it takes the core slot; until then (tools, tests) the default
// written beside this interface answers, so a caller neither casts nor checks.

#include "engine/foundation/HostSlot.h"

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

protected:
    ~GameRenderHost() = default;
};
template <> NHostSlot<GameRenderHost>::Slot NHostSlot<GameRenderHost>::slot;
