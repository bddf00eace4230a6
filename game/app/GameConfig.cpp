// The game's configuration variables: one table in registration order, which
// is also their order in "Config.ini" within each section (the engine's
// sections "Video", "Input" and "Audio" and the unsectioned keys get the
// game's variables after their own), and the reverb word.

#include "game/app/GameConfig.h"

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/foundation/Log.h"
#include "engine/shell/ConfigFile.h"
#include "game/app/QuorvaneGame.h"
#include "game/render/NTSCLookup.h"
#include "game/render/PipelineGraph.h"

namespace {

// One variable: its place, its bound member (exactly one field pointer set),
// its default (a float, a bool as 0 or 1, or the four floats of a colour),
// its slider range (step 0: none) and its change callback. A row without a
// field only gives an existing variable its range.
struct SettingRow {
    const char* section;  // null: no section
    const char* key;
    // Exactly one of the three field pointers picks which Register call registerConfigVars makes;
    // with all three null only the range is applied.
    float QuorvaneSettings::*floatField;
    bool QuorvaneSettings::*boolField;
    NVec4 QuorvaneSettings::*colourField;
    // Float and bool rows use only defaults[0], a bool stored as 1 or 0; colour rows use all four.
    float defaults[4];
    // A step of 0 means registerConfigVars makes no SetRange call for the row.
    float step;
    float minimum;
    float maximum;
    NConfigCallback callback;
};

// Float rows carry no slider range, only an optional callback.
constexpr SettingRow Float(const char* section, const char* key, float QuorvaneSettings::*field, float value,
                           NConfigCallback callback = nullptr)
{
    return {section, key, field, nullptr, nullptr, {value, 0, 0, 0}, 0.0f, 0.0f, 0.0f, callback};
}

constexpr SettingRow Ranged(const char* section, const char* key, float QuorvaneSettings::*field, float value,
                            float step, float minimum, float maximum)
{
    return {section, key, field, nullptr, nullptr, {value, 0, 0, 0}, step, minimum, maximum, nullptr};
}

// The same as the ranged form above, with a change callback added.
constexpr SettingRow Ranged(const char* section, const char* key, float QuorvaneSettings::*field, float value,
                            float step, float minimum, float maximum, NConfigCallback callback)
{
    return {section, key, field, nullptr, nullptr, {value, 0, 0, 0}, step, minimum, maximum, callback};
}

constexpr SettingRow Bool(const char* section, const char* key, bool QuorvaneSettings::*field, bool value,
                          NConfigCallback callback = nullptr)
{
    return {section, key, nullptr, field, nullptr, {value ? 1.0f : 0.0f, 0, 0, 0}, 0.0f, 0.0f, 0.0f, callback};
}

constexpr SettingRow Colour(const char* section, const char* key, NVec4 QuorvaneSettings::*field, float x,
                            float y, float z, float w)
{
    return {section, key, nullptr, nullptr, field, {x, y, z, w}, 0.0f, 0.0f, 0.0f, nullptr};
}

// All field pointers null: the row only bounds the slider of a key that is registered elsewhere,
// as "FOV" is by the engine.
constexpr SettingRow RangeOnly(const char* section, const char* key, float step, float minimum, float maximum)
{
    return {section, key, nullptr, nullptr, nullptr, {0, 0, 0, 0}, step, minimum, maximum, nullptr};
}

// S shortens the member pointers in the table below.
typedef QuorvaneSettings S;

// Section names shared by the table's rows.
const char* const CRT = "CRT";
const char* const Anaglyph = "Anaglyph";
const char* const NTSC = "NTSC";
const char* const Video = "Video";
const char* const Lighting = "Lighting";
const char* const Input = "Input";
const char* const Audio = "Audio";
const char* const Reverb = "Reverb";

// clang-format off
const SettingRow kSettings[] = {
    Ranged(CRT, "PixelAspectRatio", &S::pixelAspectRatio, 1.1428572f, 0.02f,  0.5f,  2.0f),
    Ranged(CRT, "Overscan",         &S::overscan,         1.0f,       0.02f,  0.8f,  2.0f),
    Ranged(CRT, "Sharp",            &S::sharp,            0.8f,       0.08f,  0.0f,  4.0f),
    Ranged(CRT, "Pers",             &S::pers,             0.7f,       0.02f,  0.0f,  1.0f),
    Colour(CRT, "PersColor",        &S::persColor,        1.0f, 0.75f, 0.6f, 0.0f),
    Ranged(CRT, "Bleed",            &S::bleed,            0.5f,       0.04f,  0.0f,  2.0f),
    Ranged(CRT, "Dim",              &S::dim,              0.5f,       0.04f,  0.0f,  2.0f),
    Ranged(CRT, "Sat",              &S::sat,              1.35f,      0.08f,  0.0f,  4.0f),
    Ranged(CRT, "Bloom",            &S::bloom,            0.25f,      0.04f,  0.0f,  2.0f),
    Ranged(CRT, "BloomPower",       &S::bloomPower,       2.0f,       0.08f,  0.5f,  4.0f),
    Ranged(CRT, "Refl",             &S::refl,             0.3f,       0.04f,  0.0f,  2.0f),
    Ranged(CRT, "Barrel",           &S::barrel,           -0.115f,    0.04f, -0.5f,  2.0f),
    Ranged(CRT, "ScanBright",       &S::scanBright,       0.45f,      0.02f,  0.0f,  1.0f),
    Ranged(CRT, "ScanOpacity",      &S::scanOpacity,      1.0f,       0.04f,  0.0f,  2.0f),
    Ranged(CRT, "NTSC",             &S::ntsc,             0.5f,       0.02f,  0.0f,  1.0f),
    Ranged(CRT, "NTSCBlend",        &S::ntscBlend,        0.35f,      0.02f,  0.0f,  1.0f),
    Ranged(CRT, "NTSCLUTBlend",     &S::ntscLUTBlend,     1.0f,       0.02f,  0.0f,  1.0f),

    Ranged(Anaglyph, "Desaturation",      &S::anaglyphDesaturation, 0.875f, 0.02f,  0.0f, 1.0f),
    Ranged(Anaglyph, "Brightness",        &S::anaglyphBrightness,   0.5f,   0.02f,  0.0f, 1.0f),
    Ranged(Anaglyph, "RedTint",           &S::redTint,              0.0f,   0.02f, -1.0f, 1.0f),
    Ranged(Anaglyph, "BlueTint",          &S::blueTint,             -0.25f, 0.02f, -1.0f, 1.0f),
    Ranged(Anaglyph, "BackgroundDimming", &S::backgroundDimming,    1.0f,   0.02f,  0.0f, 1.0f),
    Bool(Anaglyph,   "EyeSwap",           &S::eyeSwap,              false),

    // The engine registers "FOV" with the game's default; the game bounds its slider.
    RangeOnly(nullptr, "FOV", 2.0f, 0.05f, 60.0f),

    Ranged(NTSC, "Tint",    &S::tint,    5.1831856f, 0.12f, 0.0f,  6.2831855f, RebuildNTSCLUT),
    Ranged(NTSC, "IScalar", &S::iScalar, 1.75f,      0.08f, 0.25f, 4.0f,       RebuildNTSCLUT),
    Ranged(NTSC, "QScalar", &S::qScalar, 1.0f,       0.08f, 0.25f, 4.0f,       RebuildNTSCLUT),

    Float(Video, "BloomDown", &S::bloomDown, 0.025f),
    Float(Video, "BloomUp",   &S::bloomUp,   0.025f),

    Bool(Lighting,   "ShowBorder",       &S::showBorder,       true, OnShowBorderChanged),
    Ranged(Lighting, "BorderBrightness", &S::borderBrightness, 0.06f, 0.04f, 0.0f, 2.0f),

    Bool(Input, "AltDownJump", &S::altDownJump, false),

    Bool(Video, "CRTSim",     &S::crtSim,     true,  OnCRTSimChanged),
    Bool(Video, "Anaglyph3D", &S::anaglyph3D, false, OnAnaglyph3DChanged),

    Bool(nullptr,  "ShowInteractPrompts", &S::showInteractPrompts, true),
    Bool(nullptr,  "ShowMinimap",         &S::showMinimap,         true, OnShowMinimapChanged),
    Float(nullptr, "TransitionSpeed",     &S::transitionSpeed,     1.0f),

    Ranged(Lighting, "DiffuseLight",  &S::diffuseLight,  0.5f,   0.04f,  0.0f,  2.0f),
    Ranged(Lighting, "SpecularLight", &S::specularLight, 0.35f,  0.1f,   0.0f,  5.0f),
    Ranged(Lighting, "SpecularPower", &S::specularPower, 50.0f,  4.0f,   5.0f,  200.0f),
    Ranged(Lighting, "FresnelLight",  &S::fresnelLight,  1.0f,   0.2f,   0.0f,  10.0f),
    Ranged(Lighting, "LightPosX",     &S::lightPosX,     5.0f,   0.8f, -20.0f,  20.0f),
    Ranged(Lighting, "LightPosY",     &S::lightPosY,     -10.0f, 0.8f, -20.0f,  20.0f),

    Bool(Audio, "Reverb", &S::reverb, true, OnReverbChanged),

    Float(Reverb, "HighDelay",  &S::reverbHighDelay,  200.0f, OnReverbChanged),
    Float(Reverb, "LowDelay",   &S::reverbLowDelay,   40.0f,  OnReverbChanged),
    Float(Reverb, "DryMix",     &S::reverbDryMix,     1.0f,   OnReverbChanged),
    Float(Reverb, "WetMix",     &S::reverbWetMix,     0.2f,   OnReverbChanged),
    Float(Reverb, "AttenSpeed", &S::reverbAttenSpeed, 5.0f,   OnReverbChanged),
};
// clang-format on

NHashedString SectionName(const char* section)
{
    // A null section becomes a default hashed string, which is how the unsectioned keys are
    // registered.
    return section != nullptr ? NHashedString(section) : NHashedString();
}

// value x scale cut toward zero into 0 .. maximum. Comparing in float keeps
// huge and non-finite values from overflowing the conversion.
uint32_t ReverbField(float value, float scale, uint32_t maximum)
{
    // The default DryMix 1.0 x 15 gives 15, and WetMix 0.2 x 15 gives 3; NaN and anything at or
    // below 0 give 0.
    const float scaled = value * scale;
    if (!(scaled > 0.0f))
        return 0;
    // A HighDelay of 2000 is capped at 1023, the largest value its ten bits hold.
    if (scaled >= float(maximum))
        return maximum;
    return uint32_t(scaled);
}

}  // namespace

