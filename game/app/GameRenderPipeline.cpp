// The game's render graph, the one-time build of the pipeline's objects and
// the per-frame composite swap (see game/render/GameRenderObjects.h).

#include "game/render/GameRenderObjects.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/collision/ActorEntity.h"
#include "engine/dialogue/DialogBackdrop.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/PopupComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/ResSensQuad.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexStream.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerDefLoad.h"
#include "game/render/Anaglyph.h"
#include "game/render/CRTMaterials.h"
#include "game/render/CRTRef.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameSprites.h"
#include "game/render/NPCMaterial.h"
#include "game/render/NTSCLookup.h"
#include "game/render/PipelineGraph.h"
#include "game/render/PopupBackdropMaterial.h"
#include "game/render/PostMaterials.h"
#include "game/render/QuorvaneBackdropMaterial.h"
#include "game/render/RenderHost.h"
#include "game/render/StaticMaterial.h"
#include "game/render/TunerMaterial.h"
#include "game/world/GroupComponent.h"
#include "game/world/MapMaterials.h"
#include "game/world/WorldEntity.h"

namespace {

// The graph's names, as the steps below spell them.
const PipelineNameSet& N()
{
    return PipelineNames();
}

// The pass writes only the target (viewport 0, 0, 1, 1: the whole target).
void SetPassTarget(const NHashedString& name, NRenderTarget* target)
{
    NRenderPass* pass = FindPass(name);
    if (pass == nullptr || target == nullptr)
        return;
    pass->targets.setSize(0);
    pass->targets.push(target);
    pass->viewportX = 0.0f;
    pass->viewportY = 0.0f;
    pass->viewportWidth = 1.0f;
    pass->viewportHeight = 1.0f;
}

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 224;
constexpr float kBloomDownFactor = 0.0625f;

// ============================================================================
// Build steps
// ============================================================================

// Step 2: the perspective camera that looks at the CRT models.
void SetUpMainCamera(QuorvaneGame& game)
{
    NCamera* camera = game.GetCamera();
    if (camera == nullptr)
        return;
    camera->SetUp(NVec3(0.0f, 0.0f, 1.0f));
    camera->usesGlobalUp = false;
    camera->SetNearPlane(1.0f);
    camera->SetFarPlane(5000.0f);
    // The decimal constant: below this window aspect the horizontal field of
    // view stays fixed.
    camera->SetFixedAspectRatio(1.333333f);
}

// Held for the pipeline's life (see sessionLooksHeld).
void HoldSessionLooks(QuorvaneGame& game)
{
    NPCMaterial::HoldEffect();
    GetMenuQuad().Acquire();
    GetUnderlayQuad().Acquire();
    game.GetRenderObjects().sessionLooksHeld = true;
}

void ReleaseSessionLooks(QuorvaneGame& game)
{
    if (!game.GetRenderObjects().sessionLooksHeld)
        return;
    game.GetRenderObjects().sessionLooksHeld = false;
    GetUnderlayQuad().Release();
    GetMenuQuad().Release();
    NPCMaterial::ReleaseHeldEffect();
}

// A frame-sized target of the flat picture.
NRenderTarget* NewFrameTarget(const NHashedString& name)
{
    return new NRenderTarget(name, kFrameWidth, kFrameHeight, TEXTURE_FORMAT_RGB, false, true);
}

// Steps 3 and 4. The composite frames are the game object's own fields.
void CreateTargets(QuorvaneGame& game, NRenderTarget*& compositeFrame1, NRenderTarget*& compositeFrame2)
{
    static const NHashedString CleanFrameName("Clean Frame");
    static const NHashedString Cln3DFrameName("Cln3D Frame");
    static const NHashedString NTSCFrameName("NTSC Frame");
    static const NHashedString Composite1Name("Composite Frame 1");
    static const NHashedString Composite2Name("Composite Frame 2");
    static const NHashedString DownsampledName("Downsampled Buffer");
    static const NHashedString UpsampledName("Upsampled Buffer");

    GameRenderObjects& render = game.GetRenderObjects();
    render.cleanFrame = NewFrameTarget(CleanFrameName);
    render.cln3DFrame = NewFrameTarget(Cln3DFrameName);
    render.ntscFrame = NewFrameTarget(NTSCFrameName);
    compositeFrame1 = NewFrameTarget(Composite1Name);
    compositeFrame2 = NewFrameTarget(Composite2Name);

    render.downsampledBuffer =
        new NResSensTarget(DownsampledName, TEXTURE_FORMAT_RGB, false, false, kBloomDownFactor, kBloomDownFactor);
    // The glow blurred both ways: full width, and as tall as the shrunk
    // picture, which the pre-HUD pass reads between its rows.
    render.upsampledBuffer =
        new NResSensTarget(UpsampledName, TEXTURE_FORMAT_RGB, false, false, 1.0f, kBloomDownFactor);
    if (NRenderPass* pass = FindPass(N().downsamplePass))
        pass->targets.push(render.downsampledBuffer);
    if (NRenderPass* pass = FindPass(N().upsamplePass))
        pass->targets.push(render.upsampledBuffer);
}

// Step 5.
void CreateBloomQuads(QuorvaneGame& game)
{
    NRenderer* renderer = NRenderer::GetInstance();
    GameRenderObjects& render = game.GetRenderObjects();
    render.downsampleQuad = new NResSensQuad(false, kBloomDownFactor, kBloomDownFactor);
    renderer->AddToRenderGroup(render.downsampleQuad, N().downsampleGroup);
    render.downsampleQuad->material = new DownsampleMaterial();
    render.upsampleQuad = new NResSensQuad(false, 1.0f, kBloomDownFactor);
    renderer->AddToRenderGroup(render.upsampleQuad, N().upsampleGroup);
    render.upsampleQuad->material = new UpsampleMaterial();
}

// The glow's passes draw only what shows: while the glow is off they stay
// idle, and the pre-HUD pass does not read their buffer.
void SkipIdleGlowPasses(void*)
{
    const PipelineGraphRefs& graph = GameRenderHost::Get().GetRenderObjects().graph;
    const bool glow = GlowStrength() != 0.0f;
    for (NRenderPass* pass : {graph.downsamplePass, graph.upsamplePass}) {
        if (pass != nullptr)
            pass->enabled = glow;
    }
}

// Without the tube and without anti-aliasing the pre-HUD pass would only
// copy the window (the letterboxed picture finishes itself, and there is no
// glow): the world then draws straight into the final picture (the window
// itself where nothing else needs the final target), the pre-HUD quad is
// hidden, and the pass skips unless the popup notices' panel shows.
// Otherwise the world draws into the pre-HUD picture, which the pre-HUD pass
// finishes. No pass after the world's draws with depth.
void RouteWorldPicture(void*)
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (game == nullptr)
        return;
    const PipelineGraphRefs& graph = game->GetRenderObjects().graph;
    NRenderPass* setter = graph.preHUDSetter;
    if (setter == nullptr || game->preHUDQuad == nullptr)
        return;
    const QuorvanePreHUDPassMaterial* material = game->GetRenderObjects().preHUDMaterial;
    // A material the game did not make is taken to anti-alias.
    const bool antialiases = material == nullptr || game->preHUDQuad->material != material || material->Antialiases();
    const bool copyOnly = !game->GetSettings().crtSim && !antialiases;
    setter->setterTarget = copyOnly ? game->RouteFinalPicture() : game->preHUDTarget;
    RouteDepthBackdrop(game->GetSettings().crtSim);
    game->preHUDQuad->visible = !copyOnly;
    bool shows = !copyOnly;
    for (const NRenderGroup* group : {graph.preHUDGroup, graph.popupPanelGroup}) {
        for (uint32_t i = 0; group != nullptr && i < group->renderables.count && !shows; ++i)
            shows = group->renderables[i]->visible;
    }
    if (graph.preHUDPass != nullptr)
        graph.preHUDPass->enabled = shows;
}

