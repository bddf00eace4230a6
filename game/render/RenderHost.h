#pragma once
// What the game's picture asks of the game object: the settings its
// materials answer from and the objects the pipeline's build made. The game
// object implements it and sits in the core slot; without one (tools, tests
// of a material alone) each caller falls back to the default it states.

struct GameRenderObjects;
struct QuorvaneSettings;

class GameRenderHost {
public:
    // The host in the core slot, or null.
    static GameRenderHost* PeekInstance();

    // The values of the game's configuration variables.
    virtual QuorvaneSettings& GetSettings() = 0;
    // The pipeline's targets, quads, materials and cameras.
    virtual GameRenderObjects& GetRenderObjects() = 0;
    // Whether the loaded map has a minimap to show on the HUD.
    virtual bool CurrentMapHasMinimap() const = 0;

protected:
    ~GameRenderHost() = default;
};