// ============================================================================
// Registration
// ============================================================================

void QuorvaneGame::registerConfigVars()
{
    // The base registers first, so the engine's "FOV" exists by the time the RangeOnly row bounds
    // it.
    NBaseGame::registerConfigVars();
    NLogger::Log("Registering the game's config vars...");
    for (const SettingRow& row : kSettings) {
        const NHashedString section = SectionName(row.section);
        const NHashedString key(row.key);
        // The member pointer is applied to this game's settings, so the config variable reads and
        // writes that field directly.
        if (row.floatField != nullptr)
            NConfigFile::RegisterFloat(section, key, &(settings.*row.floatField), row.defaults[0], row.callback);
        else if (row.boolField != nullptr)
            NConfigFile::RegisterBool(section, key, &(settings.*row.boolField), row.defaults[0] != 0.0f,
                                      row.callback);
        else if (row.colourField != nullptr)
            NConfigFile::RegisterVec4(section, key, &(settings.*row.colourField), row.defaults[0],
                                      row.defaults[1], row.defaults[2], row.defaults[3], row.callback);
        // Any row with a nonzero step gets its range after its registration, whichever kind it is.
        if (row.step != 0.0f)
            NConfigFile::SetRange(section, key, row.step, row.minimum, row.maximum);
    }
    // speedBlendRate is set directly and is not a config variable, so no ini key can change it.
    settings.speedBlendRate = 1.5f;
}