// Kept with the callbacks that use them (see PipelineGraphRefs); the graph
// is made by the engine's start-up before the pipeline's build.
void KeepGraphRefs(QuorvaneGame& game)
{
    NRenderer* renderer = NRenderer::GetInstance();
    PipelineGraphRefs& graph = game.GetRenderObjects().graph;
    graph.preHUDSetter = renderer->FindRenderPass(game.GetPreHUDRTSetterName());
    graph.preHUDPass = renderer->FindRenderPass(game.GetPreHUDPassName());
    graph.worldPass = renderer->FindRenderPass(game.GetDefaultPassName());
    graph.downsamplePass = renderer->FindRenderPass(N().downsamplePass);
    graph.upsamplePass = renderer->FindRenderPass(N().upsamplePass);
    graph.compositePass = renderer->FindRenderPass(N().compositePass);
    graph.clearPass = renderer->FindRenderPass(N().clearPass);
    graph.clearPass3D = renderer->FindRenderPass(N().clearPass3D);
    graph.preHUDGroup = renderer->FindRenderGroup(game.GetPreHUDGroupName());
    graph.popupPanelGroup = renderer->FindRenderGroup(N().popupPanelGroup);
}

// Steps 6 to 10; the composite pass writes the first composite frame.
void SetUpPasses(QuorvaneGame& game, NRenderTarget* compositeFrame)
{
    GameRenderObjects& render = game.GetRenderObjects();
    // Every sampler of the pre-HUD picture (the glow's shrink, the pre-HUD
    // pass at each quality) reads its first level only: mip levels rebuilt
    // after every frame would go unread.
    if (game.preHUDTarget != nullptr)
        game.preHUDTarget->mipMapped = false;
    KeepGraphRefs(game);
    const PipelineGraphRefs& graph = render.graph;
    if (graph.downsamplePass != nullptr)
        graph.downsamplePass->preRenderCallback = SkipIdleGlowPasses;
    if (graph.preHUDSetter != nullptr)
        graph.preHUDSetter->preRenderCallback = RouteWorldPicture;
    SetPassTarget(N().clearPass, render.cleanFrame);
    SetPassTarget(N().clearPass3D, render.cln3DFrame);
    if (NRenderPass* clear = graph.clearPass) {
        clear->clearColor = true;
        clear->preRenderCallback = QuorvaneGame::PreRenderClearPass;
    }
    if (NRenderPass* clear = graph.clearPass3D) {
        clear->clearColor = true;
        clear->preRenderCallback = QuorvaneGame::PreRenderClearPass3D;
    }
    for (int i = 0; i < kFlatPassCount; ++i) {
        SetPassTarget(N().flat[i], render.cleanFrame);
        SetPassTarget(N().stereo[i], render.cln3DFrame);
    }
    SetPassTarget(N().anaglyphPass, render.cleanFrame);
    SetPassEnabled(N().anaglyphPass, true);
    SetPassTarget(N().ntscPass, render.ntscFrame);
    SetPassEnabled(N().ntscPass, game.GetSettings().crtSim);
    SetPassTarget(N().compositePass, compositeFrame);
    SetPassEnabled(N().compositePass, game.GetSettings().crtSim);
    // Neither picture shows until the CRT switch or a new game picks one.
    ShowTube(false);
    ShowGroup(N().noCRTGroup, false);
}

