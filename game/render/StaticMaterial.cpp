// The TV static's material (see StaticMaterial.h).

#include "game/render/StaticMaterial.h"

#include <cmath>
#include <cstdlib>

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/MaterialSupport.h"

namespace {

// The key is a function-local static, built on the first call, so the constructor's load and the
// destructor's release use the same hashed name.
const NHashedString& StaticShaderKey()
{
    static const NHashedString Key("Static Shader");
    return Key;
}

// The ten textures in loading order: snow, band, distortion, pictures 1..7.
struct StaticTexture {
    // File name handed to the renderer's LoadTexture.
    const char* file;
    // Name the texture is registered under; TextureKey hashes it once.
    const char* key;
};

// InformShaderParam asks for entries 0, 1 and 2 by position and for the pictures as kFirstPicture
// + pictureIndex, so an entry added before the pictures would shift every one of those lookups.
const StaticTexture kStaticTextures[] = {
    {"static.dds", "Texture_Static"},
    {"static_line.dds", "Texture_Static_Line"},
    {"crt_dist_1.dds", "Texture_CRT_Dist"},
    {"demo_attr_1.bmp", "Texture_Attract_1"},
    {"demo_attr_2.bmp", "Texture_Attract_2"},
    {"demo_attr_3.bmp", "Texture_Attract_3"},
    {"demo_attr_4.bmp", "Texture_Attract_4"},
    {"demo_attr_5.bmp", "Texture_Attract_5"},
    {"demo_attr_6.bmp", "Texture_Attract_6"},
    {"demo_attr_7.bmp", "Texture_Attract_7"},
};
// Worked out from the array (10 here); TextureKey's table and the load and release loops all use
// it.
constexpr int kStaticTextureCount = int(sizeof(kStaticTextures) / sizeof(kStaticTextures[0]));
// Maps pictureIndex 0..6 onto entries 3..9: index 0 is "demo_attr_1.bmp" and index 6 is
// "demo_attr_7.bmp".
constexpr int kFirstPicture = 3;

// Hashes all ten keys on the first call and then returns a reference into the static table; index
// is not checked, so callers pass 0..kStaticTextureCount-1.
const NTextureRef& TextureKey(int index)
{
    static NTextureRef keys[kStaticTextureCount];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kStaticTextureCount; ++i)
            keys[i] = NHashedString(kStaticTextures[i].key);
        made = true;
    }
    return keys[index];
}

// Default clock source: a plain function, so it fits the ClockSource pointer type.
float EngineClock() { return NEntitiesHost::Get().GetEngineClock(); }

// Default random source, wrapping rand so it fits the RandomSource pointer type.
int LibraryRand() { return rand(); }

constexpr float kRandomScale = 4.656612873077393e-10f;  // 2^-31

}  // namespace

// Null sources fall back to the defaults; both are set in the initialiser list because Reset,
// called in the body, reads the clock and draws one random number.
StaticMaterial::StaticMaterial(ClockSource clockSource, RandomSource randomSource)
    : clock(clockSource != nullptr ? clockSource : EngineClock),
      random(randomSource != nullptr ? randomSource : LibraryRand)
{
    // Runs before any parameter request, so startTime and pictureSelector already hold values when
    // the first frame asks.
    Reset();
    LoadGameEffect(*this, "static.fxo", StaticShaderKey(), "StaticTech");
    NRenderer* renderer = NRenderer::GetInstance();
    for (int i = 0; i < kStaticTextureCount; ++i)
        renderer->LoadTexture(kStaticTextures[i].file, TextureKey(i));
}

StaticMaterial::~StaticMaterial()
{
    ReleaseGameEffect(StaticShaderKey());
    // PeekInstance here, where the constructor used GetInstance: when it returns null the textures
    // are not released, but the shader release above still runs.
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        for (int i = 0; i < kStaticTextureCount; ++i)
            renderer->ReleaseTexture(TextureKey(i));
    }
}

// Every time read goes through the clock source, so a given clock drives the whole cycle.
float StaticMaterial::Now() const { return clock(); }

// Each call draws a new number, so two calls in a row give independent fractions.
float StaticMaterial::RandomFraction() const { return float(random()) * kRandomScale; }

// Restarts the cycle at phase 0, with the snow at full amplitude.
void StaticMaterial::Reset()
{
    startTime = Now();
    // At rand's maximum this gives 7 in single precision; the index is taken
    // mod 7, so the sequence still starts on a picture.
    pictureSelector = int((float(random()) + 0.5f) * kRandomScale * float(kPictureCount));
}

