// The materials of the television chain (see CRTMaterials.h).

#include "game/render/CRTMaterials.h"

#include <cmath>

#include "engine/entities/EntitiesHost.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/MaterialSupport.h"
#include "game/render/NTSCLookup.h"
#include "game/render/PostMaterials.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"
#include "game/render/StaticMaterial.h"

namespace {

// The frame's own shape, 256 : 224, and the CRT face's squeeze of it.
constexpr float kFrameAspect = 8.0f / 7.0f;   // 1.1428572
// This multiplies the pixel aspect into the CRT's vertical squeeze. With the default 8/7 it gives
// 48/49, about 0.98.
constexpr float kSixSevenths = 6.0f / 7.0f;   // 0.85714287
constexpr float kDefaultPixelAspect = 1.1428572f;

// Persistence while the attract static shows: grey, deeper under a menu.
constexpr float kStaticPersistenceBase = 0.25f;
// The static's persistence grey is 0.725 × backdrop opacity + 0.25. That is 0.25 with no menu
// backdrop and 0.975 at full opacity.
constexpr float kStaticPersistenceMenu = 0.725f;

bool StaticShowing()
{
    // Without the pipeline, or without a mesh in the static slot, the static counts as not
    // showing.
    const GameRenderObjects* render = GamePipeline();
    const NMesh* quad = render != nullptr ? render->quads[PIPELINE_QUAD_STATIC].mesh : nullptr;
    return quad != nullptr && quad->visible;
}

// "nearPlaneDepth" and "invNearFarPlaneDepth" of the main camera, left unset
// without one. Whether the name was one of the two.
bool InformCameraDepth(NShaderParamMapping* mapping)
{
    static const NHashedString NearPlaneName("nearPlaneDepth");
    static const NHashedString InvNearFarName("invNearFarPlaneDepth");
    const bool isNear = mapping->name == NearPlaneName;
    // Returning false lets the caller go on to its other parameter names.
    if (!isNear && mapping->name != InvNearFarName)
        return false;
    const NCamera* camera = NEntitiesHost::Get().GetCamera();
    // With no camera the name is claimed but left unset, so the shader keeps whatever value it
    // last had.
    if (camera == nullptr)
        return true;
    if (isNear)
        mapping->SetFloat(camera->nearPlane);
    else if (camera->farPlane != camera->nearPlane)
        mapping->SetFloat(1.0f / (camera->farPlane - camera->nearPlane));
    return true;
}

// "camPos" of the main camera, left unset without one.
bool InformCameraPosition(NShaderParamMapping* mapping)
{
    static const NHashedString CamPosName("camPos");
    if (mapping->name != CamPosName)
        return false;
    const NCamera* camera = NEntitiesHost::Get().GetCamera();
    if (camera != nullptr)
        mapping->SetVector(NVec4(camera->position.x, camera->position.y, camera->position.z, 0.0f));
    return true;
}

const NTextureRef& CompositeFrameKey(bool second)
{
    static const NTextureRef First(NHashedString("Composite Frame 1"));
    static const NTextureRef Second(NHashedString("Composite Frame 2"));
    // The two composite targets alternate by frameSelect: one is written this frame while the
    // other holds last frame's picture.
    return second ? Second : First;
}

}  // namespace

// ============================================================================
// Values
// ============================================================================

float ComputeNTSCLerp(bool vsync, bool screenshotPending, bool frameSelect, float ntscBlend)
{
    if (!vsync || screenshotPending)
        return 0.5f;
    // phase is 0 on frames with frameSelect set and 1 otherwise. The blend pulls it toward 0.5.
    const float phase = frameSelect ? 0.0f : 1.0f;
    // For example, blend 0.2 gives 0 + 0.2 × 0.5 = 0.1 on one frame and 1 + 0.2 × (-0.5) = 0.9 on
    // the next. Blend 1 gives 0.5 on both.
    return phase + ntscBlend * (0.5f - phase);
}