// Step 11.
void PlaceMainCamera(QuorvaneGame& game)
{
    NCamera* camera = game.GetCamera();
    if (camera == nullptr)
        return;
    camera->SetPosition(NVec3(-2.35f, 0.0f, 0.0f));
    camera->SetLookDirection(NVec3(1.0f, 0.0f, 0.0f));
    game.OnFOVChanged();
}

// Step 12.
void CreateNTSCLookup(QuorvaneGame& game)
{
    static const NHashedString LUTKey("NTSC_LUT_Texture");
    game.GetRenderObjects().ntscLUT = NRenderer::GetInstance()->CreateTexture(kNTSCLUTWidth, kNTSCLUTHeight,
                                                                  TEXTURE_FORMAT_RGBA, LUTKey, false, false, false);
    RebuildNTSCLUT();
}

// A quad of step 13: the mesh in its group, held and placed by a plain entity.
PipelineQuad& AddQuad(QuorvaneGame& game, PipelineQuadIndex index, NMesh* mesh, NMaterial* material,
                      const NHashedString& group)
{
    PipelineQuad& quad = game.GetRenderObjects().quads[index];
    quad.mesh = mesh;
    quad.material = material;
    quad.holder = new NPlainEntity();
    quad.holder->AddRenderable(mesh, material, group);
    return quad;
}

// The clip-space quad -1..1, its V flipped or not.
NMesh* NewClipQuad(bool flipV)
{
    NMesh* mesh = new NMesh();
    BuildQuadMesh(mesh, kFrameWidth, kFrameHeight, flipV);
    return mesh;
}

// The overlay quad (0, 0, z) to (1, 1, z), texture coordinate (0, 0) at its
// top-left corner (y runs upwards); its material places and sizes it.
NMesh* NewUnitQuad(float z)
{
    const float corners[4][3] = {{0.0f, 1.0f, z}, {1.0f, 1.0f, z}, {0.0f, 0.0f, z}, {1.0f, 0.0f, z}};
    NMesh* mesh = new NMesh();
    BuildCornerQuadMesh(mesh, corners);
    return mesh;
}

// The CRT models carry V from the bottom of the picture; the frame's row 0
// belongs at the top of the tube. A missing model has no stream to turn.
void FlipModelV(NMesh& mesh)
{
    NVertexStreamSet* streams = mesh.streamSet;
    const int index = streams != nullptr ? streams->FindStream(STREAM_USAGE_TEXCOORD0) : -1;
    if (index < 0)
        return;
    const int floatsPerVertex = streams->strides[index] / int(sizeof(float));
    if (floatsPerVertex < 2)
        return;
    float* texCoords = static_cast<float*>(streams->LockStream(index, false));
    if (texCoords == nullptr)
        return;
    for (int vertex = 0; vertex < streams->vertexCount; ++vertex) {
        float& v = texCoords[vertex * floatsPerVertex + 1];
        v = 1.0f - v;
    }
    streams->UnlockStream(index);
}

