// The anaglyph's eye values and merge material (see Anaglyph.h).

#include "game/render/Anaglyph.h"

#include <cmath>

#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/MaterialSupport.h"
#include "game/render/RenderHost.h"

namespace {

const NHashedString& AnaglyphShaderKey()
{
    static const NHashedString Key("Anaglyph Shader");
    return Key;
}

// pow of a negative base with a fractional gamma gives NaN. Mapping it to 0 turns that channel
// black instead of passing NaN on to ScaleColorBytes.
float NaNAsZero(float value) { return std::isnan(value) ? 0.0f : value; }

}  // namespace

// ============================================================================
// The eye values
// ============================================================================

NVec4 ComputeEyeColorMask(int eye, float redTint, float blueTint)
{
    // Only eye 1 takes the red mask; any other value of eye, not just 0, falls through to the blue
    // one. A negative tint moves into the other far channel: redTint -0.3 gives (1, 0, 0.3, 1)
    // instead of (1, -0.3, 0, 1).
    if (eye == 1)
        return redTint >= 0.0f ? NVec4(1.0f, redTint, 0.0f, 1.0f) : NVec4(1.0f, 0.0f, -redTint, 1.0f);
    return blueTint >= 0.0f ? NVec4(blueTint, 0.0f, 1.0f, 1.0f) : NVec4(0.0f, -blueTint, 1.0f, 1.0f);
}

NColor32 ComputeEyeClearColour(NColor32 roomColour, float desat, const NVec4& gamma, const NVec4& mask,
                               float backgroundDimming)
{
    const NVec4 colour = ColorFromBytes(roomColour);
    // The fraction of each factor left after dimming: backgroundDimming 0.25 leaves 0.75.
    const float keep = 1.0f - backgroundDimming;
    // The mean brightness of the room colour as floats, which desaturation pulls each channel
    // toward.
    const float grey = 0.333f * (colour.x + colour.y + colour.z);
    auto channel = [&](float value, float channelGamma, float channelMask) {
        // desat 1 keeps the channel and desat 0 gives plain grey. For example, value 0.6, grey 0.4
        // and desat 0.5 give 0.5.
        const float kept = (value - grey) * desat + grey;
        // pow is worked in double and narrowed back to float before the mask and dimming scale it.
        return NaNAsZero(float(pow(double(kept), double(channelGamma))) * channelMask * keep);
    };
    // Alpha gets the same desaturation, mask and dimming but no gamma.
    const NVec4 factors(channel(colour.x, gamma.x, mask.x), channel(colour.y, gamma.y, mask.y),
                        channel(colour.z, gamma.z, mask.z), NaNAsZero(((colour.w - grey) * desat + grey) * mask.w * keep));
    return ScaleColorBytes(roomColour, factors);
}

void SetClearPassColour(NColor32 colour)
{
    // Set by both clear passes' callbacks every frame: the passes the
    // pipeline's build kept.
    const PipelineGraphRefs& graph = GameRenderHost::Get().GetRenderObjects().graph;
    // Both passes get the same colour. A pointer the pipeline's build did not set is skipped, so
    // before the build the call changes nothing.
    for (NRenderPass* pass : {graph.clearPass, graph.clearPass3D}) {
        if (pass != nullptr)
            pass->clearColorValue = colour;
    }
}

// ============================================================================
// AnaglyphMaterial
// ============================================================================

AnaglyphMaterial::AnaglyphMaterial()
{
    // The effect is loaded under AnaglyphShaderKey, and the destructor releases that same key, so
    // the two must stay paired.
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
    static const NTextureRef Cln3DFrameKey(NHashedString("Cln3D Frame"));
    // Only "anaglyphFrameMap" is answered here, bound to the second eye's picture by its texture
    // key.
    if (mapping->name == FrameMapName) {
        mapping->SetTexture(Cln3DFrameKey);
        return true;
    }
    // Every other name goes to NMaterial's answer unchanged.
    return NMaterial::InformShaderParam(mapping, passId, requester);
}