// Worked example: startTime 0 and a clock of 40 s give cycles 2.667, whole 2 and phase 10. The
// picture is (2 + selector) mod 7, and since 10 lies in 7.5..13 the amplitude is 0 and the picture
// is clear. A phase of 6.5 gives (6.5 - 7.5) x -0.5 = 0.5, and a phase of 14 gives 0.5 on the way
// back to snow.
float StaticMaterial::UpdateCycle(bool& secondHalf)
{
    const float elapsed = Now() - startTime;
    const float cycles = elapsed / kCycleSeconds;
    const float whole = std::trunc(cycles);
    const float phase = (cycles - whole) * kCycleSeconds;
    // A clock before the reset (a negative count) still names a picture.
    const int index = (int(whole) + pictureSelector) % kPictureCount;
    // C++ % keeps the sign of the dividend, so -1 % 7 is -1; adding 7 turns it into index 6.
    pictureIndex = index < 0 ? index + kPictureCount : index;
    // In the first half the amplitude holds at 1 up to 5.5 s, then falls linearly to 0 at 7.5 s.
    // In the second half it holds at 0 up to 13 s, then rises to 1 at 15 s.
    if (phase < 7.5f) {
        secondHalf = false;
        return phase <= 5.5f ? 1.0f : (phase - 7.5f) * -0.5f;
    }
    secondHalf = true;
    return phase <= 13.0f ? 0.0f : (phase - 13.0f) * 0.5f;
}

bool StaticMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                       NShaderParamInformant* requester)
{
    // Hashed once at first use; each request then compares its name against these in turn.
    static const NHashedString DiffuseMapName("DiffuseMap");
    static const NHashedString DiffuseMapLineName("DiffuseMapLine");
    static const NHashedString DiffuseMapAttractName("DiffuseMapAttract");
    static const NHashedString DiffuseMapDistName("DiffuseMapDist");
    static const NHashedString TexScaleName("TexScale");
    static const NHashedString TexOffsetName("TexOffset");
    static const NHashedString TexScaleLineName("TexScaleLine");
    static const NHashedString TexOffsetLineName("TexOffsetLine");
    static const NHashedString StaticScalarName("StaticScalar");
    static const NHashedString RollName("Roll");
    static const NHashedString GlobalAmpName("GlobalAmp");
    static const NHashedString ImageLerpName("ImageLerp");
    static const NHashedString VertOffsetName("VertOffset");

    const NHashedString& name = mapping->name;
    // Only the VertOffset branch reads this; the other branches that call UpdateCycle ignore it.
    bool secondHalf = false;
    if (name == DiffuseMapName) {
        mapping->SetTexture(TextureKey(0));
    } else if (name == DiffuseMapLineName) {
        mapping->SetTexture(TextureKey(1));
    } else if (name == DiffuseMapAttractName) {
        // Called only to refresh pictureIndex, and the amplitude is dropped, so the picture
        // follows the clock whatever order the parameters are asked in.
        UpdateCycle(secondHalf);
        mapping->SetTexture(TextureKey(kFirstPicture + pictureIndex));
    } else if (name == DiffuseMapDistName) {
        mapping->SetTexture(TextureKey(2));
    } else if (name == TexScaleName) {
        mapping->SetVector(NVec4(1.0f, 1.75f, 0.0f, 0.0f));
    } else if (name == TexOffsetName) {
        // Two separate draws give independent u and v offsets, and each request moves the snow
        // again.
        const float first = RandomFraction();
        const float second = RandomFraction();
        mapping->SetVector(NVec4(first, second, 0.0f, 0.0f));
    } else if (name == TexScaleLineName) {
        // A fraction of 0 gives 0.125 x 1.75 = 0.21875; one close to 1 gives close to 2 x 1.75 =
        // 3.5.
        const float scale = (RandomFraction() * 1.875f + 0.125f) * 1.75f;
        mapping->SetVector(NVec4(scale, scale, 0.0f, 0.0f));
    } else if (name == TexOffsetLineName) {
        // A vertical offset from -1 to just under 1.
        mapping->SetVector(NVec4(0.0f, RandomFraction() * 2.0f - 1.0f, 0.0f, 0.0f));
    } else if (name == StaticScalarName) {
        mapping->SetFloat(1.0f);
    } else if (name == RollName) {
        // Seconds since the last Reset, not wrapped to the 15 s cycle.
        mapping->SetFloat(Now() - startTime);
    } else if (name == GlobalAmpName) {
        // GlobalAmp and ImageLerp always add up to 1: an amplitude of 0.5 in mid-fade gives 0.5 to
        // each.
        mapping->SetFloat(UpdateCycle(secondHalf));
    } else if (name == ImageLerpName) {
        mapping->SetFloat(1.0f - UpdateCycle(secondHalf));
    } else if (name == VertOffsetName) {
        // The offset is 8a², with its sign set by the half: a = 0.5 gives +2 in the fade to the
        // picture and -2 in the fade back, and 0 while the picture is clear.
        const double amplitude = UpdateCycle(secondHalf);
        const double offset = 8.0 * amplitude * amplitude;
        mapping->SetFloat(float(secondHalf ? -offset : offset));
    } else {
        // Names not matched above go first to the anaglyph table with the style {0, false, true},
        // and only then to NMaterial. A true from either one ends the request.
        return InformAnaglyphParam(mapping, AnaglyphStyle{0.0f, false, true}) ||
               NMaterial::InformShaderParam(mapping, passId, requester);
    }
    return true;
}