NMesh* LoadModel(const char* fileName)
{
    NMesh* mesh = new NMesh();
    if (!LoadM3D(fileName, mesh))
        NLogger::Log(FormatTempString("Render pipeline: the model \"%s\" is missing; it draws nothing", fileName));
    FlipModelV(*mesh);
    return mesh;
}

void CreateAnaglyphQuad(QuorvaneGame& game)
{
    static const NHashedString AnaglyphGroup("Anaglyph Group");
    AddQuad(game, PIPELINE_QUAD_ANAGLYPH, NewClipQuad(false), new AnaglyphMaterial(), AnaglyphGroup);
}

void CreateNTSCQuad(QuorvaneGame& game)
{
    AddQuad(game, PIPELINE_QUAD_NTSC, NewClipQuad(false), new NTSCMaterial(), N().ntscGroup);
}

void CreateCompositeQuad(QuorvaneGame& game)
{
    AddQuad(game, PIPELINE_QUAD_COMPOSITE, NewClipQuad(false), new CompositeMaterial(), N().compositeGroup);
}

void CreateStaticQuad(QuorvaneGame& game)
{
    AddQuad(game, PIPELINE_QUAD_STATIC, NewClipQuad(true), new StaticMaterial(), N().staticGroup);
}

void CreateWipeQuad(QuorvaneGame& game)
{
    AddQuad(game, PIPELINE_QUAD_WIPE, NewClipQuad(true), new WipeMaterial(), N().wipeGroup);
}

// Hidden until the CRT option page shows them.
void CreateTunerQuads(QuorvaneGame& game)
{
    static const NHashedString TunerBackGroup("Tuner Back Group");
    static const NHashedString TunerBallGroup("Tuner Ball Group");
    AddQuad(game, PIPELINE_QUAD_TUNER_BACK, NewUnitQuad(0.0f), new TunerBackMaterial(), TunerBackGroup)
        .mesh->visible = false;
    AddQuad(game, PIPELINE_QUAD_TUNER_BALL, NewUnitQuad(0.0f), new TunerBallMaterial(), TunerBallGroup)
        .mesh->visible = false;
}
// The HUD minimap's three quads, shown by OnShowMinimapChanged; the full
// map's two, hidden until the full-map page opens.
void CreateMinimapQuads(QuorvaneGame& game)
{
    constexpr float kOverlayDepth = 0.01f;
    AddQuad(game, PIPELINE_QUAD_MINIMAP_BACK, NewUnitQuad(kOverlayDepth), new MinimapBackMaterial(),
            NHashedString("Minimap Group (Back)"));
    AddQuad(game, PIPELINE_QUAD_MINIMAP_CONTENT, NewUnitQuad(kOverlayDepth), new MinimapContentMaterial(),
            NHashedString("Minimap Group (Content)"));
    AddQuad(game, PIPELINE_QUAD_MINIMAP_INDICATOR, NewUnitQuad(kOverlayDepth), new MinimapIndicatorMaterial(),
            NHashedString("Minimap Group (Indicator)"));
}

void CreateFullMapQuads(QuorvaneGame& game)
{
    constexpr float kOverlayDepth = 0.01f;
    PipelineQuad& content = AddQuad(game, PIPELINE_QUAD_FULL_MAP_CONTENT, NewUnitQuad(kOverlayDepth),
                                    new FullMapContentMaterial(), NHashedString("Full Map Group (Content)"));
    PipelineQuad& indicator = AddQuad(game, PIPELINE_QUAD_FULL_MAP_INDICATOR, NewUnitQuad(kOverlayDepth),
                                      new FullMapIndicatorMaterial(), NHashedString("Full Map Group (Indicator)"));
    content.mesh->visible = false;
    indicator.mesh->visible = false;
}

void CreateScreenModels(QuorvaneGame& game)
{
    ScreenMaterial* face = new ScreenMaterial();
    PipelineQuad& screen = AddQuad(game, PIPELINE_QUAD_SCREEN, LoadModel("Screen.m3d"), face, N().screenGroup);
    // The face is never moved: its glass is lit where the model puts it.
    if (!face->glass.SetFace(*screen.mesh, NMatrix()))
        NLogger::Log("Render pipeline: the tube's face has no triangles to light");
    PipelineQuad& monitor =
        AddQuad(game, PIPELINE_QUAD_MONITOR, LoadModel("Monitor2.m3d"), new MonitorMaterial(), N().monitorGroup);
    monitor.mesh->visible = game.GetSettings().showBorder;
}

