// The game's render graph by name and the display switches (see
// PipelineGraph.h).

#include "game/render/PipelineGraph.h"

#include "engine/foundation/String.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RenderGraph.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/QuorvaneBackdropMaterial.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"
#include "game/render/StaticMaterial.h"

#include <algorithm>
#include <cmath>

// ============================================================================
// The graph by name
// ============================================================================

PipelineNameSet::PipelineNameSet()
{
    // Each pass in kFlatPasses gets a flat name and a stereo name, the flat one with " (3D)"
    // appended.
    for (int i = 0; i < kFlatPassCount; ++i) {
        flat[i] = NHashedString(kFlatPasses[i].pass);
        stereo[i] = NHashedString((NString(kFlatPasses[i].pass) + " (3D)").c_str());
    }
}

const PipelineNameSet& PipelineNames()
{
    // Built and hashed once, on the first call.
    static const PipelineNameSet names;
    return names;
}

NRenderPass* FindPass(const NHashedString& name)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // Null without a renderer or without a pass of that name; callers test for it.
    return renderer != nullptr ? renderer->FindRenderPass(name) : nullptr;
}

void ShowGroup(const NHashedString& name, bool shown)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // A missing renderer or group changes nothing.
    if (NRenderGroup* group = renderer != nullptr ? renderer->FindRenderGroup(name) : nullptr)
        group->enabled = shown;
}

void ShowTube(bool shown)
{
    // The screen and monitor groups are always switched together.
    ShowGroup(PipelineNames().screenGroup, shown);
    ShowGroup(PipelineNames().monitorGroup, shown);
}

void SetPassEnabled(const NHashedString& name, bool enabled)
{
    if (NRenderPass* pass = FindPass(name))
        pass->enabled = enabled;
}

// ============================================================================
// The display switches
// ============================================================================

