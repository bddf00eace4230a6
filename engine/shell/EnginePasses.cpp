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
//   Final pass           (clears, letterboxed, the final quad samples the final target;
//                         a plain copy of it is a framebuffer blit instead)

#include "engine/audio/AudioMgr.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/Log.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/ResSensQuad.h"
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

// Whether the final pass would only copy the final target: brightness
// exponent 1, the picture upright and filling a back buffer of its own size.
bool FinalPassOnlyCopies(const NBaseGame& game, const NRenderer& renderer, const NRenderPass& pass)
{
    const NRenderTarget* picture = game.finalTarget;
    const int width = renderer.backBufferWidth;
    const int height = renderer.backBufferHeight;
    const NViewportRect viewport =
        ComputePassViewport(pass.viewportX, pass.viewportY, pass.viewportWidth, pass.viewportHeight, width, height);
    return game.brightnessFactor == 1.0f && game.tate == 0 && picture != nullptr && picture->width == width &&
           picture->height == height && viewport.left == 0 && viewport.bottom == 0 && viewport.width == width &&
           viewport.height == height;
}

// The final RT setter's pre-render callback: it points the passes after it
// at the window or at the final target, whichever this frame draws into.
void RouteFinalPictureCallback(void*)
{
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->RouteFinalPicture();
}

// The final pass's pre-render callback (see NBaseGame::FinishFinalPicture).
void CopyPlainFinalPicture(void*)
{
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->FinishFinalPicture();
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
template <class T>
void DeleteRenderable(T*& renderable)
{
    if (renderable == nullptr)
        return;
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(renderable);
    delete renderable->GetMaterial();
    delete renderable;
    renderable = nullptr;
}

template <class T>
NGlyphSet* NewGlyphSet()
{
    return new T();
}

template <class T>
NMaterial* NewHUDMaterial()
{
    return NHUDMaterialFactory::BuildHUDMaterial<T>();
}

// One of the engine's glyph sets: what it is, its material, its group, and
// the family and name it is registered under.
struct GlyphSetRecipe {
    NGlyphSet* (*create)();
    NMaterial* (*buildMaterial)();
    NameGetter group;
    NHashedString family;
    NHashedString name;
};

// In the order of NBaseGame::engineGlyphSets.
const GlyphSetRecipe* GetGlyphSetRecipes()
{
    static const NHashedString Xbox("xbox");
    static const NHashedString Gen("gen");
    static const NHashedString UI("ui");
    static const GlyphSetRecipe recipes[NBaseGame::kEngineGlyphSetCount] = {
        {NewGlyphSet<NXboxGlyphs>, NewHUDMaterial<NXboxGlyphsMaterial>, &NBaseGame::GetHUDGlyphGroupName, Xbox,
         NHashedString("xbox_hud")},
        {NewGlyphSet<NXboxGlyphs>, NewHUDMaterial<NXboxGlyphsMaterial_Menu>, &NBaseGame::GetMenuGlyphGroupName,
         Xbox, NHashedString("xbox_menu")},
        {NewGlyphSet<NXboxGlyphs>, NewHUDMaterial<NXboxGlyphsMaterial>, &NBaseGame::GetConsoleGlyphGroupName, Xbox,
         NHashedString("xbox_console")},
        {NewGlyphSet<NGenGlyphs>, NewHUDMaterial<NGenGlyphsMaterial>, &NBaseGame::GetHUDGlyphGroupName, Gen,
         NHashedString("gen_hud")},
        {NewGlyphSet<NGenGlyphs>, NewHUDMaterial<NGenGlyphsMaterial_Menu>, &NBaseGame::GetMenuGlyphGroupName, Gen,
         NHashedString("gen_menu")},
        {NewGlyphSet<NGenGlyphs>, NewHUDMaterial<NGenGlyphsMaterial>, &NBaseGame::GetConsoleGlyphGroupName, Gen,
         NHashedString("gen_console")},
        {NewGlyphSet<NUIGlyphs>, NewHUDMaterial<NUIGlyphsMaterial_Menu>, &NBaseGame::GetMenuGlyphGroupName, UI,
         NHashedString("ui_menu")},
    };
    return recipes;
}

// A default font with its material in its group; its family map sends
// "xbox" and "gen" to the glyph sets of its own pass.
NFont* BuildFont(NMaterial* material, NHashedString group, const char* xboxSet, const char* genSet)
{
    static const NHashedString Xbox("xbox");
    static const NHashedString Gen("gen");
    NDefaultFont* font = new NDefaultFont();
    font->material = material;
    NRenderer::GetInstance()->AddToRenderGroup(font, group);
    font->familyMap.insert(NHashedString(xboxSet), Xbox);
    font->familyMap.insert(NHashedString(genSet), Gen);
    return font;
}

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
    finalSetterPass = NRenderer::GetInstance()->CreateRenderPass(GetFinalRTSetterName());
    finalSetterPass->preRenderCallback = RouteFinalPictureCallback;
    CreatePass(GetPreHUDPassName());
}

void NBaseGame::CreateHUDRenderPasses()
{
    NLogger::Log("CreateHUDRenderPasses");
    CreatePass(GetHUDPassName());
    CreatePass(GetMenuPassName());
    CreatePass(GetConsolePassName());
}

NRenderTarget* NBaseGame::RouteFinalPicture()
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // A copy costs a full-window pass: the passes draw into the window
    // unless the final target must hold the frame afterwards.
    const bool inWindow = renderer != nullptr && finalSetterPass != nullptr && finalPass != nullptr &&
                          !screenshotRequested && !finalPictureWanted &&
                          FinalPassOnlyCopies(*this, *renderer, *finalPass);
    finalPictureInWindow = inWindow;
    NRenderTarget* target = inWindow ? nullptr : finalTarget;
    if (finalSetterPass != nullptr)
        finalSetterPass->setterTarget = target;
    return target;
}