void CreateNoCRTQuad(QuorvaneGame& game)
{
    // Not held by an entity: the quad sits in its group with its material.
    NResSensQuad* quad = new NResSensQuad();
    NRenderer::GetInstance()->AddToRenderGroup(quad, N().noCRTGroup);
    quad->material = new NoCRTMaterial();
    game.GetRenderObjects().noCRTQuad = quad;
}

// Step 14.
void LoadMenuSound(QuorvaneGame& game)
{
    static const NHashedString MenuSoundName("Boop");
    NAudioMgr::GetInstance()->LoadSound("menu.wav", MenuSoundName, game.GetAudioGroupSFX(), false);
    NMenuMgr::GetInstance()->menuSound = MenuSoundName;
}

// The dialogue box's typewriter blips with the sound "Talky" while it is
// registered; the engine's pack holds it.
void LoadDialogueBlip(QuorvaneGame& game)
{
    NAudioMgr::GetInstance()->LoadSound("talky.wav", QuorvaneGame::DialogueBlipName(), game.GetAudioGroupSFX(), false);
}

// Step 15.
void CreateSpriteTemplate(QuorvaneGame& game)
{
    game.GetRenderObjects().spriteMaterial = new SpriteMaterial();
    game.GetRenderObjects().spriteTemplate = new QuorvaneSprite();
}

// Step 16: both look at the room from (128, 112, -17) toward +z with y down,
// so world (0, 0) is the frame's top-left pixel and z -16..16 is seen.
void CreateCameras2D(QuorvaneGame& game)
{
    for (NCamera*& slot : game.GetRenderObjects().cameras2D) {
        NCamera* camera = new NCamera(90.0f, float(kFrameWidth) / float(kFrameHeight), 0.1f, 100.0f);
        camera->SetOrthographic(true, float(kFrameHeight));
        camera->SetPixelSnap(true);
        camera->usesGlobalUp = false;
        camera->SetPosition(NVec3(128.0f, 112.0f, -17.0f));
        camera->SetUp(NVec3(0.0f, -1.0f, 0.0f));
        camera->SetLookDirection(NVec3(0.0f, 0.0f, 1.0f));
        camera->SetNearPlane(1.0f);
        camera->SetFarPlane(33.0f);
        slot = camera;
    }
}

// Steps 17, 19 and 20: the group manager, the player and the tile world's
// entities are built after the save file was read, so that each one's
// post-build takes its saved state; the game object keeps each before its
// post-build, which may look it up.
void PostBuild(NEntity* entity)
{
    NEntityFactory::PostBuildEntity(entity, NHashedString(), NHandle());
}

// Step 18: before the player and the campaign load any entity instance, so
// that each is randomized as it is read.
void InstallRandomizerHook(QuorvaneGame&)
{
    NDefMgr::GetInstance()->postLoadCallback = RandomizerDefLoadHook;
}



// The engine's light manager and popup backdrop, which its light and popup
// components look up by these names; the game keeps them for the whole run.
const NHashedString& LightManagerName()
{
    static const NHashedString Name("Light Manager");
    return Name;
}

const NHashedString& PopupBackdropName()
{
    static const NHashedString Name("Popup Backdrop");
    return Name;
}

// With a drawing renderer the popup backdrop gets its panel, drawn over the
// finished picture before the screen's HUD text; the popup component shows it.
void CreateNamedEngineEntities(QuorvaneGame& game, bool drawing)
{
    NUtilMap<NEntity*, NHashedString>& named = game.GetNamedEntities();
    if (!named.exists(LightManagerName()))
        named.insert(new NLightMgr(), LightManagerName());
    if (named.exists(PopupBackdropName()))
        return;
    NPopupBackdrop* popup = new NPopupBackdrop();
    named.insert(popup, PopupBackdropName());
    if (!drawing)
        return;
    DialogBackdropQuad* panel = new DialogBackdropQuad(new PopupBackdropMaterial());
    panel->visible = false;
    // A group of its own, drawn after the pre-HUD picture: within one group
    // the draw order follows the shaders, not the order of joining.
    NRenderer::GetInstance()->AddToRenderGroup(panel, N().popupPanelGroup);
    popup->GetComponent<NRenderableComponent>()->SetRenderable(panel, NHashedString());
}

const NHashedString& DialogBackdropName()
{
    static const NHashedString Name("Dialog Backdrop");
    return Name;
}

