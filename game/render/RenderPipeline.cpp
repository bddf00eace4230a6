// The game's render pipeline. For now its build makes the player and the
// ZuvuvEvedo stream only; the frame targets, quads, materials, cameras and
// fonts, and what the display switches change, come with the render graph.

#include "game/render/RenderPipeline.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/entities/EntityFactory.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"

namespace {

void ShowGroup(const char* name, bool shown)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr)
        return;
    if (NRenderGroup* group = renderer->FindRenderGroup(NHashedString(name)))
        group->enabled = shown;
}

}  // namespace

void QuorvaneGame::BuildRenderPipeline()
{
    // The player is built after the save file was read: its post-build takes
    // its saved state.
    player = new Player();
    NEntityFactory::PostBuildEntity(player, NHashedString(), NHandle());
    player->RefreshProgressState();

    NAudioInterface* stream =
        NAudioMgr::GetInstance()->LoadSound(nullptr, ZuvuvEvedoSoundName(), NHashedString(), true);
    zuvuvEvedo = stream != nullptr ? dynamic_cast<NStreamingAudio_ZOV*>(stream->GetStreamingSound()) : nullptr;
    if (zuvuvEvedo != nullptr)
        zuvuvEvedo->Play(true);

    OnReverbChanged();
    OnAnaglyph3DChanged();
    OnShowMinimapChanged();
}

void QuorvaneGame::ReleaseRenderPipeline()
{
    delete player;
    player = nullptr;
}

void QuorvaneGame::UpdateScreenGroups()
{
    ShowGroup("Screen Group", settings.crtSim);
    ShowGroup("No CRT Group", !settings.crtSim);
}

void QuorvaneGame::RebuildNTSCLUT() {}

void OnCRTSimChanged() {}
void OnAnaglyph3DChanged() {}
void OnShowMinimapChanged() {}
void OnShowBorderChanged() {}