void ComputeCRTFrameFit(float pixelAspectRatio, NVec4& scalar, NVec4& offset)
{
    // The setting falls back to 8/7 when PositiveOr rejects it. With that default, squeeze is
    // 48/49 ≈ 0.980 and the offset below is (1 - 0.980) / 2 ≈ 0.010, which centres the squeezed
    // range.
    const float squeeze = PositiveOr(pixelAspectRatio, kDefaultPixelAspect) * kSixSevenths;
    scalar = NVec4(1.0f, squeeze, 0.0f, 0.0f);
    offset = NVec4(0.0f, (1.0f - squeeze) * 0.5f, 0.0f, 0.0f);
}

void ComputeNoCRTLetterbox(float screenAspect, float pixelAspectRatio, NVec4& scalar, NVec4& offset)
{
    const float pixelAspect = PositiveOr(pixelAspectRatio, kDefaultPixelAspect);
    // Before the engine knows its resolution the picture just fills the screen.
    const float aspect = PositiveOr(screenAspect, kFrameAspect * pixelAspect);
    // A screen wider than the frame's shown shape is filled horizontally beyond 0..1, so the frame
    // sits pillarboxed. For example, a 16:9 screen (≈1.778) with pixel aspect 8/7 against 64/49 ≈
    // 1.306 gives scalar.x ≈ 1.361 and offset.x ≈ -0.181. At exactly the frame's shape, scalar is
    // 1 and the offset is 0.
    if (aspect >= kFrameAspect * pixelAspect) {
        scalar = NVec4((aspect / kFrameAspect) / pixelAspect, 1.0f, 0.0f, 0.0f);
        offset = NVec4(((aspect / -kFrameAspect) / pixelAspect + 1.0f) * 0.5f, 0.0f, 0.0f, 0.0f);
    } else {
        // A narrower screen gets the same treatment vertically: y is stretched and shifted, giving
        // a letterbox.
        scalar = NVec4(1.0f, pixelAspect * (kFrameAspect / aspect), 0.0f, 0.0f);
        offset = NVec4(0.0f, (pixelAspect * (-kFrameAspect / aspect) + 1.0f) * 0.5f, 0.0f, 0.0f);
    }
}

void PlaceNoCRTPicture(int width, int height, float screenAspect, float pixelAspectRatio, float overscan,
                       NVec4& pixelToFrame, NVec4& pictureQuad)
{
    constexpr double kFrameWidthPixels = 256.0;
    constexpr double kFrameHeightPixels = 224.0;
    NVec4 scalar;
    NVec4 offset;
    ComputeNoCRTLetterbox(screenAspect, pixelAspectRatio, scalar, offset);
    // The frame's place (0..1 from its top-left corner) of a screen place
    // (0..1 from the screen's top-left corner): screen * scale + shift.
    const double scaleX = double(scalar.x) * double(overscan);
    // Overscan scales the mapping about the screen centre 0.5, so the offset is re-centred around
    // 0.5 before scaling and shifted back after.
    const double scaleY = double(scalar.y) * double(overscan);
    const double shiftX = (double(offset.x) - 0.5) * double(overscan) + 0.5;
    const double shiftY = (double(offset.y) - 0.5) * double(overscan) + 0.5;
    // Non-positive sizes are treated as one pixel, so the divisions below never divide by zero.
    const double pixelsX = double(width > 0 ? width : 1);
    const double pixelsY = double(height > 0 ? height : 1);
    // Worked out in double precision: at the usual sizes the products land
    // on the edges between frame pixels where they should, to well within
    // the shader's tie margin.
    pixelToFrame = NVec4(float(scaleX / pixelsX * kFrameWidthPixels), float(-scaleY / pixelsY * kFrameHeightPixels),
                         float(shiftX * kFrameWidthPixels), float((scaleY + shiftY) * kFrameHeightPixels));
    // These solve screen × scale + shift = 0 and = 1, giving the screen range, from 0 to 1, that
    // the frame covers.
    const double left = -shiftX / scaleX;
    const double right = (1.0 - shiftX) / scaleX;
    const double top = -shiftY / scaleY;
    const double bottom = (1.0 - shiftY) / scaleY;
    // Clamps to clip space, so a picture larger than the target is shaded only over the target.
    auto clip = [](double value) { return float(value < -1.0 ? -1.0 : value > 1.0 ? 1.0 : value); };
    // 0..1 becomes -1..1 by × 2 - 1, and 2 / pixels is one pixel in clip units, added on each
    // side. Top and bottom are flipped because screen places count down from the top while clip y
    // counts up.
    pictureQuad = NVec4(clip(left * 2.0 - 1.0 - 2.0 / pixelsX), clip(1.0 - bottom * 2.0 - 2.0 / pixelsY),
                        clip(right * 2.0 - 1.0 + 2.0 / pixelsX), clip(1.0 - top * 2.0 + 2.0 / pixelsY));
}