void ReleaseNamedEngineEntities(QuorvaneGame& game)
{
    NUtilMap<NEntity*, NHashedString>& named = game.GetNamedEntities();
    for (const NHashedString* name : {&LightManagerName(), &PopupBackdropName(), &DialogBackdropName()}) {
        if (const NUtilMapNode<NEntity*, NHashedString>* entry = named.findDeleteNode(*name)) {
            // The popup panel is the backdrop's to delete; the dialogue
            // backdrop deletes its own.
            if (NPopupBackdrop* popup = Cast<NPopupBackdrop>(entry->value))
                popup->GetComponent<NRenderableComponent>()->DestroyRenderables();
            delete entry->value;
            named.remove(*name);
        }
    }
}

// Step 21: hidden until the console word "crtref".
void CreateCRTReference(QuorvaneGame& game)
{
    static const NHashedString DebugBackgroundEntity("Debug Background Entity");
    CRTRef* reference = new CRTRef();
    game.GetRenderObjects().crtReference = reference;
    game.GetNamedEntities().insert(reference, DebugBackgroundEntity);
    if (NRenderableInterface* quad = reference->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString()))
        quad->visible = false;
}

// Step 22: the dialogue consumer finds the panel by name and shows it while
// a conversation or a status screen is open.
void CreateDialogBackdrop(QuorvaneGame& game)
{
    static const NHashedString HUDBackdropGroup("HUD Backdrop Group");
    NUtilMap<NEntity*, NHashedString>& named = game.GetNamedEntities();
    if (named.exists(DialogBackdropName()))
        return;
    NDialogBackdrop* backdrop = new NDialogBackdrop(HUDBackdropGroup);
    if (NRenderableInterface* panel = backdrop->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString()))
        panel->visible = false;
    named.insert(backdrop, DialogBackdropName());
}

// Step 23: the stream, which the build starts; null when it could not be
// made.
NStreamingAudio_ZOV* LoadZuvuvEvedo()
{
    NAudioInterface* stream =
        NAudioMgr::GetInstance()->LoadSound(nullptr, QuorvaneGame::ZuvuvEvedoSoundName(), NHashedString(), true);
    return stream != nullptr ? dynamic_cast<NStreamingAudio_ZOV*>(stream->GetStreamingSound()) : nullptr;
}

// ============================================================================
// Release
// ============================================================================

template <class T>
void DeleteTarget(T*& target)
{
    delete target;
    target = nullptr;
}

// Leaves every group, frees its buffers and goes, with the material it owns.
template <class T>
void DeleteMesh(T*& mesh, bool ownsBuffers)
{
    if (mesh == nullptr)
        return;
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(mesh);
    if (ownsBuffers)
        mesh->ReleaseBuffers();
    delete mesh;
    mesh = nullptr;
}

}  // namespace

// ============================================================================
// The graph
// ============================================================================

void QuorvaneGame::CreateRenderPasses()
{
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->CreateRenderPass(N().clearPass);
    for (int i = 0; i < kFlatPassCount; ++i)
        renderer->CreateRenderPass(N().flat[i]);
    // Which of these draw is the build's and the switches' business.
    renderer->CreateRenderPass(N().clearPass3D);
    for (int i = 0; i < kFlatPassCount; ++i)
        renderer->CreateRenderPass(N().stereo[i]);
    renderer->CreateRenderPass(N().anaglyphPass);
    renderer->CreateRenderPass(N().ntscPass);
    renderer->CreateRenderPass(N().compositePass);
    // The engine's default pass draws the CRT models between the two stages.
    NBaseGame::CreateRenderPasses();
    renderer->CreateRenderPass(N().downsamplePass);
    renderer->CreateRenderPass(N().upsamplePass);
    renderer->CreateRenderPass(N().editorPass)->enabled = false;
}

void QuorvaneGame::CreateRenderGroups()
{
    NBaseGame::CreateRenderGroups();
    NRenderer* renderer = NRenderer::GetInstance();
    for (const char* group : kGameGroups) {
        NRenderGroup* created = renderer->CreateRenderGroup(NHashedString(group));
        if (created->id == N().noCRTGroup)
            created->enabled = false;
    }
}

