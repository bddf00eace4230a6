// What the game's materials share (see MaterialSupport.h).

#include "game/render/MaterialSupport.h"

#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

void LoadGameEffect(NMaterial& material, const char* effect, const NHashedString& key, const char* technique)
{
    // The shader is loaded by key before the technique is looked up, so the reference is taken
    // even when the technique is missing; that case only logs, and the material is left with no
    // default technique.
    NShader* shader = NRenderer::GetInstance()->LoadShader(effect, key);
    if (material.SetTechnique(shader, NHashedString(technique)) == nullptr)
        NLogger::Log(FormatTempString("Game material: no technique \"%s\" in %s; it draws nothing", technique, effect));
}

void ReleaseGameEffect(const NHashedString& key)
{
    // PeekInstance can answer null once the renderer is gone, and then there is no shader left to
    // release, so a material destroyed after shutdown releases nothing.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->ReleaseShader(key);
}

const QuorvaneSettings& GameSettings()
{
    return GameRenderHost::Get().GetSettings();
}

GameRenderObjects* GamePipeline()
{
    GameRenderHost& host = GameRenderHost::Get();
    return &host.GetRenderObjects();
}

float PositiveOr(float value, float fallback)
{
    // NaN fails value > 0 and infinity fails isfinite, so both take the fallback; PositiveOr(0, 2)
    // is 2, PositiveOr(1.5, 2) is 1.5.
    return value > 0.0f && std::isfinite(value) ? value : fallback;
}

float MenuBackdropOpacity()
{
    const NMenuMgr* menus = NMenuMgr::PeekInstance();
    // Without a menu manager the backdrop counts as fully transparent.
    return menus != nullptr ? menus->GetBackdropOpacity() : 0.0f;
}