float GetStaticAmplitude()
{
    const GameRenderObjects* render = GamePipeline();
    // Whatever material sits in the static quad's slot is treated as a StaticMaterial.
    StaticMaterial* material =
        render != nullptr ? static_cast<StaticMaterial*>(render->quads[PIPELINE_QUAD_STATIC].material) : nullptr;
    if (material == nullptr)
        return 0.0f;
    bool secondHalf = false;
    // The half flag goes in and is ignored afterwards; only the returned amplitude is used.
    return material->UpdateCycle(secondHalf);
}

// ============================================================================
// NTSCMaterial
// ============================================================================

namespace {

const NHashedString& NTSCShaderKey()
{
    static const NHashedString Key("NTSC Shader");
    return Key;
}

}  // namespace

NTSCMaterial::NTSCMaterial()
{
    LoadGameEffect(*this, "ntsc.fxo", NTSCShaderKey(), "NTSC");
    // The lookup texture pointer is taken only if the pipeline exists at construction time;
    // otherwise it stays null.
    if (const GameRenderObjects* render = GamePipeline())
        lutTexture = render->ntscLUT;
}

NTSCMaterial::~NTSCMaterial()
{
    ReleaseGameEffect(NTSCShaderKey());
    // The texture is not owned, so it is only forgotten here, not released.
    lutTexture = nullptr;
}

