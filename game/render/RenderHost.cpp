// The game picture's host (see RenderHost.h) and its default: the settings'
// zeros as registered defaults stand before the configuration is read, no
// pipeline objects, no minimap, the clock at 0, neither edit mode nor a
// screenshot, no depth backdrop and no silhouette fix.

#include "game/render/RenderHost.h"

#include "game/render/QuorvaneSettings.h"
#include "game/render/GameRenderObjects.h"

namespace {

class DefaultRenderHost final : public GameRenderHost {
public:
    QuorvaneSettings& GetSettings() override { return settings; }
    GameRenderObjects& GetRenderObjects() override { return objects; }
    bool CurrentMapHasMinimap() const override { return false; }
    float GetEngineClock() const override { return 0.0f; }
    bool IsEditMode() override { return false; }
    bool IsScreenshotRequested() const override { return false; }
    NRenderableInterface* GetDepthBackdropQuad() const override { return nullptr; }
    bool HACK_GetAnaglyphSilhFix() override { return false; }

private:
    QuorvaneSettings settings;
    GameRenderObjects objects;
};

DefaultRenderHost gDefault;

}  // namespace

template <> NHostSlot<GameRenderHost>::Slot NHostSlot<GameRenderHost>::slot = {&gDefault, &gDefault};
