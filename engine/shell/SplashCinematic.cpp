// The studio splash cinematics: the shared ending, the shiny 3D splash, the
// flat splash, their materials, mesh and camera.

#include "engine/shell/SplashCinematic.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Clamp.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/BaseGame.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Multiplies degrees into radians; Update uses it for the half field of view passed to std::tan.
constexpr float kDegreesToRadians = kPi / 180.0f;

// When the camera, the stinger and the 3D logo start.
constexpr float kSplashStart = 0.2f;
// The camera's resting place in front of the logo, and the distance that puts
// the logo's height exactly into a view of its field of view.
const NVec3 kLogoCameraPosition(-0.425f, -0.0875f, 2.3576908f);
// Equals the z of kLogoCameraPosition. Update divides it by tan(fov / 2), so the camera pulls back
// as the view narrows: at 5 degrees, 2.3576908 / tan(2.5°) ≈ 54 units.
constexpr float kLogoFramingDistance = 2.3576908f;

// Init loads the stinger under kStingerName, Update plays it once, and Deinit unloads it, so all
// three must use the same name.
const char* const kStingerFile = "zlt.wav";
const char* const kStingerName = "ZLT Stinger";

// Grey with full alpha. SplashSmootherStep does not clamp, so the fraction must already lie in
// 0..1 for v to stay there; a fraction of 0.5 gives ((3 - 15) * 0.5 + 10) * 0.125 = 0.5.
NVec4 FadeColour(float fraction)
{
    const float v = SplashSmootherStep(fraction);
    return NVec4(v, v, v, 1.0f);
}

// PeekInstance does not create the renderer. Any missing or uninitialised renderer counts as
// headless, and the splashes then build no meshes.
bool RendererReady()
{
    const NRenderer* renderer = NRenderer::PeekInstance();
    return renderer != nullptr && renderer->IsInitialised();
}

// The flat logo: a quad of -1..1 with the picture upright on it.
NMesh* CreateLogoQuad(NShaderParamInformant* parentInformant, NHashedString groupName)
{
    // The mesh and its material are kept and added to the group even when the quad build fails;
    // only a log line marks the failure.
    NMesh* quad = new NMesh();
    if (!BuildClipQuadMesh(quad, 0.0f))
        NLogger::Log("Splash: the logo quad could not be made");
    NZLTMaterial* material = new NZLTMaterial();
    // Shader parameters the material does not answer itself can then be asked of the splash that
    // owns the quad.
    material->SetParentInformant(parentInformant);
    quad->material = material;
    NRenderer::GetInstance()->AddToRenderGroup(quad, groupName);
    return quad;
}

// Takes the pointer by reference and nulls it, so Deinit followed by the destructor frees each
// mesh exactly once. The mesh leaves every render group before it is deleted, so no group keeps a
// dangling pointer.
void DestroySplashMesh(NMesh*& mesh)
{
    if (mesh == nullptr)
        return;
    NRenderer::GetInstance()->RemoveFromAllRenderGroups(mesh);
    delete mesh->material;
    mesh->material = nullptr;
    mesh->ReleaseBuffers();
    delete mesh;
    mesh = nullptr;
}

}  // namespace

// ============================================================================
// Shared formulas
// ============================================================================

float SplashSmootherStep(float f) { return ((6.0f * f - 15.0f) * f + 10.0f) * f * f * f; }

// A y scale of kGolden makes the clip-space quad fill 61.8 % of the height. The x scale is divided
// by the buffer aspect, so on screen the picture keeps aspect r. For example, r = 2 and a = 16/9
// give x ≈ 0.695 and y = 0.618. For a = 1, k = 0.75, giving x ≈ 0.927 and y ≈ 0.464.
NMatrix GetSplashLogoScale(float textureAspect, float backBufferAspect)
{
    constexpr float kGolden = 0.618f;
    constexpr float kFourThirds = 4.0f / 3.0f;
    // A zero, negative, infinite or NaN aspect falls back to a square picture or a 4:3 buffer.
    const float r = textureAspect > 0.0f && std::isfinite(textureAspect) ? textureAspect : 1.0f;
    const float a = backBufferAspect > 0.0f && std::isfinite(backBufferAspect) ? backBufferAspect : kFourThirds;
    if (a >= kFourThirds)
        return MatrixScale(NVec3(r / a * kGolden, kGolden, kGolden));
    // Narrower than 4:3: the 4:3 frame shrinks to the width.
    const float k = a / kFourThirds;
    return MatrixScale(NVec3(r / a * k * kGolden, k * kGolden, kGolden));
}