bool NTSCMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                     NShaderParamInformant* requester)
{
    static const NHashedString CleanFrameName("cleanFrameTexture");
    static const NHashedString LUTName("lutTexture");
    static const NHashedString StrengthName("Tuning_Strength");
    static const NHashedString GradingResName("GradingRes");
    static const NTextureRef CleanFrameKey(NHashedString("Clean Frame"));
    static const NTextureRef LUTKey(NHashedString("NTSC_LUT_Texture"));

    const NHashedString& name = mapping->name;
    if (name == CleanFrameName) {
        mapping->SetTexture(CleanFrameKey);
        return true;
    }
    if (name == LUTName) {
        mapping->SetTexture(LUTKey);
        return true;
    }
    if (name == StrengthName) {
        const float blend = GameSettings().ntscLUTBlend;
        // Under the static the grading fades with the static's amplitude. Blend 0.8 at amplitude
        // 0.5 gives 0.4, and full static removes the grading entirely.
        mapping->SetFloat(StaticShowing() ? blend * (1.0f - GetStaticAmplitude()) : blend);
        return true;
    }
    if (name == GradingResName) {
        // The grading resolution is the LUT's height from NTSCLookup, passed as a float.
        mapping->SetFloat(float(kNTSCLUTHeight));
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// CompositeMaterial
// ============================================================================

namespace {

const NHashedString& CompositeShaderKey()
{
    static const NHashedString Key("Composite Shader");
    return Key;
}

const NTextureRef& NTSCHackKey()
{
    static const NTextureRef Key(NHashedString("NTSCHackTex"));
    return Key;
}

}  // namespace

CompositeMaterial::CompositeMaterial()
{
    LoadGameEffect(*this, "composite.fxo", CompositeShaderKey(), "Composite");
    // The destructor releases the texture under the same key. It goes through PeekInstance there,
    // so a renderer already gone at teardown is skipped.
    NRenderer::GetInstance()->LoadTexture("ntschack.bmp", NTSCHackKey());
}

CompositeMaterial::~CompositeMaterial()
{
    ReleaseGameEffect(CompositeShaderKey());
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->ReleaseTexture(NTSCHackKey());
}

bool CompositeMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                          NShaderParamInformant* requester)
{
    static const NHashedString CurFrameName("curFrameMap");
    static const NHashedString PrevFrameName("prevFrameMap");
    static const NHashedString HackName("NTSCHackTex");
    static const NHashedString LerpName("NTSCLerp");
    static const NHashedString SharpName("Tuning_Sharp");
    static const NHashedString PersistenceName("Tuning_Persistence");
    static const NHashedString BleedName("Tuning_Bleed");
    static const NHashedString NTSCName("Tuning_NTSC");
    static const NTextureRef NTSCFrameKey(NHashedString("NTSC Frame"));

    const QuorvaneSettings& settings = GameSettings();
    const NHashedString& name = mapping->name;
    if (name == CurFrameName) {
        mapping->SetTexture(NTSCFrameKey);
    } else if (name == PrevFrameName) {
        // Always the frame this one does not write: last frame's picture.
        mapping->SetTexture(CompositeFrameKey(!frameSelect));
    } else if (name == HackName) {
        mapping->SetTexture(NTSCHackKey());
    } else if (name == LerpName) {
        const bool vsync = NMenusHost::Get().GetVideoFlags().vsync;
        const bool screenshot = GameRenderHost::Get().IsScreenshotRequested();
        // This is read per request, so toggling vsync or asking for a screenshot changes the blend
        // on the next draw.
        mapping->SetFloat(ComputeNTSCLerp(vsync, screenshot, frameSelect, settings.ntscBlend));
    } else if (name == SharpName) {
        mapping->SetFloat(settings.sharp);
    } else if (name == PersistenceName) {
        const GameRenderObjects* render = GamePipeline();
        // A missing pipeline counts as no CRT menu open, so static alone is enough for the grey
        // persistence.
        if (StaticShowing() && (render == nullptr || !render->crtMenuOpen)) {
            const float grey = kStaticPersistenceMenu * MenuBackdropOpacity() + kStaticPersistenceBase;
            mapping->SetVector(NVec4(grey, grey, grey, 1.0f));
        } else {
            const NVec4& colour = settings.persColor;
            const float pers = settings.pers;
            // Every component is scaled by pers, alpha included. pers 0 therefore drops last
            // frame's picture entirely.
            mapping->SetVector(NVec4(colour.x * pers, colour.y * pers, colour.z * pers, colour.w * pers));
        }
    } else if (name == BleedName) {
        mapping->SetFloat(settings.bleed);
    } else if (name == NTSCName) {
        mapping->SetFloat(settings.ntsc);
    } else if (!InformCameraDepth(mapping)) {
        return NMaterial::InformShaderParam(mapping, passId, requester);
    }
    return true;
}

// ============================================================================
// CRTBaseMaterial and the tube's two materials
// ============================================================================

namespace {

const NTextureRef& ScanlinesKey()
{
    static const NTextureRef Key(NHashedString("Scanlines"));
    return Key;
}

// The tube's float tunings, one setting each.
struct TubeTuning {
    const char* parameter;
    float QuorvaneSettings::*field;
};

// Each row maps a shader parameter name to a float member of the settings. Adding a tuning takes
// only a new row here.
const TubeTuning kTubeTunings[] = {
    {"Tuning_Dimming", &QuorvaneSettings::dim},
    {"Tuning_Satur", &QuorvaneSettings::sat},
    {"Tuning_ReflScalar", &QuorvaneSettings::refl},
    {"Tuning_Barrel", &QuorvaneSettings::barrel},
    {"Tuning_Scanline_Brightness", &QuorvaneSettings::scanBright},
    {"Tuning_Scanline_Opacity", &QuorvaneSettings::scanOpacity},
    {"Tuning_Diff_Brightness", &QuorvaneSettings::diffuseLight},
    {"Tuning_Spec_Brightness", &QuorvaneSettings::specularLight},
    {"Tuning_Spec_Power", &QuorvaneSettings::specularPower},
    {"Tuning_Fres_Brightness", &QuorvaneSettings::fresnelLight},
};
constexpr int kTubeTuningCount = int(sizeof(kTubeTunings) / sizeof(kTubeTunings[0]));

const NHashedString* TubeTuningNames()
{
    // The names are hashed once, on the first call, and reused for every later lookup.
    static NHashedString names[kTubeTuningCount];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kTubeTuningCount; ++i)
            names[i] = NHashedString(kTubeTunings[i].parameter);
        made = true;
    }
    return names;
}