void QuorvaneGame::AssignGroupsToPasses()
{
    NRenderer* renderer = NRenderer::GetInstance();
    for (int i = 0; i < kFlatPassCount; ++i) {
        for (const char* group : kFlatPasses[i].groups) {
            if (group != nullptr)
                renderer->AddGroupToPass(NHashedString(group), N().flat[i]);
        }
    }
    for (int i = 0; i < kFlatPassCount; ++i) {
        for (const char* group : kFlatPasses[i].groups) {
            if (group != nullptr)
                renderer->AddGroupToPass(NHashedString(group), N().stereo[i]);
        }
    }
    renderer->AddGroupToPass(N().anaglyphGroup, N().anaglyphPass);
    renderer->AddGroupToPass(N().ntscGroup, N().ntscPass);
    renderer->AddGroupToPass(N().compositeGroup, N().compositePass);
    // The face before the housing: the housing reaches behind the glass, and
    // drawn after the face its fragments there fail the early depth test
    // before they are shaded. (A group sorts its renderables by shader, so
    // their order within one is not theirs to set.)
    renderer->AddGroupToPass(N().screenGroup, GetDefaultPassName());
    renderer->AddGroupToPass(N().monitorGroup, GetDefaultPassName());
    renderer->AddGroupToPass(N().zltMeshGroup, GetDefaultPassName());
    NBaseGame::AssignGroupsToPasses();
    renderer->AddGroupToPass(N().popupPanelGroup, GetPreHUDPassName());
    renderer->AddGroupToPass(N().noCRTGroup, GetDefaultPassName());
    renderer->AddGroupToPass(N().downsampleGroup, N().downsamplePass);
    renderer->AddGroupToPass(N().upsampleGroup, N().upsamplePass);
    renderer->AddGroupToPass(N().editorGroup, N().editorPass);
}

NMaterial* QuorvaneGame::GetNewPreHUDPassMaterial()
{
    render.preHUDMaterial = new QuorvanePreHUDPassMaterial(videoFlags.fxaa);
    return render.preHUDMaterial;
}

NCamera* QuorvaneGame::GetDefaultCameraForComponents()
{
    return render.cameras2D[0] != nullptr ? render.cameras2D[0] : NBaseGame::GetDefaultCameraForComponents();
}

NMaterial* QuorvaneGame::GetNewDepthBackdropMaterial()
{
    return new QuorvaneBackdropMaterial();
}

NMesh* QuorvaneGame::GetSpriteRenderableTemplate()
{
    return render.spriteTemplate;
}

NMaterial* QuorvaneGame::GetSpriteRenderableMaterial()
{
    return render.spriteMaterial;
}

// ============================================================================
// The build
// ============================================================================

void QuorvaneGame::BuildRenderPipeline()
{
    const NHashedString& WorldTilesKey = WorldTilesTextureName();
    NRenderer* renderer = NRenderer::PeekInstance();
    // Without a running renderer (a test of the game's rules) only what
    // needs no GL is made.
    const bool drawing = renderer != nullptr && renderer->IsInitialised();

    if (drawing) {
        render.worldTilesPlaceholder = renderer->LoadTexture("blank.bmp", WorldTilesKey) != nullptr;
        SetUpMainCamera(*this);
        CreateTargets(*this, compositeFrame1, compositeFrame2);
        compositeFrameFlag = false;
        CreateBloomQuads(*this);
        SetUpPasses(*this, compositeFrame1);
        PlaceMainCamera(*this);
        CreateNTSCLookup(*this);
        CreateAnaglyphQuad(*this);
        CreateNTSCQuad(*this);
        CreateCompositeQuad(*this);
        CreateStaticQuad(*this);
        CreateWipeQuad(*this);
        CreateTunerQuads(*this);
        CreateMinimapQuads(*this);
        CreateFullMapQuads(*this);
        fullMapContentQuad = render.quads[PIPELINE_QUAD_FULL_MAP_CONTENT].mesh;
        fullMapIndicatorQuad = render.quads[PIPELINE_QUAD_FULL_MAP_INDICATOR].mesh;
        CreateScreenModels(*this);
        CreateNoCRTQuad(*this);
        LoadMenuSound(*this);
        LoadDialogueBlip(*this);
        CreateSpriteTemplate(*this);
        HoldSessionLooks(*this);
    }
    CreateCameras2D(*this);
    groupManager = new GroupManager();
    PostBuild(groupManager);
    InstallRandomizerHook(*this);
    CreateNamedEngineEntities(*this, drawing);
    player = new Player();
    PostBuild(player);
    player->RefreshProgressState();
    worldEntity = new WorldEntity();
    PostBuild(worldEntity);
    dynWorldEntity = new DynWorldEntity();
    PostBuild(dynWorldEntity);
    if (drawing) {
        CreateCRTReference(*this);
        CreateDialogBackdrop(*this);
    }
    zuvuvEvedo = LoadZuvuvEvedo();
    if (zuvuvEvedo != nullptr)
        zuvuvEvedo->Play(true);

    // The loaded settings decide the reverb, the stereo passes and the
    // minimap; the CRT switch waits for the first new game.
    OnReverbChanged();
    OnAnaglyph3DChanged();
    OnShowMinimapChanged();
}