// Prefers the game's stored aspect, then its back-buffer width over height, and otherwise 4:3 when
// there is no game or either size is zero.
float GetSplashBackBufferAspect()
{
    const NBaseGame* game = NBaseGame::PeekInstance();
    if (game != nullptr) {
        if (game->aspect > 0.0f)
            return game->aspect;
        if (game->GetBackBufferWidth() > 0 && game->backBufferHeight > 0)
            return float(game->GetBackBufferWidth()) / float(game->backBufferHeight);
    }
    return 4.0f / 3.0f;
}

// ============================================================================
// Materials
// ============================================================================

NZLTMaterial::NZLTMaterial()
{
    static const NHashedString shaderKey("__Default_ZLT Shader");
    static const NHashedString techniqueName("ZLTTech");
    static const NHashedString textureKey("__Default_ZLT Texture");
    NRenderer* renderer = NRenderer::GetInstance();
    // The shader and texture keys loaded here are the ones the destructor releases, so each
    // constructor's load is paired with a release.
    shader = renderer->LoadShader("__YOTL_ZLT.fxo", shaderKey);
    SetTechnique(shader, techniqueName);
    texture = renderer->LoadTexture("zlt.dds", textureKey);
}

NZLTMaterial::~NZLTMaterial()
{
    static const NHashedString shaderKey("__Default_ZLT Shader");
    static const NHashedString textureKey("__Default_ZLT Texture");
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseShader(shaderKey);
    renderer->ReleaseTexture(textureKey);
}