namespace {

// The byte an 8-bit target stores for a shader's output of value.
uint8_t StoredByte(float value)
{
    // Clamped, then rounded: 0.0625 x 255 = 15.94 is stored as 16.
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void RouteDepthBackdrop(bool crt)
{
    NRenderableInterface* quad = GameRenderHost::Get().GetDepthBackdropQuad();
    const NMaterialInterface* material = quad != nullptr ? quad->GetMaterial() : nullptr;
    NVec4 colour;
    // flat is true only when the material reports a flat opaque colour, which is written into
    // colour.
    const bool flat = material != nullptr && material->GetFlatOpaqueColour(colour);
    // The quad is drawn only in CRT mode, and only when its colour cannot be done as a clear.
    if (quad != nullptr)
        quad->visible = crt && !flat;
    NRenderPass* world = GameRenderHost::Get().GetRenderObjects().graph.worldPass;
    if (world == nullptr)
        return;
    const bool backdropClear = crt && flat;
    // CRT off clears to black; CRT on with a flat colour clears to that colour with the quad
    // hidden; CRT on without one does not clear and draws the quad.
    world->clearColor = !crt || backdropClear;
    world->clearColorValue = backdropClear
                                 ? NColor32(StoredByte(colour.x), StoredByte(colour.y), StoredByte(colour.z), 255)
                                 : NColor32(0, 0, 0, 255);
}

void ShowTubeOrLetterbox(const QuorvaneSettings& settings)
{
    ShowTube(settings.crtSim);
    ShowGroup(PipelineNames().noCRTGroup, !settings.crtSim);
    NRenderableInterface* quad = GameRenderHost::Get().GetDepthBackdropQuad();
    // Only the game's own backdrop material has the colour to set.
    if (QuorvaneBackdropMaterial* material =
            quad != nullptr ? dynamic_cast<QuorvaneBackdropMaterial*>(quad->GetMaterial()) : nullptr)
        material->colour = NVec4(0.0625f, 0.0625f, 0.0625f, 1.0f);
    RouteDepthBackdrop(settings.crtSim);
}

void HideAttractQuads(GameRenderObjects& render)
{
    for (PipelineQuadIndex index :
         {PIPELINE_QUAD_STATIC, PIPELINE_QUAD_WIPE, PIPELINE_QUAD_TUNER_BACK, PIPELINE_QUAD_TUNER_BALL}) {
        // Quads without a mesh are skipped.
        if (NMesh* mesh = render.quads[index].mesh)
            mesh->visible = false;
    }
}

void ShowAttractStatic(GameRenderObjects& render)
{
    const PipelineQuad& quad = render.quads[PIPELINE_QUAD_STATIC];
    if (quad.mesh != nullptr)
        quad.mesh->visible = true;
    // The static quad's material is taken as a StaticMaterial; a null material is skipped.
    if (StaticMaterial* material = static_cast<StaticMaterial*>(quad.material))
        material->Reset();
}

void OnCRTSimChanged()
{
    GameRenderHost& host = GameRenderHost::Get();
    QuorvaneSettings& settings = host.GetSettings();
    // The CRT and the anaglyph mode exclude each other: the last one on wins.
    if (settings.anaglyph3D && settings.crtSim) {
        // The anaglyph flag is cleared before its handler runs, so that handler sees no conflict
        // and does not call back.
        settings.anaglyph3D = false;
        OnAnaglyph3DChanged();
    }
    // Without the no-CRT quad the pipeline is not built; only the setting conflict is settled.
    if (host.GetRenderObjects().noCRTQuad == nullptr)
        return;
    const bool crt = settings.crtSim;
    SetPassEnabled(PipelineNames().ntscPass, crt);
    SetPassEnabled(PipelineNames().compositePass, crt);
    ShowTube(crt);
    ShowGroup(PipelineNames().noCRTGroup, !crt);
    RouteDepthBackdrop(crt);
}

void OnAnaglyph3DChanged()
{
    QuorvaneSettings& settings = GameRenderHost::Get().GetSettings();
    if (settings.anaglyph3D && settings.crtSim) {
        // crtSim is cleared first, so OnCRTSimChanged finds no conflict and does not call back
        // here.
        settings.crtSim = false;
        OnCRTSimChanged();
    }
    const bool stereo = settings.anaglyph3D;
    SetPassEnabled(PipelineNames().clearPass3D, stereo);
    for (int i = 0; i < kFlatPassCount; ++i) {
        // Only passes flagged stereoSwitched follow the mode.
        if (kFlatPasses[i].stereoSwitched)
            SetPassEnabled(PipelineNames().stereo[i], stereo);
    }
    SetPassEnabled(PipelineNames().anaglyphPass, stereo);
}

void OnShowMinimapChanged()
{
    GameRenderHost& host = GameRenderHost::Get();
    GameRenderObjects& render = host.GetRenderObjects();
    // Shown only when the map has a minimap, the setting is on and the minimap is not stepped
    // aside.
    const bool shown =
        host.CurrentMapHasMinimap() && host.GetSettings().showMinimap && !render.minimapStepsAside;
    for (PipelineQuadIndex index :
         {PIPELINE_QUAD_MINIMAP_BACK, PIPELINE_QUAD_MINIMAP_CONTENT, PIPELINE_QUAD_MINIMAP_INDICATOR}) {
        if (NMesh* mesh = render.quads[index].mesh)
            mesh->visible = shown;
    }
}

void SetMinimapStepsAside(bool aside)
{
    GameRenderHost& host = GameRenderHost::Get();
    // An unchanged value returns before touching the quads.
    if (host.GetRenderObjects().minimapStepsAside == aside)
        return;
    host.GetRenderObjects().minimapStepsAside = aside;
    OnShowMinimapChanged();
}

void OnShowBorderChanged()
{
    GameRenderHost& host = GameRenderHost::Get();
    const PipelineQuad& monitor = host.GetRenderObjects().quads[PIPELINE_QUAD_MONITOR];
    // Nothing is shown until the monitor quad has both a holder and a mesh.
    if (monitor.holder != nullptr && monitor.mesh != nullptr)
        monitor.mesh->visible = host.GetSettings().showBorder;
}
