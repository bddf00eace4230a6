// The game's configuration variables: every default, range and callback after
// a start without "Config.ini", and the reverb word the ZuvuvEvedo stream is
// sent when the reverb values change.

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/shell/ConfigFile.h"
#include "game/app/GameConfig.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/NTSCLookup.h"
#include "game/render/PipelineGraph.h"

namespace {

using namespace apptest;

// Hashes a section name, or gives a default-constructed NHashedString for a null one. Rows with a
// null section, such as "FOV", "ShowMinimap" and "TransitionSpeed", are looked up that way, so the
// same name string reaches HasVariable, the getters and GetRange for every row.
NHashedString Section(const char* name)
{
    return name != nullptr ? NHashedString(name) : NHashedString();
}

// Picks which type tag and which getter a row is checked with. ColourValue rows compare all four
// entries of value. Float and Bool rows use only value[0], and a Bool row means true when that
// entry is non-zero.
enum Kind { FloatValue, BoolValue, ColourValue };

// One expected variable: where it is registered, its type, its default value and the range
// GetRange must report for it. A row with step 0 also carries minimum and maximum 0, so unranged
// variables are checked for three zeros.
struct DefaultCase {
    const char* section;
    const char* key;
    Kind kind;
    // The default value. Floats and bools fill only [0]; colours give x, y, z, w in order, and the
    // unused entries are left 0.
    float value[4];
    float step;  // 0: no range
    float minimum;
    float maximum;
};

// clang-format off
const DefaultCase kDefaults[] = {
    {"CRT", "PixelAspectRatio", FloatValue, {1.1428572f}, 0.02f, 0.5f, 2.0f},
    {"CRT", "Overscan",         FloatValue, {1.0f},       0.02f, 0.8f, 2.0f},
    {"CRT", "Sharp",            FloatValue, {0.8f},       0.08f, 0.0f, 4.0f},
    {"CRT", "Pers",             FloatValue, {0.7f},       0.02f, 0.0f, 1.0f},
    {"CRT", "PersColor",        ColourValue, {1.0f, 0.75f, 0.6f, 0.0f}, 0.0f, 0.0f, 0.0f},
    {"CRT", "Bleed",            FloatValue, {0.5f},       0.04f, 0.0f, 2.0f},
    {"CRT", "Dim",              FloatValue, {0.5f},       0.04f, 0.0f, 2.0f},
    {"CRT", "Sat",              FloatValue, {1.35f},      0.08f, 0.0f, 4.0f},
    {"CRT", "Bloom",            FloatValue, {0.25f},      0.04f, 0.0f, 2.0f},
    {"CRT", "BloomPower",       FloatValue, {2.0f},       0.08f, 0.5f, 4.0f},
    {"CRT", "Refl",             FloatValue, {0.3f},       0.04f, 0.0f, 2.0f},
    {"CRT", "Barrel",           FloatValue, {-0.115f},    0.04f, -0.5f, 2.0f},
    {"CRT", "ScanBright",       FloatValue, {0.45f},      0.02f, 0.0f, 1.0f},
    {"CRT", "ScanOpacity",      FloatValue, {1.0f},       0.04f, 0.0f, 2.0f},
    {"CRT", "NTSC",             FloatValue, {0.5f},       0.02f, 0.0f, 1.0f},
    {"CRT", "NTSCBlend",        FloatValue, {0.35f},      0.02f, 0.0f, 1.0f},
    {"CRT", "NTSCLUTBlend",     FloatValue, {1.0f},       0.02f, 0.0f, 1.0f},
    {"Anaglyph", "Desaturation",      FloatValue, {0.875f}, 0.02f, 0.0f, 1.0f},
    {"Anaglyph", "Brightness",        FloatValue, {0.5f},   0.02f, 0.0f, 1.0f},
    {"Anaglyph", "RedTint",           FloatValue, {0.0f},   0.02f, -1.0f, 1.0f},
    {"Anaglyph", "BlueTint",          FloatValue, {-0.25f}, 0.02f, -1.0f, 1.0f},
    {"Anaglyph", "BackgroundDimming", FloatValue, {1.0f},   0.02f, 0.0f, 1.0f},
    {"Anaglyph", "EyeSwap",           BoolValue,  {0.0f},   0.0f, 0.0f, 0.0f},
    {nullptr, "FOV", FloatValue, {30.0f}, 2.0f, 0.05f, 60.0f},
    {"NTSC", "Tint",    FloatValue, {5.1831856f}, 0.12f, 0.0f, 6.2831855f},
    {"NTSC", "IScalar", FloatValue, {1.75f},      0.08f, 0.25f, 4.0f},
    {"NTSC", "QScalar", FloatValue, {1.0f},       0.08f, 0.25f, 4.0f},
    {"Video", "BloomDown",  FloatValue, {0.025f}, 0.0f, 0.0f, 0.0f},
    {"Video", "BloomUp",    FloatValue, {0.025f}, 0.0f, 0.0f, 0.0f},
    {"Video", "CRTSim",     BoolValue,  {1.0f},   0.0f, 0.0f, 0.0f},
    {"Video", "Anaglyph3D", BoolValue,  {0.0f},   0.0f, 0.0f, 0.0f},
    {"Lighting", "ShowBorder",       BoolValue,  {1.0f},   0.0f, 0.0f, 0.0f},
    {"Lighting", "BorderBrightness", FloatValue, {0.06f},  0.04f, 0.0f, 2.0f},
    {"Lighting", "DiffuseLight",     FloatValue, {0.5f},   0.04f, 0.0f, 2.0f},
    {"Lighting", "SpecularLight",    FloatValue, {0.35f},  0.1f, 0.0f, 5.0f},
    {"Lighting", "SpecularPower",    FloatValue, {50.0f},  4.0f, 5.0f, 200.0f},
    {"Lighting", "FresnelLight",     FloatValue, {1.0f},   0.2f, 0.0f, 10.0f},
    {"Lighting", "LightPosX",        FloatValue, {5.0f},   0.8f, -20.0f, 20.0f},
    {"Lighting", "LightPosY",        FloatValue, {-10.0f}, 0.8f, -20.0f, 20.0f},
    {"Input", "AltDownJump", BoolValue, {0.0f}, 0.0f, 0.0f, 0.0f},
    {"Audio", "Reverb",      BoolValue, {1.0f}, 0.0f, 0.0f, 0.0f},
    {"Reverb", "HighDelay",  FloatValue, {200.0f}, 0.0f, 0.0f, 0.0f},
    {"Reverb", "LowDelay",   FloatValue, {40.0f},  0.0f, 0.0f, 0.0f},
    {"Reverb", "DryMix",     FloatValue, {1.0f},   0.0f, 0.0f, 0.0f},
    {"Reverb", "WetMix",     FloatValue, {0.2f},   0.0f, 0.0f, 0.0f},
    {"Reverb", "AttenSpeed", FloatValue, {5.0f},   0.0f, 0.0f, 0.0f},
    {nullptr, "ShowInteractPrompts", BoolValue,  {1.0f}, 0.0f, 0.0f, 0.0f},
    {nullptr, "ShowMinimap",         BoolValue,  {1.0f}, 0.0f, 0.0f, 0.0f},
    {nullptr, "TransitionSpeed",     FloatValue, {1.0f}, 0.0f, 0.0f, 0.0f},
};
// clang-format on

TEST_F(QuorvaneGameTest, WithoutConfigIniEveryVariableHoldsItsDefaultAfterPreinit)
{
    // The per-user folder must hold no Config.ini here. A file left there would be read over the
    // registered values, and every comparison below would then check the file instead of the
    // defaults.
    ASSERT_FALSE(programtest::PathExists(userFolder + "Config/Config.ini"));
    // preinit registers the variables, so no lookup below may come before it.
    game->preinit();

    for (const DefaultCase& entry : kDefaults) {
        // Names the key in a failure message so the failing row can be found among the forty-nine.
        SCOPED_TRACE(entry.key);
        const NHashedString section = Section(entry.section);
        const NHashedString key(entry.key);
        // ASSERT ends the test at the first variable that is missing, so its type, value and range
        // are never asked for.
        ASSERT_TRUE(NConfigFile::HasVariable(section, key));
        switch (entry.kind) {
        case FloatValue:
            EXPECT_EQ(NConfigFile::GetVariableType(section, key), ConfigType_Float);
            EXPECT_FLOAT_EQ(NConfigFile::GetFloat(section, key), entry.value[0]);
            break;
        case BoolValue:
            EXPECT_EQ(NConfigFile::GetVariableType(section, key), ConfigType_Bool);
            // A Bool row stores true as 1.0f, so the expectation is the comparison with 0, not the
            // float itself.
            EXPECT_EQ(NConfigFile::GetBool(section, key), entry.value[0] != 0.0f);
            break;
        case ColourValue: {
            // The colour is a four-component variable; the row expects w to be 0.
            EXPECT_EQ(NConfigFile::GetVariableType(section, key), ConfigType_Vec4);
            const NVec4 colour = NConfigFile::GetVec4(section, key);
            EXPECT_FLOAT_EQ(colour.x, entry.value[0]);
            EXPECT_FLOAT_EQ(colour.y, entry.value[1]);
            EXPECT_FLOAT_EQ(colour.z, entry.value[2]);
            EXPECT_FLOAT_EQ(colour.w, entry.value[3]);
            break;
        }
        }
        // Every output starts at 0, the value a row without range expects. defaultValue and
        // current are filled in but not compared here.
        float step = 0.0f, minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f, current = 0.0f;
        // GetRange is called for every row, ranged or not, and step, minimum and maximum are
        // compared against the row.
        NConfigFile::GetRange(section, key, step, minimum, maximum, defaultValue, current);
        EXPECT_FLOAT_EQ(step, entry.step);
        EXPECT_FLOAT_EQ(minimum, entry.minimum);
        EXPECT_FLOAT_EQ(maximum, entry.maximum);
    }
    // The variables are bound to the game object's members.
    EXPECT_FLOAT_EQ(game->GetSettings().pixelAspectRatio, 1.1428572f);
    // These reads go through the game's own members rather than NConfigFile, so they show the
    // variables are bound to that storage and not kept apart from it.
    EXPECT_FLOAT_EQ(game->GetSettings().reverbWetMix, 0.2f);
    EXPECT_TRUE(game->GetSettings().crtSim);
    EXPECT_FLOAT_EQ(game->fov, 30.0f);
    // speedBlendRate and the three volumes have no row in kDefaults; their defaults are checked
    // only here, through the members.
    EXPECT_FLOAT_EQ(game->GetSettings().speedBlendRate, 1.5f);
    EXPECT_FLOAT_EQ(game->masterVolume, 0.7f);
    EXPECT_FLOAT_EQ(game->musicVolume, 0.4f);
    EXPECT_FLOAT_EQ(game->soundVolume, 0.7f);
}

TEST_F(QuorvaneGameTest, ValuesFromConfigIniAreBroughtIntoTheSliderRanges)
{
    // mkdir -p through the shell creates the Config folder, or leaves an existing one as it is; a
    // non-zero status stops the test before anything is written.
    ASSERT_EQ(std::system(("mkdir -p '" + userFolder + "Config'").c_str()), 0);
    // CRLF endings, with FOV given before any section header. Each value exercises one case: FOV
    // 75 is over its maximum of 60, Sharp 9.5 over 4, PixelAspectRatio 0 under 0.5, Bloom 1.5 is
    // inside 0 to 2, and Brightness -3 is under 0.
    ASSERT_TRUE(WriteFile(userFolder + "Config/Config.ini",
                          "FOV: 75\r\n[CRT]\r\nSharp: 9.5\r\nPixelAspectRatio: 0\r\nBloom: 1.5\r\n"
                          "[Anaglyph]\r\nBrightness: -3\r\n"));
    game->preinit();
    // Each out-of-range value is expected to land on the nearer end of its slider range: 9.5
    // becomes Sharp's maximum 4.0, 0 becomes PixelAspectRatio's minimum 0.5, and -3 becomes
    // Brightness's minimum 0.0.
    EXPECT_FLOAT_EQ(game->GetSettings().sharp, 4.0f);
    EXPECT_FLOAT_EQ(game->GetSettings().pixelAspectRatio, 0.5f);
    EXPECT_FLOAT_EQ(game->GetSettings().bloom, 1.5f) << "a value inside its range stays";
    EXPECT_FLOAT_EQ(game->GetSettings().anaglyphBrightness, 0.0f);
    // FOV is a variable without a section, and it is held at its maximum like the sectioned ones.
    EXPECT_FLOAT_EQ(game->fov, 60.0f);

    // Every default, the engine's and the game's, lies inside its range: a
    // first run's file loads back unchanged.
    for (uint32_t sectionIndex = 0; sectionIndex < NConfigFile::GetNumSections(); ++sectionIndex) {
        // Walks every section and variable NConfigFile knows after preinit, not only the rows of
        // kDefaults, so variables registered outside the game's table are covered too.
        const NHashedString section = NConfigFile::GetSectionName(sectionIndex);
        for (uint32_t index = 0; index < NConfigFile::GetNumVariables(section); ++index) {
            const NConfigFile::ConfigVariable& variable =
                NConfigFile::FindVariable(section, NConfigFile::GetVariableName(section, index));
            // Bools, colours and the unranged reverb values are skipped; the float default is read
            // only for variables that have a range.
            if (!variable.hasRange)
                continue;
            // The variable's name is streamed into the failure message, since the loop carries no
            // trace.
            EXPECT_GE(variable.defaultValue.floatValue, variable.minimum) << NameText(variable.name);
            EXPECT_LE(variable.defaultValue.floatValue, variable.maximum) << NameText(variable.name);
        }
    }
}

TEST_F(QuorvaneGameTest, TheChangeCallbacksAreInPlaceAndRanWithNothingBuilt)
{
    // Registration runs every callback once: no stream, no renderer, no
    // lookup texture exist yet.
    game->registerConfigVars();
    // With only registration done, the stream getter still returns null, so callbacks run during
    // registration ran without a stream.
    EXPECT_EQ(game->GetZuvuvEvedo(), nullptr);

    // One expected binding. A null callback expects the variable to have none.
    struct CallbackCase {
        const char* section;
        const char* key;
        NConfigCallback callback;
    };
    // The three NTSC values share RebuildNTSCLUT, and the switch and all five reverb values share
    // OnReverbChanged. The last two rows check that a plain value such as Sharp or TransitionSpeed
    // has no callback.
    const CallbackCase cases[] = {
        {"NTSC", "Tint", RebuildNTSCLUT},
        {"NTSC", "IScalar", RebuildNTSCLUT},
        {"NTSC", "QScalar", RebuildNTSCLUT},
        {"Video", "CRTSim", OnCRTSimChanged},
        {"Video", "Anaglyph3D", OnAnaglyph3DChanged},
        {"Lighting", "ShowBorder", OnShowBorderChanged},
        {nullptr, "ShowMinimap", OnShowMinimapChanged},
        {"Audio", "Reverb", OnReverbChanged},
        {"Reverb", "HighDelay", OnReverbChanged},
        {"Reverb", "LowDelay", OnReverbChanged},
        {"Reverb", "DryMix", OnReverbChanged},
        {"Reverb", "WetMix", OnReverbChanged},
        {"Reverb", "AttenSpeed", OnReverbChanged},
        {"CRT", "Sharp", nullptr},
        {nullptr, "TransitionSpeed", nullptr},
    };
    for (const CallbackCase& entry : cases) {
        SCOPED_TRACE(entry.key);
        // Existence is asserted first, so FindVariable is only asked for a variable that is there.
        ASSERT_TRUE(NConfigFile::HasVariable(Section(entry.section), NHashedString(entry.key)));
        EXPECT_EQ(NConfigFile::FindVariable(Section(entry.section), NHashedString(entry.key)).callback,
                  entry.callback);
    }
}

// ---- Reverb -------------------------------------------------------------------------

struct ReverbFields {
    // One reverb word taken apart into five fields, with the widths Unpack gives them: 10 bits, 8
    // bits, then 4 bits each.
    uint32_t high, low, dry, wet, atten;
};

ReverbFields Unpack(uint32_t word)
{
    // Bits 20 to 29 hold high, 12 to 19 low, 8 to 11 dry, 4 to 7 wet and 0 to 3 atten; bits 30 and
    // 31 are not read. Example: the default word 200<<20 | 40<<12 | 15<<8 | 3<<4 | 5 unpacks to
    // {200, 40, 15, 3, 5}.
    return {word >> 20 & 1023, word >> 12 & 255, word >> 8 & 15, word >> 4 & 15, word & 15};
}

TEST(ReverbWordTest, ValuesAreCutHeldAndPackedIntoTheirFields)
{
    // The settings are filled by hand with the reverb defaults of kDefaults, so PackReverbWord is
    // checked without registering any variable or building a game.
    QuorvaneSettings defaults;
    defaults.reverb = true;
    defaults.reverbHighDelay = 200.0f;
    defaults.reverbLowDelay = 40.0f;
    defaults.reverbDryMix = 1.0f;
    defaults.reverbWetMix = 0.2f;
    defaults.reverbAttenSpeed = 5.0f;
    // Both delays and the attenuation go in as given. Dry 1.0 is expected as 15 and wet 0.2 as 3
    // in their 4-bit fields.
    EXPECT_EQ(PackReverbWord(defaults), 200u << 20 | 40u << 12 | 15u << 8 | 3u << 4 | 5u);

    struct Case {
        const char* name;
        // A pointer to member lets each case change exactly one float on a copy of the defaults.
        // The other four fields must then come out at their default values.
        float QuorvaneSettings::*field;
        float value;
        ReverbFields expected;
    };
    // Values past a field's width are held at its top (5000 to 1023, 300 to 255, 1e9 to 15).
    // Fractions are cut, not rounded (99.9 to 99, wet 0.5 to 7). A negative value or NaN gives 0,
    // and dry 3.0 still stays at 15.
    const Case cases[] = {
        {"high delay held at 1023", &QuorvaneSettings::reverbHighDelay, 5000.0f, {1023, 40, 15, 3, 5}},
        {"high delay cut", &QuorvaneSettings::reverbHighDelay, 99.9f, {99, 40, 15, 3, 5}},
        {"negative low delay is 0", &QuorvaneSettings::reverbLowDelay, -3.0f, {200, 0, 15, 3, 5}},
        {"low delay held at 255", &QuorvaneSettings::reverbLowDelay, 300.0f, {200, 255, 15, 3, 5}},
        {"wet mix 0.5 is 7", &QuorvaneSettings::reverbWetMix, 0.5f, {200, 40, 15, 7, 5}},
        {"dry mix held at 15", &QuorvaneSettings::reverbDryMix, 3.0f, {200, 40, 15, 3, 5}},
        {"attenuation held at 15", &QuorvaneSettings::reverbAttenSpeed, 1e9f, {200, 40, 15, 3, 15}},
        {"no number is 0", &QuorvaneSettings::reverbAttenSpeed, NAN, {200, 40, 15, 3, 0}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case starts from a fresh copy, so earlier changes do not carry over into later
        // cases.
        QuorvaneSettings values = defaults;
        values.*entry.field = entry.value;
        const ReverbFields fields = Unpack(PackReverbWord(values));
        EXPECT_EQ(fields.high, entry.expected.high);
        EXPECT_EQ(fields.low, entry.expected.low);
        EXPECT_EQ(fields.dry, entry.expected.dry);
        EXPECT_EQ(fields.wet, entry.expected.wet);
        EXPECT_EQ(fields.atten, entry.expected.atten);
    }

    // With the switch off, the whole word is 0, whatever the other five values hold.
    QuorvaneSettings off = defaults;
    off.reverb = false;
    EXPECT_EQ(PackReverbWord(off), 0u);
}

TEST_F(QuorvaneGameTest, ReverbChangesReachTheStreamsReverbChain)
{
    // Registration comes first; only BuildGameObjects creates the stream the reverb word is sent
    // to.
    game->registerConfigVars();
    BuildGameObjects();
    NStreamingAudio_ZOV* stream = game->GetZuvuvEvedo();
    ASSERT_NE(stream, nullptr);
    // The music thread does not run here: the test runs the stream's queue.
    stream->Fill();
    // One Fill must drain the word queued during the build, and the reverb links the stream then
    // reports are the sign that it arrived.
    EXPECT_GT(stream->GetReverbLinks().count, 0u) << "the build sent the default word";

    // Setting the switch from text goes through the variable's change callback. The new word
    // reaches the stream's links only at the next Fill.
    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString("Reverb"), "false"));
    stream->Fill();
    // A word of 0 leaves the stream with no reverb links.
    EXPECT_EQ(stream->GetReverbLinks().count, 0u) << "off sends 0";

    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString("Reverb"), "true"));
    stream->Fill();
    EXPECT_GT(stream->GetReverbLinks().count, 0u) << "on again sends the packed values";
}

}  // namespace