void NBaseGame::FinishFinalPicture()
{
    NRenderer* renderer = NRenderer::PeekInstance();
    NRenderPass* pass = finalPass;
    // The wish held for this frame, which ends here.
    finalPictureWanted = false;
    if (renderer == nullptr || pass == nullptr)
        return;
    // A picture drawn straight into the window leaves the pass nothing to
    // do. Where its shader would only copy the final target, a framebuffer
    // blit makes the same copy for a fraction of the cost. Either way the
    // pass is skipped this frame; its enabled flag is this step's.
    if (finalPictureInWindow) {
        pass->enabled = false;
        return;
    }
    const bool plain = FinalPassOnlyCopies(*this, *renderer, *pass);
    pass->enabled = !(plain && renderer->CopyToBackBuffer(*finalTarget));
}

void NBaseGame::SetActualDefaultRenderTarget()
{
    NLogger::Log("SetActualDefaultRenderTarget");
    CreatePass(GetActualRTSetterName());
}

void NBaseGame::CreateFinalRenderPass()
{
    NLogger::Log("CreateFinalRenderPass");
    finalPass = NRenderer::GetInstance()->CreateRenderPass(GetFinalPassName());
    finalPass->clearColor = true;
    finalPass->clearColorValue = ColorToBytes(backgroundColor);
    finalPass->preRenderCallback = CopyPlainFinalPicture;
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
    NRenderer* renderer = NRenderer::GetInstance();
    NGlyphSetMgr* registry = NGlyphSetMgr::GetInstance();
    const GlyphSetRecipe* recipes = GetGlyphSetRecipes();
    for (int i = 0; i < kEngineGlyphSetCount; ++i) {
        const GlyphSetRecipe& recipe = recipes[i];
        NGlyphSet* set = recipe.create();
        set->material = recipe.buildMaterial();
        renderer->AddToRenderGroup(set, (this->*recipe.group)());
        registry->RegisterGlyphSet(set, recipe.family, recipe.name);
        engineGlyphSets[i] = set;
    }
}

void NBaseGame::LoadEngineAssets()
{
    static const NHashedString PreHUDTextureName("__YOTL_PreHUD_Pass_Texture");
    static const NHashedString FinalTextureName("__YOTL_Final_Pass_Texture");
    static const NHashedString DepthBackdropName("Depth Backdrop");
    constexpr float kNearPlane = 0.01f;
    constexpr float kFarPlane = 1000.0f;

    NLogger::Log("LoadEngineAssets");
    NRenderer* renderer = NRenderer::GetInstance();

    hudFont = BuildFont(NHUDMaterialFactory::BuildHUDMaterial<NDefaultFontMaterial>(), GetHUDGroupName(),
                        "xbox_hud", "gen_hud");
    menuFont = BuildFont(NHUDMaterialFactory::BuildHUDMaterial<NDefaultMenuFontMaterial>(), GetMenuGroupName(),
                         "xbox_menu", "gen_menu");
    // Menu widgets draw their slider pieces from the menu pass's "ui" set.
    menuFont->familyMap.insert(NHashedString("ui_menu"), NHashedString("ui"));

    // Hidden until the console opens.
    consoleBackdrop = new NConsoleBackdrop();
    consoleBackdrop->material = new NConsoleBackdropMaterial();
    renderer->AddToRenderGroup(consoleBackdrop, GetConsoleBackdropGroupName());
    consoleBackdrop->visible = false;
    console.SetBackdrop(consoleBackdrop);

    consoleFont = BuildFont(NHUDMaterialFactory::BuildHUDMaterial<NDefaultFontMaterial>(), GetConsoleGroupName(),
                            "xbox_console", "gen_console");

    mainCamera = new NResSensCamera(fov, aspect, kNearPlane, kFarPlane);

    // The targets follow the back-buffer size as resolution-sensitive
    // objects; the final quad is sized from the window instead.
    preHUDTarget = new NResSensTarget(PreHUDTextureName, TEXTURE_FORMAT_RGB, true, false);
    preHUDQuad = new NResSensQuad();
    renderer->AddToRenderGroup(preHUDQuad, GetPreHUDGroupName());
    preHUDQuad->material = GetNewPreHUDPassMaterial();
    finalTarget = new NResSensTarget(FinalTextureName, TEXTURE_FORMAT_RGB, false, false);
    finalQuad = new NResSensQuad(true, 1.0f, 1.0f);
    renderer->AddToRenderGroup(finalQuad, GetFinalGroupName());
    finalQuad->material = GetNewFinalPassMaterial();

    BindSetterPass(GetPreHUDRTSetterName(), preHUDTarget);
    BindSetterPass(GetFinalRTSetterName(), finalTarget);
    BindSetterPass(GetActualRTSetterName(), nullptr);

    if (GameWantsDepthBackdrop()) {
        if (NEntity* backdrop = GetNewDepthBackdropEntity()) {
            namedEntities.insert(backdrop, DepthBackdropName);
            depthBackdrop = backdrop->GetHandle();
        }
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
    DeleteRenderable(hudFont);
    DeleteRenderable(menuFont);
    for (int i = 0; i < kEngineGlyphSetCount; ++i)
        DeleteRenderable(engineGlyphSets[i]);
    DeleteRenderable(consoleFont);
    if (console.GetBackdrop() == consoleBackdrop)
        console.SetBackdrop(nullptr);
    DeleteRenderable(consoleBackdrop);
    delete mainCamera;
    mainCamera = nullptr;
}