// The quad is drawn in clip space, so wvpMat carries only the logo scale and never a camera
// matrix. Without a texture or its size, the picture aspect is taken as 1.
bool NZLTMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                     NShaderParamInformant* requester)
{
    static const NHashedString wvpName("wvpMat");
    static const NHashedString textureName("ZLTTexture");
    // Built from the same key text the constructor loaded the texture under.
    static const NTextureRef textureKey(NHashedString("__Default_ZLT Texture"));
    if (mapping->name == wvpName) {
        float textureAspect = 1.0f;
        if (texture != nullptr && texture->width > 0 && texture->height > 0)
            textureAspect = float(texture->width) / float(texture->height);
        mapping->SetMatrix(GetSplashLogoScale(textureAspect, GetSplashBackBufferAspect()));
        return true;
    }
    if (mapping->name == textureName) {
        mapping->SetTexture(textureKey);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

ZLT_Mesh_Material::ZLT_Mesh_Material()
{
    static const NHashedString shaderKey("__Default_ZLT_Mesh Shader");
    static const NHashedString techniqueName("ZLTMeshTech");
    static const NHashedString textureKey("__Default_ZLT_Mesh Texture");
    NRenderer* renderer = NRenderer::GetInstance();
    shader = renderer->LoadShader("__YOTL_ZLT_Mesh.fxo", shaderKey);
    SetTechnique(shader, techniqueName);
    texture = renderer->LoadTexture("zlt_grid.dds", textureKey);
}

ZLT_Mesh_Material::~ZLT_Mesh_Material()
{
    static const NHashedString shaderKey("__Default_ZLT_Mesh Shader");
    static const NHashedString textureKey("__Default_ZLT_Mesh Texture");
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseShader(shaderKey);
    renderer->ReleaseTexture(textureKey);
}

// Answers only the texture. Every other parameter, the camera matrices included, goes to
// NMaterial.
bool ZLT_Mesh_Material::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                          NShaderParamInformant* requester)
{
    static const NHashedString textureName("ZLTMeshTexture");
    static const NTextureRef textureKey(NHashedString("__Default_ZLT_Mesh Texture"));
    if (mapping->name == textureName) {
        mapping->SetTexture(textureKey);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// NDefaultSplashCinematic
// ============================================================================

NDefaultSplashCinematic::NDefaultSplashCinematic()
{
    // Duration 0 and no input blocking are the shared defaults; each splash's constructor
    // overrides them.
    static const NHashedString channelName("Intro Splash Cinematic");
    channel = channelName;
    priority = 0;
    duration = 0.0f;
    usesGameTime = true;
    blocksInput = false;
    minimumSkipTime = 0.0f;
    confirmWindow = 0.0f;
}

// False when no game object exists.
bool NDefaultSplashCinematic::IsQuickStart()
{
    const NBaseGame* game = NBaseGame::PeekInstance();
    return game != nullptr && (game->quickStart || game->quickStartRequested);
}

void NDefaultSplashCinematic::Init() { NTimedSubroutine::Init(); }

bool NDefaultSplashCinematic::Update(float time, float dt) { return NTimedSubroutine::Update(time, dt); }

void NDefaultSplashCinematic::Deinit()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    // Quick start skips the title screen entirely.
    if (IsQuickStart()) {
        game->RevealWorld();
        return;
    }
    NGameMenu* titleScreen = game->GetTitleScreenMenu(false);
    if (titleScreen == nullptr)
        return;
    // The splash has already faded out: the title screen appears at once.
    titleScreen->transitionSkipCount += 1;
    // Opened only when the game has a title-screen menu; otherwise Deinit ends without opening
    // anything.
    NMenuMgr::GetInstance()->OpenMenu(titleScreen, MenuNavigation_Forward);
}

// postinit hands this new object to the subroutine manager's Start.
NSubroutine* NBaseGame::GetSplashCinematic() { return new NZLTIntroSplashShiny(); }

// ============================================================================
// NZLTIntroSplashShiny
// ============================================================================

NZLTIntroSplashShiny::NZLTIntroSplashShiny()
    : logoQuad(nullptr), logoMesh(nullptr), camera(nullptr), stingerPlayed(false)
{
    // Every timeline fraction is derived from this duration, so the timeline in the header holds
    // only for 4.5.
    duration = IsQuickStart() ? 0.0f : 4.5f;
    blocksInput = true;
}

NZLTIntroSplashShiny::~NZLTIntroSplashShiny()
{
    // Normally gone with Deinit; a splash deleted without running still tidies up.
    DestroySplashMesh(logoQuad);
    DestroySplashMesh(logoMesh);
    delete camera;
}

void NZLTIntroSplashShiny::Init()
{
    NTimedSubroutine::Init();
    NBaseGame* game = NBaseGame::GetInstance();

    // The camera and stinger below are set up headless too, so Update and the shader answers keep
    // working without meshes.
    if (RendererReady()) {
        logoQuad = CreateLogoQuad(this, game->GetDefaultTitleScreenGroupName());

        logoMesh = new NMesh();
        // A missing model still leaves an empty mesh with its material in the default group.
        if (!LoadM3D("zlt.m3d", logoMesh))
            NLogger::Log("Splash: no 3D logo (zlt.m3d)");
        ZLT_Mesh_Material* meshMaterial = new ZLT_Mesh_Material();
        meshMaterial->SetParentInformant(this);
        logoMesh->material = meshMaterial;
        NRenderer::GetInstance()->AddToRenderGroup(logoMesh, game->GetDefaultGroupName());
    }

    // Deleting any earlier camera first keeps a repeated Init from leaking one.
    delete camera;
    // The 90-degree field of view is overwritten by Update on every frame. The far plane of 100
    // contains the roughly 54-unit resting distance.
    camera = new NResSensCamera(90.0f, GetSplashBackBufferAspect(), 0.1f, 100.0f);
    camera->SetFixedAspectRatio(4.0f / 3.0f);
    camera->usesGlobalUp = false;
    camera->matricesDirty = true;
    camera->SetUp(NVec3(1.0f, 0.0f, 0.0f));
    camera->SetPosition(kLogoCameraPosition);
    camera->SetLookDirection(NVec3(0.0f, 0.0f, -1.0f));

    NAudioMgr::GetInstance()->LoadSound(kStingerFile, NHashedString(kStingerName), game->GetAudioGroupSFX(), false);
}

bool NZLTIntroSplashShiny::Update(float time, float dt)
{
    // The base Update runs first so that elapsed is current; its result alone decides whether the
    // splash keeps running.
    const bool running = NDefaultSplashCinematic::Update(time, dt);
    const float t = elapsed;
    const float d = duration;

    // The latch limits the stinger to one play, on the first update after 0.2 s.
    if (t > kSplashStart && !stingerPlayed) {
        stingerPlayed = true;
        NAudioMgr::GetInstance()->PlaySound(NHashedString(kStingerName), false);
    }

    if (camera != nullptr) {
        // With d = 4.5, arrival = 0.2 + 0.4 × 4.25 = 1.9. Progress rises linearly from 0.2 to 1.9
        // and is 1 afterwards. Arrival at or before the start, when d ≤ 0.25, gives no motion
        // until t passes arrival.
        const float arrival = kSplashStart + 0.4f * (d - 0.25f);
        float progress = 1.0f;
        if (t <= arrival)
            progress = arrival > kSplashStart ? Clamp01((t - kSplashStart) / (arrival - kSplashStart)) : 0.0f;
        const float g = SplashSmootherStep(progress);
        const float fovDegrees = 120.0f - 115.0f * g;
        // The target slides from the origin to the x and y of kLogoCameraPosition.
        const NVec3 target(-0.425f * g, -0.0875f * g, 0.0f);
        // At g = 0 this is 2.3577 / tan 60° × 0.31 ≈ 0.42 units; at g = 1 it is about 54.
        const float distance =
            kLogoFramingDistance / std::tan(fovDegrees * kDegreesToRadians * 0.5f) * (0.31f + 0.69f * g);
        // Rotating (0, 0, distance) by π about X puts the camera at −z, behind the logo, at g = 0.
        // At g = 1 there is no rotation, and the camera sits at +z, in front.
        const NVec3 offset = NVec3(0.0f, 0.0f, distance) * MatrixRotationX(kPi - kPi * g);
        camera->SetFOV(fovDegrees);
        camera->SetPosition(NVec3(target.x + offset.x, target.y + offset.y, target.z + offset.z));
        // Aiming follows the position change, so each frame looks from the new place at the
        // target.
        camera->LookAt(target);
    }
    return running;
}

void NZLTIntroSplashShiny::Deinit()
{
    NDefaultSplashCinematic::Deinit();
    NAudioMgr::GetInstance()->UnloadSound(NHashedString(kStingerName));
    DestroySplashMesh(logoQuad);
    DestroySplashMesh(logoMesh);
    delete camera;
    camera = nullptr;
}

float NZLTIntroSplashShiny::GetMeshFadeFraction(float t, float d)
{
    // A triangle fade. With d = 4.5, a = 1.275: the fraction rises from 0.2 to a peak at 1.475,
    // then falls to 0 at 2.75. The test !(a > 0) also returns 0 for a NaN.
    const float a = 0.3f * (d - 0.25f);
    if (!(a > 0.0f))
        return 0.0f;
    const float peak = kSplashStart + a;
    if (t <= peak)
        return Clamp01((t - kSplashStart) / a);
    return Clamp01((peak + a - t) / a);
}

float NZLTIntroSplashShiny::GetLogoFadeFraction(float t, float d)
{
    const float a = 0.3f * (d - 0.25f);
    if (!(a > 0.0f))
        return 0.0f;
    // With d = 4.5, the fade-in runs from 1.15625 to 2.43125. The test against 2.75 still clamps
    // to 1 after full brightness. The fade-out runs from 3.175 to end = 4.45.
    const float fadeInStart = kSplashStart + 0.225f * (d - 0.25f);
    const float end = d - 0.05f;
    if (t <= kSplashStart + 2.0f * a)
        return Clamp01((t - fadeInStart) / a);
    if (t >= end - a)
        return Clamp01((end - t) / a);
    return 1.0f;
}

// Both colours are computed from elapsed whenever a shader asks, so they need no per-frame
// storage.
NVec4 NZLTIntroSplashShiny::GetMeshModColor() const { return FadeColour(GetMeshFadeFraction(elapsed, duration)); }
NVec4 NZLTIntroSplashShiny::GetModColor() const { return FadeColour(GetLogoFadeFraction(elapsed, duration)); }

bool NZLTIntroSplashShiny::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                             NShaderParamInformant* requester)
{
    static const NHashedString wvpName("wvpMat");
    static const NHashedString worldName("worldMat");
    static const NHashedString cameraPositionName("camPos");
    static const NHashedString meshColourName("MeshModColor");
    static const NHashedString logoColourName("ModColor");
    // Without a camera, the matrix and position requests fall through to the base informant.
    if (mapping->name == wvpName && camera != nullptr) {
        mapping->SetMatrix(camera->GetViewProjectionMatrix());
        return true;
    }
    if (mapping->name == worldName) {
        // Identity, so the 3D logo stays at the origin while only the camera moves.
        mapping->SetMatrix(MatrixIdentity());
        return true;
    }
    if (mapping->name == cameraPositionName && camera != nullptr) {
        mapping->SetVector(NVec4(camera->position));
        return true;
    }
    if (mapping->name == meshColourName) {
        mapping->SetVector(GetMeshModColor());
        return true;
    }
    if (mapping->name == logoColourName) {
        mapping->SetVector(GetModColor());
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// NZLTIntroSplash
// ============================================================================

NZLTIntroSplash::NZLTIntroSplash() : logoQuad(nullptr)
{
    // With 2.5 s, the fade length is 0.75: the logo fades in from 0.2 to 0.95, holds, and fades
    // out from 1.75 to 2.5.
    duration = IsQuickStart() ? 0.0f : 2.5f;
    blocksInput = true;
}

// DestroySplashMesh nulls the pointer, so a splash that already ran Deinit frees nothing twice.
NZLTIntroSplash::~NZLTIntroSplash() { DestroySplashMesh(logoQuad); }

void NZLTIntroSplash::Init()
{
    NTimedSubroutine::Init();
    if (RendererReady())
        logoQuad = CreateLogoQuad(this, NBaseGame::GetInstance()->GetDefaultTitleScreenGroupName());
}

bool NZLTIntroSplash::Update(float time, float dt) { return NDefaultSplashCinematic::Update(time, dt); }

void NZLTIntroSplash::Deinit()
{
    NDefaultSplashCinematic::Deinit();
    DestroySplashMesh(logoQuad);
}

float NZLTIntroSplash::GetLogoFadeFraction(float t, float d)
{
    // Unclamped: a draw between the end and the subroutine's removal reads a
    // fraction just below 0, which the colour output clamps anyway.
    const float fadeLength = 0.3f * d;
    if (t <= kSplashStart || !(fadeLength > 0.0f))
        return 0.0f;
    if (t <= kSplashStart + fadeLength)
        return (t - kSplashStart) / fadeLength;
    // At t = 0.7d this gives 0.3d / fadeLength = 1, so the hold joins the fade-out without a jump.
    if (t >= 0.7f * d)
        return (d - t) / fadeLength;
    return 1.0f;
}

NVec4 NZLTIntroSplash::GetModColor() const { return FadeColour(GetLogoFadeFraction(elapsed, duration)); }

bool NZLTIntroSplash::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    static const NHashedString logoColourName("ModColor");
    // Only ModColor is answered here; every other name goes to the base informant.
    if (mapping->name == logoColourName) {
        mapping->SetVector(GetModColor());
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