// ============================================================================
// Reverb
// ============================================================================

uint32_t PackReverbWord(const QuorvaneSettings& values)
{
    // With reverb off the whole word is 0, whatever the five values hold.
    if (!values.reverb)
        return 0;
    // Bits 20 to 29 hold HighDelay, 12 to 19 LowDelay, 8 to 11 DryMix, 4 to 7 WetMix and 0 to 3
    // AttenSpeed; the defaults give 200<<20 | 40<<12 | 15<<8 | 3<<4 | 5 = 0x0C828F35.
    return ReverbField(values.reverbHighDelay, 1.0f, 1023) << 20 | ReverbField(values.reverbLowDelay, 1.0f, 255) << 12 |
           ReverbField(values.reverbDryMix, 15.0f, 15) << 8 | ReverbField(values.reverbWetMix, 15.0f, 15) << 4 |
           ReverbField(values.reverbAttenSpeed, 1.0f, 15);
}

void OnReverbChanged()
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    // Without a game object or its synthesiser a change is not sent anywhere.
    if (game == nullptr || game->GetZuvuvEvedo() == nullptr)
        return;
    // Every reverb variable and the Audio "Reverb" toggle share this callback, so any one change
    // resends all five fields in one word.
    game->GetZuvuvEvedo()->PassMsg(PackReverbWord(game->GetSettings()));
}
