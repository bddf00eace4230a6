// The engine's default render graph and the assets drawn in it: nine passes
// in drawing order, fifteen groups in their passes, the two sound groups, and
// the glyph sets, fonts, console backdrop, camera, render targets and
// full-screen quads. Every name comes from a getter of the game object, so a
// game can rename or replace any step by overriding it.
//
// Drawing order:
//   PreHUD RT setter  -> the world draws into the pre-HUD target
//   Default pass         (the world)
//   Final RT setter   -> everything below draws into the final target
//   PreHUD pass          (the pre-HUD quad samples the pre-HUD target)
//   HUD, Menu, Console passes
//   Actual RT setter  -> the window's back buffer
//   Final pass           (clears, letterboxed, the final quad samples the final target)

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/Log.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"

namespace {

typedef NHashedString (NBaseGame::*NameGetter)();

// Groups in creation order, each with the pass it draws in. Within a pass the
// groups draw in this order.
struct GroupInPass {
    NameGetter group;
    NameGetter pass;
};

const GroupInPass kEngineGroups[] = {
    {&NBaseGame::GetDefaultGroupName, &NBaseGame::GetDefaultPassName},
    {&NBaseGame::GetDefaultBackdropGroupName, &NBaseGame::GetDefaultPassName},
    {&NBaseGame::GetDefaultAlphaGroupName, &NBaseGame::GetDefaultPassName},
    {&NBaseGame::GetPreHUDGroupName, &NBaseGame::GetPreHUDPassName},
    {&NBaseGame::GetHUDGroupName, &NBaseGame::GetHUDPassName},
    {&NBaseGame::GetHUDGlyphGroupName, &NBaseGame::GetHUDPassName},
    {&NBaseGame::GetMenuBackdropGroupName, &NBaseGame::GetMenuPassName},
    {&NBaseGame::GetMenuUnderlayGroupName, &NBaseGame::GetMenuPassName},
    {&NBaseGame::GetDefaultTitleScreenGroupName, &NBaseGame::GetMenuPassName},
    {&NBaseGame::GetMenuGroupName, &NBaseGame::GetMenuPassName},
    {&NBaseGame::GetMenuGlyphGroupName, &NBaseGame::GetMenuPassName},
    {&NBaseGame::GetConsoleBackdropGroupName, &NBaseGame::GetConsolePassName},
    {&NBaseGame::GetConsoleGroupName, &NBaseGame::GetConsolePassName},
    {&NBaseGame::GetConsoleGlyphGroupName, &NBaseGame::GetConsolePassName},
    {&NBaseGame::GetFinalGroupName, &NBaseGame::GetFinalPassName},
};

void CreatePass(NHashedString name)
{
    NRenderer::GetInstance()->CreateRenderPass(name);
}

// A setter pass makes its target (null: the window) the target of the passes
// after it.
void BindSetterPass(NHashedString passName, NRenderTarget* target)
{
    NRenderPass* pass = NRenderer::GetInstance()->FindRenderPass(passName);
    if (pass == nullptr) {
        NLogger::Log("LoadEngineAssets: a render-target setter pass is missing");
        return;
    }
    pass->targetSetter = true;
    pass->setterTarget = target;
}

// A released target must not stay behind as a setter pass's target.
void UnbindSetterTarget(NRenderTarget* target)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr || target == nullptr)
        return;
    for (uint32_t i = 0; i < renderer->passes.count; ++i) {
        if (renderer->passes[i]->setterTarget == target)
            renderer->passes[i]->setterTarget = nullptr;
    }
}

// Deletes a renderable with the material it owns, after taking it out of
// every group (they do not own it and would keep the pointer).
void DeleteRenderable(NRenderable*& renderable)
{
    if (renderable == nullptr)
        return;
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(renderable);
    delete renderable->GetMaterial();
    delete renderable;
    renderable = nullptr;
}

// ============================================================================
// Steps that wait for renderer classes
// ============================================================================
// The glyph sets (NXboxGlyphs, NGenGlyphs, NUIGlyphs with their HUD materials
// and NGlyphSetMgr), the fonts (NDefaultFont), the console backdrop
// (NConsoleBackdrop), the main camera (NResSensCamera) and the full-screen
// quads (NResSensQuad) with the pre-HUD and final pass materials are not in
// the renderer yet. Each step below is where its asset is made or released,
// in its place in the order; until its class arrives the step makes nothing,
// and every user of these members copes with null.

// Seven glyph sets, each with a new HUD material, added to its glyph group
// and registered by family and name: xbox_hud, xbox_menu, xbox_console,
// gen_hud, gen_menu, gen_console, ui_menu.
void BuildGlyphSets(NBaseGame& game) {}
void ReleaseGlyphSets(NBaseGame& game) {}

// A font with its material in its group; its family map sends "xbox" and
// "gen" to the glyph sets of its own pass.
void BuildHUDFont(NBaseGame& game) {}
void BuildMenuFont(NBaseGame& game) {}
void BuildConsoleFont(NBaseGame& game) {}
void ReleaseHUDFont(NBaseGame& game) {}
void ReleaseMenuFont(NBaseGame& game) {}
void ReleaseConsoleFont(NBaseGame& game) {}

// In the console backdrop group, invisible until the console opens.
void BuildConsoleBackdrop(NBaseGame& game) {}
void ReleaseConsoleBackdrop(NBaseGame& game) {}

// Field of view "FOV" degrees, aspect of the back buffer, near 0.01, far 1000.
void BuildMainCamera(NBaseGame& game) {}
void ReleaseMainCamera(NBaseGame& game) {}