void QuorvaneGame::ReleaseRenderPipeline()
{
    const NHashedString& WorldTilesKey = WorldTilesTextureName();
    static const NHashedString LUTKey("NTSC_LUT_Texture");
    static const NHashedString DebugBackgroundEntity("Debug Background Entity");
    // Nobody finds the player while it is being taken apart.
    Player* released = player;
    player = nullptr;
    delete released;
    ReleaseNamedEngineEntities(*this);
    if (render.crtReference != nullptr) {
        NUtilMap<NEntity*, NHashedString>& named = GetNamedEntities();
        if (named.exists(DebugBackgroundEntity) && named[DebugBackgroundEntity] == render.crtReference)
            named.remove(DebugBackgroundEntity);
        delete render.crtReference;
        render.crtReference = nullptr;
    }
    delete worldEntity;
    worldEntity = nullptr;
    delete dynWorldEntity;
    dynWorldEntity = nullptr;

    fullMapContentQuad = nullptr;
    fullMapIndicatorQuad = nullptr;
    for (PipelineQuad& quad : render.quads) {
        // The entity lets go of its mesh first; the mesh then leaves its groups.
        delete quad.holder;
        quad.holder = nullptr;
        DeleteMesh(quad.mesh, true);
        delete quad.material;
        quad.material = nullptr;
    }
    for (NResSensQuad** quad : {&render.downsampleQuad, &render.upsampleQuad, &render.noCRTQuad}) {
        if (*quad != nullptr)
            delete (*quad)->material;
        DeleteMesh(*quad, false);
    }
    // Sprites still bound to the template let go of it with their owners
    // (the player, above); the template goes after them.
    DeleteMesh(render.spriteTemplate, false);
    delete render.spriteMaterial;
    render.spriteMaterial = nullptr;
    for (NCamera*& camera : render.cameras2D) {
        delete camera;
        camera = nullptr;
    }
    ReleaseGameFonts(fonts);
    demoHashtagFont = nullptr;
    ReleaseSessionLooks(*this);
    // The renderer's graph may go after this; a frame drawn meanwhile routes
    // nothing.
    render.graph = PipelineGraphRefs();

    // The passes that wrote a target must not keep pointing at it.
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        NRenderTarget* targets[] = {render.cleanFrame, render.cln3DFrame, render.ntscFrame, compositeFrame1,
                                    compositeFrame2, render.downsampledBuffer, render.upsampledBuffer};
        for (uint32_t p = 0; p < renderer->passes.count; ++p) {
            NRenderPass* pass = renderer->passes[p];
            for (NRenderTarget* target : targets) {
                if (target != nullptr)
                    pass->targets.eraseElement(target);
            }
        }
        if (render.ntscLUT != nullptr)
            renderer->ReleaseTexture(LUTKey);
        if (render.worldTilesPlaceholder)
            renderer->ReleaseTexture(WorldTilesKey);
    }
    render.ntscLUT = nullptr;
    render.worldTilesPlaceholder = false;
    DeleteTarget(render.cleanFrame);
    DeleteTarget(render.cln3DFrame);
    DeleteTarget(render.ntscFrame);
    DeleteTarget(compositeFrame1);
    DeleteTarget(compositeFrame2);
    DeleteTarget(render.downsampledBuffer);
    DeleteTarget(render.upsampledBuffer);
    delete groupManager;
    groupManager = nullptr;
}

// ============================================================================
// Every frame
// ============================================================================

void QuorvaneGame::SwapCompositeFrames()
{
    // The composite pass writes one frame while the other, last frame's,
    // lingers as the phosphor's persistence.
    const bool select = compositeFrameFlag;
    NRenderTarget* target = select ? compositeFrame2 : compositeFrame1;
    if (NRenderPass* composite = render.graph.compositePass; composite != nullptr && target != nullptr) {
        if (composite->targets.count == 0)
            composite->targets.push(target);
        else
            composite->targets[0] = target;
    }
    if (CompositeMaterial* material = static_cast<CompositeMaterial*>(render.quads[PIPELINE_QUAD_COMPOSITE].material))
        material->frameSelect = select;
    for (PipelineQuadIndex index : {PIPELINE_QUAD_SCREEN, PIPELINE_QUAD_MONITOR}) {
        if (CRTBaseMaterial* material = static_cast<CRTBaseMaterial*>(render.quads[index].material))
            material->frameSelect = select;
    }
    compositeFrameFlag = !compositeFrameFlag;
}

// ============================================================================
// The display switches
// ============================================================================

void QuorvaneGame::UpdateScreenGroups()
{
    ShowTubeOrLetterbox(settings);
}
