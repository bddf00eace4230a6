// The anaglyph's eye set-ups and merge material (see Anaglyph.h).

#include "game/render/Anaglyph.h"

#include <cmath>

#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "game/app/QuorvaneGame.h"
#include "game/render/MaterialSupport.h"

namespace {

const NHashedString& AnaglyphShaderKey()
{
    static const NHashedString Key("Anaglyph Shader");
    return Key;
}

// Both clear passes clear to the same colour; the text-flush flag tells the
// fonts whether this is the stage's last drawing of the frame's text.
void SetClearColours(NColor32 colour, bool flushText)
{
    static const NHashedString ClearPassName("Clear Pass");
    static const NHashedString ClearPass3DName("Clear Pass (3D)");
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr)
        return;
    for (const NHashedString* name : {&ClearPassName, &ClearPass3DName}) {
        if (NRenderPass* pass = renderer->FindRenderPass(*name))
            pass->clearColorValue = colour;
    }
    renderer->finalDraw = flushText;
}

float NaNAsZero(float value) { return std::isnan(value) ? 0.0f : value; }

}  // namespace

// ============================================================================
// The eye values
// ============================================================================

NVec4 ComputeEyeColorMask(int eye, float redTint, float blueTint)
{
    if (eye == 1)
        return redTint >= 0.0f ? NVec4(1.0f, redTint, 0.0f, 1.0f) : NVec4(1.0f, 0.0f, -redTint, 1.0f);
    return blueTint >= 0.0f ? NVec4(blueTint, 0.0f, 1.0f, 1.0f) : NVec4(0.0f, -blueTint, 1.0f, 1.0f);
}

NColor32 ComputeEyeClearColour(NColor32 roomColour, float desat, const NVec4& gamma, const NVec4& mask,
                               float backgroundDimming)
{
    const NVec4 colour = ColorFromBytes(roomColour);
    const float keep = 1.0f - backgroundDimming;
    const float grey = 0.333f * (colour.x + colour.y + colour.z);
    auto channel = [&](float value, float channelGamma, float channelMask) {
        const float kept = (value - grey) * desat + grey;
        return NaNAsZero(float(pow(double(kept), double(channelGamma))) * channelMask * keep);
    };
    const NVec4 factors(channel(colour.x, gamma.x, mask.x), channel(colour.y, gamma.y, mask.y),
                        channel(colour.z, gamma.z, mask.z), NaNAsZero(((colour.w - grey) * desat + grey) * mask.w * keep));
    return ScaleColorBytes(roomColour, factors);
}

// ============================================================================
// The clear-pass set-ups
// ============================================================================

void QuorvaneGame::SetUpClearPassPlain()
{
    anaglyphEyeDistance = 0.0f;
    anaglyphDistanceOffset = 0.0f;
    anaglyphEyeColor = NVec4(1.0f, 1.0f, 1.0f, 1.0f);
    SetClearColours(render.roomClearColour, true);
}

void QuorvaneGame::SetUpClearPassEye(int eye, float distance)
{
    anaglyphEyeDistance = distance;
    anaglyphDistanceOffset = 0.0f;
    anaglyphEyeColor = GetEyeColorMask(eye);
    // The answers as the frame's materials read them, the mask just stored.
    const NColor32 colour = ComputeEyeClearColour(render.roomClearColour, HACK_GetAnaglyphDesat(),
                                                  HACK_GetAnaglyphGamma(), HACK_GetAnaglyphColor(),
                                                  settings.backgroundDimming);
    // Eye 1's text is drawn again for eye 0, which then empties the queue.
    SetClearColours(colour, eye == 0);
}

void QuorvaneGame::SetUpClearPassEyeA(int eye) { SetUpClearPassEye(eye, -kAnaglyphEyeDistance); }
void QuorvaneGame::SetUpClearPassEyeB(int eye) { SetUpClearPassEye(eye, kAnaglyphEyeDistance); }

NVec4 QuorvaneGame::GetEyeColorMask(int eye) const
{
    return ComputeEyeColorMask(eye, settings.redTint, settings.blueTint);
}

// "Clean Frame" is eye 1's, "Cln3D Frame" eye 0's; the swap moves only the
// signs of the distances.
void QuorvaneGame::SetUpClearPassFor(int eye)
{
    if (!settings.anaglyph3D)
        SetUpClearPassPlain();
    else if ((eye == 1) != settings.eyeSwap)
        SetUpClearPassEyeA(eye);
    else
        SetUpClearPassEyeB(eye);
}

void QuorvaneGame::PreRenderClearPass(void*)
{
    if (QuorvaneGame* game = PeekInstance())
        game->SetUpClearPassFor(1);
}

void QuorvaneGame::PreRenderClearPass3D(void*)
{
    if (QuorvaneGame* game = PeekInstance())
        game->SetUpClearPassFor(0);
}

// ============================================================================
// AnaglyphMaterial
// ============================================================================

AnaglyphMaterial::AnaglyphMaterial()
{
    LoadGameEffect(*this, "anaglyph.fxo", AnaglyphShaderKey(), "Anaglyph");
}

AnaglyphMaterial::~AnaglyphMaterial()
{
    ReleaseGameEffect(AnaglyphShaderKey());
}

bool AnaglyphMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                         NShaderParamInformant* requester)
{
    static const NHashedString FrameMapName("anaglyphFrameMap");
    static const NHashedString Cln3DFrameKey("Cln3D Frame");
    if (mapping->name == FrameMapName) {
        mapping->SetTexture(Cln3DFrameKey);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}