// Back-buffer-sized, in the pre-HUD group, material GetNewPreHUDPassMaterial.
void BuildPreHUDQuad(NBaseGame& game) {}
// Window-sized, in the final group, material GetNewFinalPassMaterial.
void BuildFinalQuad(NBaseGame& game) {}

}  // namespace

// ============================================================================
// Passes
// ============================================================================

void NBaseGame::SetPreHUDDefaultRenderTarget()
{
    NLogger::Log("SetPreHUDDefaultRenderTarget");
    CreatePass(GetPreHUDRTSetterName());
}

void NBaseGame::CreateRenderPasses()
{
    NLogger::Log("CreateRenderPasses");
    CreatePass(GetDefaultPassName());
}

void NBaseGame::SetFinalDefaultRenderTarget()
{
    NLogger::Log("SetFinalDefaultRenderTarget");
    CreatePass(GetFinalRTSetterName());
    CreatePass(GetPreHUDPassName());
}

void NBaseGame::CreateHUDRenderPasses()
{
    NLogger::Log("CreateHUDRenderPasses");
    CreatePass(GetHUDPassName());
    CreatePass(GetMenuPassName());
    CreatePass(GetConsolePassName());
}

void NBaseGame::SetActualDefaultRenderTarget()
{
    NLogger::Log("SetActualDefaultRenderTarget");
    CreatePass(GetActualRTSetterName());
}

void NBaseGame::CreateFinalRenderPass()
{
    NLogger::Log("CreateFinalRenderPass");
    CreatePass(GetFinalPassName());
    if (NRenderPass* pass = NRenderer::GetInstance()->FindRenderPass(GetFinalPassName())) {
        pass->clearColor = true;
        pass->clearColorValue = ColorToBytes(backgroundColor);
    }
    UpdateFinalPassViewport();
}

// ============================================================================
// Groups and sound groups
// ============================================================================

void NBaseGame::CreateRenderGroups()
{
    NLogger::Log("CreateRenderGroups");
    NRenderer* renderer = NRenderer::GetInstance();
    for (const GroupInPass& entry : kEngineGroups)
        renderer->CreateRenderGroup((this->*entry.group)());
}

void NBaseGame::AssignGroupsToPasses()
{
    NLogger::Log("AssignGroupsToPasses");
    NRenderer* renderer = NRenderer::GetInstance();
    for (const GroupInPass& entry : kEngineGroups)
        renderer->AddGroupToPass((this->*entry.group)(), (this->*entry.pass)());
}

void NBaseGame::CreateSoundGroups()
{
    NLogger::Log("CreateSoundGroups");
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->CreateSoundGroup(GetAudioGroupSFX())->SetVolume(1.0f);
    audio->CreateSoundGroup(GetAudioGroupBGM())->SetVolume(1.0f);

    // The [Audio] variables' change callback hands every audio setting over,
    // the two group volumes among them.
    static const NHashedString AudioSection("Audio");
    static const NHashedString MasterVolumeName("MasterVolume");
    if (NConfigFile::HasVariable(AudioSection, MasterVolumeName)) {
        if (NConfigCallback applyAudio = NConfigFile::FindVariable(AudioSection, MasterVolumeName).callback)
            applyAudio();
    }
}

// ============================================================================
// Assets
// ============================================================================

void NBaseGame::PreLoadEngineAssets()
{
    NLogger::Log("PreLoadEngineAssets");
    BuildGlyphSets(*this);
}

void NBaseGame::LoadEngineAssets()
{
    static const NHashedString PreHUDTextureName("__YOTL_PreHUD_Pass_Texture");
    static const NHashedString FinalTextureName("__YOTL_Final_Pass_Texture");
    static const NHashedString DepthBackdropName("Depth Backdrop");

    NLogger::Log("LoadEngineAssets");
    BuildHUDFont(*this);
    BuildMenuFont(*this);
    BuildConsoleBackdrop(*this);
    BuildConsoleFont(*this);
    BuildMainCamera(*this);

    // Both follow the back-buffer size as resolution-sensitive objects.
    preHUDTarget = new NResSensTarget(PreHUDTextureName, TEXTURE_FORMAT_RGB, true, false);
    BuildPreHUDQuad(*this);
    finalTarget = new NResSensTarget(FinalTextureName, TEXTURE_FORMAT_RGB, false, false);
    BuildFinalQuad(*this);

    BindSetterPass(GetPreHUDRTSetterName(), preHUDTarget);
    BindSetterPass(GetFinalRTSetterName(), finalTarget);
    BindSetterPass(GetActualRTSetterName(), nullptr);

    if (GameWantsDepthBackdrop()) {
        if (NEntity* backdrop = GetNewDepthBackdropEntity())
            namedEntities.insert(backdrop, DepthBackdropName);
    }
}

void NBaseGame::ReleaseEngineAssets()
{
    UnbindSetterTarget(preHUDTarget);
    delete preHUDTarget;
    preHUDTarget = nullptr;
    DeleteRenderable(preHUDQuad);
    UnbindSetterTarget(finalTarget);
    delete finalTarget;
    finalTarget = nullptr;
    DeleteRenderable(finalQuad);
    ReleaseHUDFont(*this);
    ReleaseMenuFont(*this);
    ReleaseGlyphSets(*this);
    ReleaseConsoleFont(*this);
    ReleaseConsoleBackdrop(*this);
    ReleaseMainCamera(*this);
}