const NHashedString& ScreenShaderKey()
{
    static const NHashedString Key("Screen Shader");
    return Key;
}

const NHashedString& MonitorShaderKey()
{
    static const NHashedString Key("Monitor Shader");
    return Key;
}

}  // namespace

CRTBaseMaterial::CRTBaseMaterial()
{
    NRenderer::GetInstance()->LoadTexture("scanlines_tall_crt_wide.dds", ScanlinesKey());
}

CRTBaseMaterial::~CRTBaseMaterial()
{
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->ReleaseTexture(ScanlinesKey());
}

bool CRTBaseMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    static const NHashedString CompFrameName("compFrameMap");
    static const NHashedString ScanlinesName("scanlinesMap");
    static const NHashedString MaskScaleName("CRTMask_Scale");
    static const NHashedString MaskOffsetName("CRTMask_Offset");
    static const NHashedString OverscanName("Tuning_Overscan");
    static const NHashedString LightPosName("Tuning_LightPos");
    static const NHashedString UVScalarName("UVScalar");
    static const NHashedString UVOffsetName("UVOffset");

    const QuorvaneSettings& settings = GameSettings();
    const NHashedString& name = mapping->name;
    const NHashedString* tuningNames = TubeTuningNames();
    // The ten tuning names are checked first, so a name in the table is answered from settings
    // before any case below.
    for (int i = 0; i < kTubeTuningCount; ++i) {
        if (name == tuningNames[i]) {
            mapping->SetFloat(settings.*kTubeTunings[i].field);
            return true;
        }
    }
    NVec4 scalar;
    NVec4 offset;
    if (name == CompFrameName) {
        // With the same frameSelect as CompositeMaterial, this reads the target that material
        // writes this frame, not the one it reads as last frame's.
        mapping->SetTexture(CompositeFrameKey(frameSelect));
    } else if (name == ScanlinesName) {
        mapping->SetTexture(ScanlinesKey());
    } else if (name == MaskScaleName) {
        mapping->SetVector(NVec4(128.0f, 224.0f, 0.0f, 0.0f));
    } else if (name == MaskOffsetName) {
        mapping->SetVector(NVec4(0.0f, 0.0f, 0.0f, 0.0f));
    } else if (name == OverscanName) {
        // The shader gets the reciprocal: overscan 1.25 gives 0.8, and a non-positive setting
        // falls back to 1.
        mapping->SetFloat(1.0f / PositiveOr(settings.overscan, 1.0f));
    } else if (name == LightPosName) {
        // These are the same values CurrentGlassLighting uses for the baked glass, so the two must
        // change together.
        mapping->SetVector(NVec4(-10.0f, -settings.lightPosX, -settings.lightPosY, 0.0f));
    } else if (name == UVScalarName) {
        // Both vectors are computed, but only the scalar is sent.
        ComputeCRTFrameFit(settings.pixelAspectRatio, scalar, offset);
        mapping->SetVector(scalar);
    } else if (name == UVOffsetName) {
        // Both vectors are computed, but only the offset is sent.
        ComputeCRTFrameFit(settings.pixelAspectRatio, scalar, offset);
        mapping->SetVector(offset);
    } else {
        return NMaterial::InformShaderParam(mapping, passId, requester);
    }
    return true;
}

ScreenMaterial::ScreenMaterial()
{
    LoadGameEffect(*this, "screen.fxo", ScreenShaderKey(), "Screen");
}

ScreenMaterial::~ScreenMaterial()
{
    ReleaseGameEffect(ScreenShaderKey());
}

