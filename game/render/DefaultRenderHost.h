#pragma once
// The game picture's host where no game runs: the settings' registered
// defaults before any configuration is read, no pipeline objects, no minimap,
// no screenshot, no depth backdrop and no silhouette fix. The slot's default; a test derives from it to change one
// answer.

#include "game/render/GameRenderObjects.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

class DefaultRenderHost : public GameRenderHost {
public:
    QuorvaneSettings& GetSettings() override { return settings; }
    GameRenderObjects& GetRenderObjects() override { return objects; }
    bool CurrentMapHasMinimap() const override { return false; }
    bool IsScreenshotRequested() const override { return false; }
    NRenderableInterface* GetDepthBackdropQuad() const override { return nullptr; }
    bool HACK_GetAnaglyphSilhFix() override { return false; }

protected:
    QuorvaneSettings settings;
    GameRenderObjects objects;
};