TubeGlassLighting ScreenMaterial::CurrentGlassLighting()
{
    const QuorvaneSettings& settings = GameSettings();
    TubeGlassLighting lighting;
    if (const NCamera* camera = NEntitiesHost::Get().GetCamera())
        lighting.camera = camera->position;
    // This light must match "Tuning_LightPos" in CRTBaseMaterial, so the glass is baked under the
    // light the tube is shaded with.
    lighting.light = NVec3(-10.0f, -settings.lightPosX, -settings.lightPosY);
    lighting.diffuse = settings.diffuseLight;
    lighting.specular = settings.specularLight;
    lighting.specularPower = settings.specularPower;
    lighting.fresnel = settings.fresnelLight;
    lighting.reflection = settings.refl;
    return lighting;
}

bool ScreenMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                       NShaderParamInformant* requester)
{
    static const NHashedString GlassMapName("glassMap");
    static const NHashedString GlassScaleName("GlassScale");
    const NHashedString& name = mapping->name;
    if (name == GlassMapName || name == GlassScaleName) {
        // This runs for each of the two names, so the glass is asked to update twice when a draw
        // needs both.
        glass.Update(CurrentGlassLighting());
        if (name == GlassMapName)
            mapping->SetTexture(glass.GetGlassKey());
        else
            mapping->SetFloat(glass.GetScale());
        return true;
    }
    // The camera names are answered here before the base sees them. The base would send these
    // names on to NMaterial.
    if (InformCameraDepth(mapping) || InformCameraPosition(mapping))
        return true;
    return CRTBaseMaterial::InformShaderParam(mapping, passId, requester);
}

MonitorMaterial::MonitorMaterial()
{
    LoadGameEffect(*this, "monitor.fxo", MonitorShaderKey(), "MonitorTech");
}

MonitorMaterial::~MonitorMaterial()
{
    ReleaseGameEffect(MonitorShaderKey());
}

bool MonitorMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    static const NHashedString MonitorColorName("MonitorColor");
    if (mapping->name == MonitorColorName) {
        const float brightness = GameSettings().borderBrightness;
        // Grey at the border brightness, with alpha 0.
        mapping->SetVector(NVec4(brightness, brightness, brightness, 0.0f));
        return true;
    }
    if (InformCameraDepth(mapping) || InformCameraPosition(mapping))
        return true;
    return CRTBaseMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// NoCRTMaterial
// ============================================================================

namespace {

const NHashedString& NoCRTShaderKey()
{
    static const NHashedString Key("No CRT Shader");
    return Key;
}

}  // namespace

NoCRTMaterial::NoCRTMaterial()
{
    LoadGameEffect(*this, "nocrt.fxo", NoCRTShaderKey(), "NoCRT");
}

NoCRTMaterial::~NoCRTMaterial()
{
    ReleaseGameEffect(NoCRTShaderKey());
}

bool NoCRTMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                      NShaderParamInformant* requester)
{
    static const NHashedString CompFrameName("compFrameMap");
    static const NHashedString PixelToFrameName("PixelToFrame");
    static const NHashedString PictureQuadName("PictureQuad");
    static const NTextureRef CleanFrameKey(NHashedString("Clean Frame"));

    const NHashedString& name = mapping->name;
    if (name == CompFrameName) {
        mapping->SetTexture(CleanFrameKey);
        return true;
    }
    if (name == PixelToFrameName || name == PictureQuadName) {
        // The target being drawn into: the window, or a picture of its size.
        const QuorvaneSettings& settings = GameSettings();
        const NRenderer* renderer = NRenderer::PeekInstance();
        NVec4 pixelToFrame;
        NVec4 pictureQuad;
        // Without a renderer the target is taken as one pixel square.
        PlaceNoCRTPicture(renderer != nullptr ? renderer->targetWidth : 1, renderer != nullptr ? renderer->targetHeight : 1,
                          NRendererHost::Get().GetBackBufferAspect(), settings.pixelAspectRatio,
                          1.0f / PositiveOr(settings.overscan, 1.0f), pixelToFrame, pictureQuad);
        mapping->SetVector(name == PixelToFrameName ? pixelToFrame : pictureQuad);
        return true;
    }
    // The picture's finish parameters are claimed here before NMaterial's answer.
    if (InformCameraDepth(mapping) || InformPictureFinish(mapping))
        return true;
    return NMaterial::InformShaderParam(mapping, passId, requester);
}
