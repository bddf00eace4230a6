// Effects: the state-word tables, the effect files read through the data
// sources, GLSL compile and link errors sent to the log while headless,
// malformed technique lists and settings, render and sampler states applied
// to GL, and a quad drawn with the fixture effect whose uniforms the
// informant chain answers, read back from the back buffer.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Effect.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderStates.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/QuadFixture.h"

using namespace quadfixture;

namespace {

// ---- State-word tables -----------------------------------------------------------------

enum class WordTable { Comparison, Blend, Fill, Address, Filter };

// One row of the word-table test: the table to look in, the word given to it, and the GL value
// that lookup must return.
struct WordCase {
    WordTable table;
    const char* word;
    uint32_t expected;
};

// Turns the word into an NHashedString once, then sends it to the single lookup function the table
// names, so every row runs the same conversion the effect loader would apply.
uint32_t LookUp(WordTable table, const char* word) {
    const NHashedString value(word);
    switch (table) {
    case WordTable::Comparison:
        return RenderStateComparison(value);
    case WordTable::Blend:
        return RenderStateBlendFactor(value);
    case WordTable::Fill:
        return RenderStateFillMode(value);
    case WordTable::Address:
        return SamplerAddressMode(value);
    case WordTable::Filter:
        return SamplerFilter(value);
    }
    // Reached only if table holds a value outside the five enumerators. No row does that, and
    // 0xFFFFFFFF matches no expected value, so such a row would fail rather than pass by accident.
    return 0xFFFFFFFF;
}

// Each row checks one word against one table. The mixed letter cases ("lessequal", "GREATER",
// "srcalpha", "point") show that lookup ignores case. Words a table does not map fall back to that
// table's default: GL_ALWAYS for comparisons ("Sometimes"), GL_ONE for blend factors (even
// "BlendFactor" or "SrcColor2"), GL_FILL for fill ("Dotted") and GL_REPEAT for addressing
// ("Tile"). "Anisotropic" also gives GL_LINEAR, while the filter word "None" gives 0 rather than a
// default.
TEST(RenderStateWords, MapToTheirGLValuesIgnoringCaseWithDefaults) {
    const WordCase cases[] = {
        {WordTable::Comparison, "Always", GL_ALWAYS},
        {WordTable::Comparison, "Never", GL_NEVER},
        {WordTable::Comparison, "Less", GL_LESS},
        {WordTable::Comparison, "lessequal", GL_LEQUAL},
        {WordTable::Comparison, "Equal", GL_EQUAL},
        {WordTable::Comparison, "GreaterEqual", GL_GEQUAL},
        {WordTable::Comparison, "GREATER", GL_GREATER},
        {WordTable::Comparison, "NotEqual", GL_NOTEQUAL},
        {WordTable::Comparison, "Sometimes", GL_ALWAYS},
        {WordTable::Blend, "Zero", GL_ZERO},
        {WordTable::Blend, "One", GL_ONE},
        {WordTable::Blend, "SrcColor", GL_SRC_COLOR},
        {WordTable::Blend, "InvSrcColor", GL_ONE_MINUS_SRC_COLOR},
        {WordTable::Blend, "srcalpha", GL_SRC_ALPHA},
        {WordTable::Blend, "InvSrcAlpha", GL_ONE_MINUS_SRC_ALPHA},
        {WordTable::Blend, "DestAlpha", GL_DST_ALPHA},
        {WordTable::Blend, "InvDestAlpha", GL_ONE_MINUS_DST_ALPHA},
        {WordTable::Blend, "DestColor", GL_DST_COLOR},
        {WordTable::Blend, "InvDestColor", GL_ONE_MINUS_DST_COLOR},
        {WordTable::Blend, "SrcAlphaSat", GL_SRC_ALPHA_SATURATE},
        {WordTable::Blend, "BothSrcAlpha", GL_ONE},
        {WordTable::Blend, "BothInvSrcAlpha", GL_ONE},
        {WordTable::Blend, "BlendFactor", GL_ONE},
        {WordTable::Blend, "InvBlendFactor", GL_ONE},
        {WordTable::Blend, "SrcColor2", GL_ONE},
        {WordTable::Blend, "InvSrcColor2", GL_ONE},
        {WordTable::Blend, "Bogus", GL_ONE},
        {WordTable::Fill, "Solid", GL_FILL},
        {WordTable::Fill, "Wireframe", GL_LINE},
        {WordTable::Fill, "point", GL_POINT},
        {WordTable::Fill, "Dotted", GL_FILL},
        {WordTable::Address, "Wrap", GL_REPEAT},
        {WordTable::Address, "Clamp", GL_CLAMP_TO_EDGE},
        {WordTable::Address, "Border", GL_CLAMP_TO_BORDER},
        {WordTable::Address, "Mirror", GL_MIRRORED_REPEAT},
        {WordTable::Address, "MirrorOnce", 0x8743},
        {WordTable::Address, "Tile", GL_REPEAT},
        {WordTable::Filter, "Linear", GL_LINEAR},
        {WordTable::Filter, "Point", GL_NEAREST},
        {WordTable::Filter, "None", 0},
        {WordTable::Filter, "Anisotropic", GL_LINEAR},
    };
    // The word goes into the failure message because nothing else in the row tells the cases apart
    // in the test output.
    for (const WordCase& testCase : cases)
        EXPECT_EQ(LookUp(testCase.table, testCase.word), testCase.expected) << testCase.word;

    // Booleans accept the word "True" in any letter case and nothing else: "1" and "Yes" read as
    // false, so a pass file must spell the word out.
    EXPECT_TRUE(RenderStateBool(NHashedString("True")));
    EXPECT_TRUE(RenderStateBool(NHashedString("TRUE")));
    EXPECT_FALSE(RenderStateBool(NHashedString("1")));
    EXPECT_FALSE(RenderStateBool(NHashedString("Yes")));

    // The alpha reference is a 0..255 value scaled to 0..1 by dividing by 255, so "128" gives
    // about 0.50196. It is clamped at 1 above ("400", and a twenty-digit number too large for a
    // 64-bit integer) and at 0 below ("-5"). A null string gives 0 rather than failing.
    EXPECT_FLOAT_EQ(RenderStateAlphaRef("128"), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(RenderStateAlphaRef("400"), 1.0f);
    EXPECT_FLOAT_EQ(RenderStateAlphaRef("-5"), 0.0f);
    EXPECT_FLOAT_EQ(RenderStateAlphaRef("99999999999999999999"), 1.0f);
    EXPECT_FLOAT_EQ(RenderStateAlphaRef(nullptr), 0.0f);
}

// The cull word names the winding that gets culled, so the GL front face is set to the other one:
// "CW" enables culling with GL_CCW as the front face, and "ccw" enables it with GL_CW. "None"
// disables culling and leaves GL_CCW. An unknown word such as "Both" is reported as not known
// instead of being mapped to a default.
TEST(RenderStateWords, CullModeNamesTheCulledWinding) {
    const NCullModeState none = RenderStateCullMode(NHashedString("None"));
    EXPECT_TRUE(none.known);
    EXPECT_FALSE(none.cullEnabled);
    EXPECT_EQ(none.frontFace, uint32_t(GL_CCW));
    const NCullModeState clockwise = RenderStateCullMode(NHashedString("CW"));
    EXPECT_TRUE(clockwise.cullEnabled);
    EXPECT_EQ(clockwise.frontFace, uint32_t(GL_CCW));
    const NCullModeState counterClockwise = RenderStateCullMode(NHashedString("ccw"));
    EXPECT_TRUE(counterClockwise.cullEnabled);
    EXPECT_EQ(counterClockwise.frontFace, uint32_t(GL_CW));
    EXPECT_FALSE(RenderStateCullMode(NHashedString("Both")).known);
}

// For a mipmapped texture the GL minifying filter combines both words: Point/Linear gives
// GL_NEAREST_MIPMAP_LINEAR, and MipFilter "None" keeps the plain filter. An unknown mip word, or
// "None" as the min filter, lands on GL_LINEAR_MIPMAP_LINEAR. Without mipmaps the mip word is
// ignored entirely, and "None" as the min filter gives 0.
TEST(RenderStateWords, MinFilterFollowsTheMipFilterOnlyForMipmappedTextures) {
    struct Case {
        const char* minFilter;
        const char* mipFilter;
        bool mipmapped;
        uint32_t expected;
    };
    const Case cases[] = {
        {"Linear", "None", true, GL_LINEAR},
        {"Point", "None", true, GL_NEAREST},
        {"Linear", "Linear", true, GL_LINEAR_MIPMAP_LINEAR},
        {"Linear", "Point", true, GL_LINEAR_MIPMAP_NEAREST},
        {"Point", "Linear", true, GL_NEAREST_MIPMAP_LINEAR},
        {"Point", "Point", true, GL_NEAREST_MIPMAP_NEAREST},
        {"None", "Point", true, GL_LINEAR_MIPMAP_LINEAR},
        {"Linear", "Bogus", true, GL_LINEAR_MIPMAP_LINEAR},
        {"Point", "Linear", false, GL_NEAREST},
        {"Linear", "Point", false, GL_LINEAR},
        {"None", "Linear", false, 0},
    };
    // The message carries both words and the flag, because the same pair appears once mipmapped
    // and once not, with different expected values.
    for (const Case& testCase : cases) {
        EXPECT_EQ(SamplerMinFilter(NHashedString(testCase.minFilter), NHashedString(testCase.mipFilter),
                                   testCase.mipmapped),
                  testCase.expected)
            << testCase.minFilter << "/" << testCase.mipFilter << " mipmapped " << testCase.mipmapped;
    }
}

// The parser skips the first two characters and reads eight hex digits in the order alpha, red,
// green, blue. It stores them as red, green, blue, alpha: "0x80FF0000" gives red 1, green 0, blue
// 0 and alpha 0x80 = 128/255 ≈ 0.502.
TEST(RenderStateWords, BorderColorReadsAlphaRedGreenBlueAfterTwoCharacters) {
    float colour[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_TRUE(ParseBorderColor("0x80FF0000", colour));
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_NEAR(colour[3], 0.502f, 0.001f);
    ASSERT_TRUE(ParseBorderColor("0xff00ff80", colour));
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_NEAR(colour[2], 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);

    // Too short to hold eight digits: refused, nothing written.
    float untouched[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    // "FF0000FF" has eight characters, but after the two skipped ones only six digits remain, so
    // it is refused like the shorter values. The check after the loop shows that no refused call
    // wrote into the array.
    for (const char* shortValue : {"", "0x", "0x80FF", "0x80FF000", "FF0000FF"})
        EXPECT_FALSE(ParseBorderColor(shortValue, untouched)) << shortValue;
    EXPECT_FALSE(ParseBorderColor(nullptr, untouched));
    EXPECT_EQ(untouched[0], 7.0f);
}

// Semantics are matched by their leading letters regardless of case. A trailing index is accepted
// on POSITION and COLOR. TEXCOORD needs exactly one digit from 0 to 7: no digit, "8" or "12" gives
// STREAM_USAGE_NONE, as do an unknown name ("UV0"), the empty string and null.
TEST(EffectSettings, AttributeSemanticsByLeadingLetters) {
    const std::pair<const char*, StreamUsage> cases[] = {
        {"POSITION", STREAM_USAGE_POSITION},
        {"position0", STREAM_USAGE_POSITION},
        {"NORMAL", STREAM_USAGE_NORMAL},
        {"COLOR0", STREAM_USAGE_COLOR},
        {"TANGENT", STREAM_USAGE_TANGENT},
        {"BINORMAL", STREAM_USAGE_BINORMAL},
        {"BLENDINDICES", STREAM_USAGE_BLENDINDICES},
        {"BlendWeight", STREAM_USAGE_BLENDWEIGHT},
        {"TEXCOORD0", STREAM_USAGE_TEXCOORD0},
        {"texcoord3", STREAM_USAGE_TEXCOORD3},
        {"TEXCOORD7", STREAM_USAGE_TEXCOORD7},
        // 8 and 9 would land on the blend semantics: not a texture coordinate.
        {"TEXCOORD8", STREAM_USAGE_NONE},
        {"TEXCOORD", STREAM_USAGE_NONE},
        {"TEXCOORD12", STREAM_USAGE_NONE},
        {"UV0", STREAM_USAGE_NONE},
        {"", STREAM_USAGE_NONE},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ParseStreamUsage(testCase.first), testCase.second) << testCase.first;
    EXPECT_EQ(ParseStreamUsage(nullptr), STREAM_USAGE_NONE);
}

// A Uniforms value is split at commas into type, count and level, and fewer than three fields is
// refused. Type and level words ignore case, and "instance" is accepted as the rendinst level. An
// unknown type word is still accepted as SHADER_PARAM_UNKNOWN. A non-numeric count reads as 0, and
// a fourth field is ignored.
TEST(EffectSettings, UniformLinesAreTypeCountAndLevelWithNothingTrimmed) {
    struct Case {
        const char* value;
        bool accepted;
        EShaderParamType type;
        int count;
        EShaderParamLevel level;
    };
    const Case cases[] = {
        {"matrix,1,renderable", true, SHADER_PARAM_MATRIX, 1, SHADER_PARAM_LEVEL_RENDERABLE},
        {"texture,1,material", true, SHADER_PARAM_TEXTURE, 1, SHADER_PARAM_LEVEL_MATERIAL},
        {"vector,4,matinst", true, SHADER_PARAM_VECTOR, 4, SHADER_PARAM_LEVEL_MATINST},
        {"float,2,rendinst", true, SHADER_PARAM_FLOAT, 2, SHADER_PARAM_LEVEL_RENDINST},
        {"bool,1,instance", true, SHADER_PARAM_BOOL, 1, SHADER_PARAM_LEVEL_RENDINST},
        {"INT,3,RendInst", true, SHADER_PARAM_INT, 3, SHADER_PARAM_LEVEL_RENDINST},
        // A blank after a comma still reads the count, but the level word
        // then matches nothing and lands in level 0.
        {"int, 1, rendinst", true, SHADER_PARAM_INT, 1, SHADER_PARAM_LEVEL_MATERIAL},
        {"colour,1,matinst", true, SHADER_PARAM_UNKNOWN, 1, SHADER_PARAM_LEVEL_MATINST},
        {"float,x,renderable,extra", true, SHADER_PARAM_FLOAT, 0, SHADER_PARAM_LEVEL_RENDERABLE},
        // Short values: refused.
        {"vector,1", false, SHADER_PARAM_UNKNOWN, 0, SHADER_PARAM_LEVEL_MATERIAL},
        {"matrix", false, SHADER_PARAM_UNKNOWN, 0, SHADER_PARAM_LEVEL_MATERIAL},
        {"", false, SHADER_PARAM_UNKNOWN, 0, SHADER_PARAM_LEVEL_MATERIAL},
    };
    for (const Case& testCase : cases) {
        NUniformEntry entry;
        const bool accepted = ParseUniformEntry(NString(testCase.value), entry);
        EXPECT_EQ(accepted, testCase.accepted) << testCase.value;
        // Fields are compared only when both the parser and the row accept the line. A
        // disagreement about acceptance was already reported above, and a refused entry's fields
        // mean nothing.
        if (!accepted || !testCase.accepted)
            continue;
        EXPECT_EQ(entry.type, testCase.type) << testCase.value;
        EXPECT_EQ(entry.count, testCase.count) << testCase.value;
        EXPECT_EQ(entry.level, testCase.level) << testCase.value;
    }
}

// The base name is the file name minus its last four characters, whatever they are. ".fxo", "ab"
// and null all give an empty base instead of failing. Pass files join base, technique, pass and
// stage suffix with underscores, so technique "HUD", pass "Main" and the vertex suffix end in
// "_HUD_Main_VS.glsl".
TEST(EffectFiles, NamesDropTheLastFourCharacters) {
    EXPECT_STREQ(GetEffectBaseName("__YOTL_Final_Pass.fxo").c_str(), "__YOTL_Final_Pass");
    EXPECT_STREQ((GetEffectBaseName("__YOTL_Final_Pass.fxo") + kEffectTechniqueListSuffix).c_str(),
                 "__YOTL_Final_Pass_GLSL.xml");
    EXPECT_STREQ(GetEffectPassFileName(GetEffectBaseName("__YOTL_Default_HUD.fxo"), NString("HUD"),
                                       NString("Main"), kEffectVertexShaderSuffix)
                     .c_str(),
                 "__YOTL_Default_HUD_HUD_Main_VS.glsl");
    EXPECT_STREQ(GetEffectBaseName(".fxo").c_str(), "");
    EXPECT_STREQ(GetEffectBaseName("ab").c_str(), "");
    EXPECT_STREQ(GetEffectBaseName(nullptr).c_str(), "");
}

// ---- Effects on a real context ------------------------------------------------------------

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary and truncating, so the file holds exactly these bytes, including the arbitrary bytes
    // of the malformed cases. Anything left from an earlier run is dropped.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// Reads a fixture file from the effect folder whole, so its text can be copied into effects the
// tests write themselves.
std::string ReadFixture(const char* name) {
    std::ifstream file(std::string(EffectFolder()) + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Collects the uniform names that the shader's parameter sets map at one level for the pass. It
// gives an empty set when the shader has no set wrapper for that pass. level indexes sets
// unchecked, so callers pass only 0 to 3.
std::set<std::string> LevelNames(NShader* shader, NGLObjectTechniquePass* pass, int level) {
    std::set<std::string> names;
    NShaderParamSetWrapper* wrapper = shader->GetParamSets(pass);
    if (wrapper == nullptr)
        return names;
    for (uint32_t i = 0; i < wrapper->sets[level].mappings.count; ++i)
        names.insert(wrapper->sets[level].mappings[i]->name.GetString());
    return names;
}

// The expected level names use this form of each literal: the text an NHashedString built without
// the second argument gives back. That is the form the LevelNames sets are compared against.
std::string Lowered(const char* name) {
    return NHashedString(name).GetString();
}

// A core that always answers yes to logging. The Short test installs it so that skipped-value log
// lines are printed to stdout, where they can be captured.
class LoggingCore : public NCore {
public:
    bool DoLogging() const override { return true; }
};

// Shared fixture for tests that load effects. Suite setup mounts the fixture effects and adds a
// temporary folder to the stream manager's search, so files a test writes are found by LoadShader
// like shipped ones. Teardown undoes this in reverse order, destroying the shader manager before
// the GL test base is torn down.
class EffectTest : public GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        MountEffects();
        writtenFolder = NGLTestContext::TemporaryFolder() + "/written_effects/";
        // The mkdir result is not checked. A folder left from an earlier run is reused, and
        // WriteFile truncates any file it rewrites.
        mkdir(writtenFolder.c_str(), 0700);
        NStreamMgr::GetInstance()->AddFolder(writtenFolder.c_str());
    }
    static void TearDownTestSuite() {
        NShaderMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemoveFolder(writtenFolder.c_str());
        UnmountEffects();
        GLTest::TearDownTestSuite();
    }
    // Clears what a test may leave behind in the renderer: its passes and groups, the current
    // technique pass pointer and the bound program. The next test then starts with none of them.
    void TearDown() override {
        NRenderer* r = NRenderer::GetInstance();
        r->DestroyAllRenderPasses();
        r->DestroyAllRenderGroups();
        r->currentTechniquePass = nullptr;
        glUseProgram(0);
    }

    // An effect of one technique "T" with one pass "P" built from the given
    // texts; a null text leaves that file out.
    static void WriteEffect(const std::string& base, const char* xml, const char* vertex, const char* pixel,
                            const char* state) {
        // File names follow the pass naming checked earlier: base_GLSL.xml for the technique list,
        // and base_T_P_ plus VS.glsl, PS.glsl or State.ini. A null leaves that file out, so the
        // load sees it as missing. A non-null empty text writes an empty file.
        if (xml != nullptr)
            WriteFile(writtenFolder + base + "_GLSL.xml", xml);
        if (vertex != nullptr)
            WriteFile(writtenFolder + base + "_T_P_VS.glsl", vertex);
        if (pixel != nullptr)
            WriteFile(writtenFolder + base + "_T_P_PS.glsl", pixel);
        if (state != nullptr)
            WriteFile(writtenFolder + base + "_T_P_State.ini", state);
    }

    // Inline static, so the path set in SetUpTestSuite is shared by the static WriteEffect and by
    // every test in the suite.
    static inline std::string writtenFolder;
};

// Loads the fixture effect while capturing stderr, then inspects the techniques, pass tables,
// uniform levels and samplers it produced. Finally it checks that release removes the shader,
// restores the GL object count and deletes the program.
TEST_F(EffectTest, TheFixtureEffectLoadsItsTechniquesTablesAndParameterLevels) {
    const int objectsBefore = NGLObjMgr::GetObjectCount();
    testing::internal::CaptureStderr();
    NShader* shader = renderer()->LoadShader(kEffectName, NHashedString("Fixture Effect"));
    const std::string boxes = testing::internal::GetCapturedStderr();
    ASSERT_NE(shader, nullptr);
    // While headless, message-box text goes to stderr, so any "GLSL" there means a compile or link
    // error in the fixture.
    EXPECT_EQ(boxes.find("GLSL"), std::string::npos) << boxes;

    // Only the named technique with its one pass; the nameless technique, the
    // other elements and the pass's child element are skipped.
    ASSERT_NE(shader->effect, nullptr);
    ASSERT_EQ(shader->effect->techniques.count, 1u);
    NGLObjectTechnique* technique = shader->effect->techniques[0];
    EXPECT_STREQ(technique->name.c_str(), "Solid");
    ASSERT_EQ(technique->passes.count, 1u);
    NGLObjectTechniquePass* pass = technique->passes[0];
    EXPECT_STREQ(pass->name.c_str(), "Main");
    GLint linked = GL_FALSE;
    glGetProgramiv(pass->program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // A pass's id is the GL name of its linked program.
    EXPECT_EQ(pass->id, pass->program);

    EXPECT_EQ(shader->techniques.count, 1u);
    // Technique lookups ignore case ("SOLID" on the shader, "sOlId" through the renderer), unlike
    // the parameter-handle lookups further down.
    NTechnique* found = shader->FindTechnique(NHashedString("SOLID"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->glTechnique, technique);
    EXPECT_EQ(found->shader, shader);
    EXPECT_EQ(renderer()->FindEffectTechnique(shader, "sOlId"), technique);
    EXPECT_EQ(renderer()->FindEffectTechnique(shader, "Nameless"), nullptr);

    // Attributes keep the exact name; render states and sampler states.
    ASSERT_TRUE(pass->attributes.exists(STREAM_USAGE_POSITION));
    // Attributes are keyed by stream usage. The value keeps the name exactly as written, since it
    // is the name later passed to glGetAttribLocation.
    EXPECT_EQ(pass->attributes[STREAM_USAGE_POSITION], NHashedString("inPos", true));
    EXPECT_EQ(pass->renderStates.count, 5u);
    EXPECT_EQ(pass->renderStates[NHashedString("CullMode", true)], NHashedString("none"));
    EXPECT_EQ(pass->renderStates[NHashedString("ZEnable", true)], NHashedString("False"));
    ASSERT_EQ(pass->samplerStates.count, 1u);
    ASSERT_TRUE(pass->samplerStates.exists(NHashedString("texA", true)));
    const NUtilMap<NHashedString, NHashedString>& sampler = pass->samplerStates[NHashedString("texA", true)];
    EXPECT_EQ(sampler.count, 6u);
    EXPECT_EQ(sampler[NHashedString("AddressV", true)], NHashedString("Mirror"));
    // The registry of known render-state names and the words each accepts. Here it must list
    // StencilEnable with the word "False".
    ASSERT_TRUE(RenderStateRegistry.exists(NHashedString("StencilEnable", true)));
    EXPECT_TRUE(RenderStateRegistry[NHashedString("StencilEnable", true)].exists(NHashedString("False")));

    // Uniform lines land at their levels; names the program does not use
    // (declared but unread, or absent) make no mapping.
    EXPECT_EQ(LevelNames(shader, pass, 0), (std::set<std::string>{Lowered("tint"), Lowered("texA")}));
    EXPECT_EQ(LevelNames(shader, pass, 1), (std::set<std::string>{Lowered("useTextures")}));
    EXPECT_EQ(LevelNames(shader, pass, 2), (std::set<std::string>{Lowered("wvpMat")}));
    EXPECT_EQ(LevelNames(shader, pass, 3), (std::set<std::string>{Lowered("shift"), Lowered("texB")}));
    EXPECT_EQ(renderer()->FindShaderParamHandle(pass, "unusedTex"), nullptr);
    EXPECT_EQ(renderer()->FindShaderParamHandle(pass, "notInShader"), nullptr);
    // Handles are found by the exact uniform name only.
    EXPECT_EQ(renderer()->FindShaderParamHandle(pass, "WVPMAT"), nullptr);
    NGLObjectShaderParamHandle* wvp = renderer()->FindShaderParamHandle(pass, "wvpMat");
    ASSERT_NE(wvp, nullptr);
    EXPECT_EQ(wvp->glType, uint32_t(GL_FLOAT_MAT4));
    EXPECT_EQ(wvp->location, glGetUniformLocation(pass->program, "wvpMat"));
    EXPECT_EQ(wvp->sampler, nullptr);

    // The two active texture uniforms take units 0 and 1; the unused one
    // takes none.
    NGLObjectShaderParamHandle* texA = renderer()->FindShaderParamHandle(pass, "texA");
    NGLObjectShaderParamHandle* texB = renderer()->FindShaderParamHandle(pass, "texB");
    ASSERT_NE(texA, nullptr);
    ASSERT_NE(texB, nullptr);
    ASSERT_NE(texA->sampler, nullptr);
    ASSERT_NE(texB->sampler, nullptr);
    // Units are compared as a set, so the test does not depend on which of the two active textures
    // is given unit 0.
    EXPECT_EQ(std::set<int>({texA->sampler->textureUnit, texB->sampler->textureUnit}), std::set<int>({0, 1}));
    EXPECT_EQ(texA->sampler->name, NHashedString("texA", true));

    // The program name is saved first, because the pass that holds it is freed by the release.
    const GLuint program = pass->program;
    renderer()->ReleaseShader(NHashedString("Fixture Effect"));
    EXPECT_FALSE(NShaderMgr::GetInstance()->Exists(NHashedString("Fixture Effect")));
    // The GL object count back at its value before the load shows that release freed every object
    // the load created.
    EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore);
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
}

// Shaders are shared by key. A second load under the same key returns the first shader and raises
// its count to 2, even with another file name. Each release lowers the count, and the shader is
// removed at zero. A further release of the gone key does nothing. A null file name returns null
// and registers nothing.
TEST_F(EffectTest, ShadersAreSharedByKeyAndCounted) {
    NShaderMgr* shaders = NShaderMgr::GetInstance();
    const NHashedString key("Shared Key");
    NShader* first = renderer()->LoadShader(kEffectName, key);
    // The key, not the file name, identifies the shader.
    NShader* second = renderer()->LoadShader("SomethingElse.fxo", key);
    EXPECT_EQ(first, second);
    EXPECT_EQ(shaders->GetRefCount(key), 2);
    EXPECT_EQ(shaders->FindShader(key), first);
    renderer()->ReleaseShader(key);
    EXPECT_EQ(shaders->GetRefCount(key), 1);
    renderer()->ReleaseShader(key);
    EXPECT_FALSE(shaders->Exists(key));
    renderer()->ReleaseShader(key);  // an unknown key does nothing

    EXPECT_EQ(renderer()->LoadShader(nullptr, NHashedString("No Name")), nullptr);
    EXPECT_FALSE(shaders->Exists(NHashedString("No Name")));

    // A missing technique list is silent: a shader without techniques.
    testing::internal::CaptureStderr();
    // A missing technique list writes nothing to stderr and still yields a registered shader, with
    // no effect and no techniques. Asking it for a technique then returns null and leaves the
    // material's default technique unset.
    NShader* missing = renderer()->LoadShader("NotThere.fxo", NHashedString("Missing Effect"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->effect, nullptr);
    EXPECT_EQ(missing->techniques.count, 0u);
    NMaterial material;
    EXPECT_EQ(material.SetTechnique(missing, NHashedString("Solid")), nullptr);
    EXPECT_EQ(material.defaultTechnique, nullptr);
    renderer()->ReleaseShader(NHashedString("Missing Effect"));
}

// One technique has a vertex shader that does not compile, and the other has no stage files at
// all. Both techniques are kept, and each failure is reported through a message box naming file,
// technique and pass, while loading goes on.
TEST_F(EffectTest, CompileAndLinkErrorsGoToTheLogWhileHeadlessAndLoadingGoesOn) {
    const std::string validPixel = ReadFixture("TestQuad_Solid_Main_PS.glsl");
    WriteFile(writtenFolder + "Broken_GLSL.xml",
              "<technique name=\"BadVS\"><pass name=\"P\"/></technique>"
              "<technique name=\"NoFiles\"><pass name=\"P\"/></technique>");
    // "oops" is never declared, so only this vertex stage fails. The pixel stage is the working
    // fixture text, so no pixel error is expected for BadVS.
    WriteFile(writtenFolder + "Broken_BadVS_P_VS.glsl", "#version 120\nvoid main() { gl_Position = oops; }\n");
    WriteFile(writtenFolder + "Broken_BadVS_P_PS.glsl", validPixel);

    testing::internal::CaptureStderr();
    NShader* shader = renderer()->LoadShader("Broken.fxo", NHashedString("Broken Effect"));
    const std::string boxes = testing::internal::GetCapturedStderr();
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->effect, nullptr);
    EXPECT_EQ(shader->effect->techniques.count, 2u);
    EXPECT_EQ(shader->techniques.count, 2u);

    EXPECT_NE(boxes.find("\"GLSL Shader Compile Error\": Error in vertex shader compilation.\n\nSource file: "
                         "Broken_BadVS_P_VS.glsl\nTechnique: BadVS\nPass: P\n\n"),
              std::string::npos)
        << boxes;
    // Missing stage files read as empty text: both stages fail, then the link.
    EXPECT_NE(boxes.find("Error in pixel shader compilation.\n\nSource file: Broken_NoFiles_P_PS.glsl\nTechnique: "
                         "NoFiles\nPass: P"),
              std::string::npos)
        << boxes;
    // The link message names both stage files of the pass that failed to link, joined by " / ".
    EXPECT_NE(boxes.find("\"GLSL Program Link Error\": Error in shader linking.\n\nSource files: "
                         "Broken_NoFiles_P_VS.glsl / Broken_NoFiles_P_PS.glsl\nTechnique: NoFiles\nPass: P"),
              std::string::npos)
        << boxes;
    // A program that did not link reports no uniforms: no handles.
    EXPECT_EQ(shader->effect->techniques[1]->passes[0]->paramHandles.count, 0u);
    renderer()->ReleaseShader(NHashedString("Broken Effect"));
}

// Each case writes a technique list and a state file with no shader stages, then loads it. The
// load must always give a shader with an effect. The technique count is checked unless it is -1.
// Every technique and pass that was made must be named and have parameter sets, whatever the input
// was.
TEST_F(EffectTest, MalformedTechniqueListsAndSettingsFailCleanly) {
    struct Case {
        const char* name;
        std::string xml;
        std::string state;
        int techniques;  // -1: whatever the forgiving reader makes of it
        const char* firstTechnique;
    };
    std::string garbage;
    // 2048 bytes from an odd multiplier modulo 256, so every byte value from 0 to 255, zero
    // included, appears eight times.
    for (int i = 0; i < 2048; ++i)
        garbage.push_back(char((i * 7919 + 13) % 256));
    std::string deep;
    // A thousand technique elements opened inside each other and never closed, to exercise deep
    // nesting.
    for (int i = 0; i < 1000; ++i)
        deep += "<technique name=\"T\">";
    // A 20000-character key, a 5000-character section header that is never closed, and a last key
    // with neither '=' nor a newline.
    std::string longLine = "[Uniforms]\n" + std::string(20000, 'x') + "=vector,1,material\n[" +
                           std::string(5000, 'y') + "\nAddressU";
    // In LastNameCounts the element and attribute names are matched without regard to case, and of
    // two name attributes the later one, "T", wins. The declaration and the comment are skipped,
    // and only the named pass of three is kept. BadSettings feeds empty keys, values and section
    // names, followed by garbage, and still yields one technique.
    const Case cases[] = {
        {"Empty", "", "", 0, nullptr},
        {"Garbage", garbage, garbage, -1, nullptr},
        {"Unclosed", "<technique name=\"T\"><pass name=\"P\"", "", -1, nullptr},
        {"OpenQuote", "<technique name=\"T><pass name=\"P\"/></technique>", "", -1, nullptr},
        {"NoName", "<technique><pass name=\"P\"/></technique>", "", 0, nullptr},
        {"EmptyName", "<technique name=\"\"><pass name=\"P\"/></technique>", "", 0, nullptr},
        {"LastNameCounts", "<?xml version=\"1.0\"?><!-- two names --><TECHNIQUE name=\"First\" NAME=\"T\">"
                           "<pass name=\"P\"/><pass/><pass name=\"\"/></TECHNIQUE>",
         "", 1, "T"},
        {"Deep", deep, "", -1, nullptr},
        {"BadSettings", "<technique name=\"T\"><pass name=\"P\"/></technique>",
         "[RenderStates\nSrcBlend\n=\n[Uniforms]\n=,,\nx=,\n[Attributes]\nin=\n[]\n=0x\n" + garbage, 1, "T"},
        {"LongLines", "<technique name=\"T\"><pass name=\"P\"/></technique>", longLine, 1, "T"},
    };

    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string base = std::string("Malformed") + testCase.name;
        // An empty std::string still gives a non-null c_str, so empty technique lists and state
        // files are written. The null stage arguments leave the shader files out.
        WriteEffect(base, testCase.xml.c_str(), nullptr, nullptr, testCase.state.c_str());
        const NHashedString key(base.c_str());
        testing::internal::CaptureStderr();
        NShader* shader = renderer()->LoadShader((base + ".fxo").c_str(), key);
        // The captured text is discarded: the missing stages make every pass report compile
        // errors, which would otherwise flood the test output.
        testing::internal::GetCapturedStderr();
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->effect, nullptr);
        const NGLObjectShader* effect = shader->effect;
        if (testCase.techniques >= 0) {
            EXPECT_EQ(int(effect->techniques.count), testCase.techniques);
        }
        if (testCase.firstTechnique != nullptr && effect->techniques.count > 0) {
            EXPECT_STREQ(effect->techniques[0]->name.c_str(), testCase.firstTechnique);
            // Nameless passes are skipped.
            EXPECT_EQ(effect->techniques[0]->passes.count, 1u);
        }
        // Whatever was made is named and complete.
        for (uint32_t i = 0; i < effect->techniques.count; ++i) {
            EXPECT_FALSE(effect->techniques[i]->name.IsEmpty());
            for (uint32_t j = 0; j < effect->techniques[i]->passes.count; ++j) {
                const NGLObjectTechniquePass* pass = effect->techniques[i]->passes[j];
                EXPECT_FALSE(pass->name.IsEmpty());
                EXPECT_NE(shader->GetParamSets(pass), nullptr);
            }
        }
        renderer()->ReleaseShader(key);
    }
}

// Uniforms values with fewer than three fields, and a BorderColor too short for eight digits, are
// dropped with a log line while the rest of the pass loads. wvpMat still lands at level 2, texA
// keeps AddressU without BorderColor, and texB's full-length colour is kept.
TEST_F(EffectTest, ShortBorderColorAndUniformsValuesAreSkippedWithALogLine) {
    WriteEffect("Short", "<technique name=\"T\"><pass name=\"P\"/></technique>",
                ReadFixture("TestQuad_Solid_Main_VS.glsl").c_str(), ReadFixture("TestQuad_Solid_Main_PS.glsl").c_str(),
                "[Uniforms]\ntint=vector,1\nshift=\nwvpMat=matrix,1,renderable\n"
                "[texA]\nBorderColor=0x80FF\nAddressU=Clamp\n[texB]\nBorderColor=0x80FF0000\n");
    LoggingCore core;
    // The core instance is global. The saved one is put back straight after the load, before any
    // ASSERT can return early and leave the local core installed after it is destroyed.
    NCore* savedCore = NCore::PeekInstance();
    NCore::SetInstance(&core);
    testing::internal::CaptureStdout();
    NShader* shader = renderer()->LoadShader("Short.fxo", NHashedString("Short Effect"));
    const std::string log = testing::internal::GetCapturedStdout();
    NCore::SetInstance(savedCore);

    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->effect, nullptr);
    ASSERT_EQ(shader->effect->techniques.count, 1u);
    NGLObjectTechniquePass* pass = shader->effect->techniques[0]->passes[0];
    EXPECT_NE(log.find("Uniforms value \"vector,1\" of tint"), std::string::npos) << log;
    EXPECT_NE(log.find("Uniforms value \"\" of shift"), std::string::npos) << log;
    EXPECT_NE(log.find("BorderColor \"0x80FF\" of sampler texA"), std::string::npos) << log;
    // Level 0 is empty because tint's line was refused and texA has no Uniforms line here. Level 3
    // is empty for the same reasons with shift and texB.
    EXPECT_EQ(LevelNames(shader, pass, 0), std::set<std::string>());
    EXPECT_EQ(LevelNames(shader, pass, 2), (std::set<std::string>{Lowered("wvpMat")}));
    EXPECT_EQ(LevelNames(shader, pass, 3), std::set<std::string>());

    const NHashedString borderColor("BorderColor", true);
    const NUtilMap<NHashedString, NHashedString>& texA = pass->samplerStates[NHashedString("texA", true)];
    EXPECT_FALSE(texA.exists(borderColor));
    EXPECT_TRUE(texA.exists(NHashedString("AddressU", true)));
    EXPECT_TRUE(pass->samplerStates[NHashedString("texB", true)].exists(borderColor));
    renderer()->ReleaseShader(NHashedString("Short Effect"));
}

// Render states applied through a pass read from "_State.ini" text.
class RenderStateApplyTest : public GLTest {
protected:
    // Builds a throwaway pass whose settings are parsed from "[RenderStates]" plus the given text,
    // reads its render states and applies them as the current pass. The pointer is cleared
    // afterwards because the pass is local and would otherwise dangle.
    void Apply(const char* stateText) {
        NGLObjectTechniquePass pass(0);
        const std::string text = std::string("[RenderStates]\n") + stateText;
        BuildINIFile(pass.settings, text.c_str(), int(text.size()), true, true);
        pass.ReadRenderStates();
        renderer()->currentTechniquePass = &pass;
        renderer()->ApplyRenderStates();
        renderer()->currentTechniquePass = nullptr;
    }
    // Starts from -1, so a query GL did not fill shows up as a mismatch instead of passing as 0.
    static GLint Get(GLenum query) {
        GLint value = -1;
        glGetIntegerv(query, &value);
        return value;
    }
};

// Each case applies its "before" text and then its states, so the checks show which states a pass
// changes and which it leaves from the pass before. Cases run in order on one context, so state
// not named by either text also carries over from the previous case.
TEST_F(RenderStateApplyTest, EachPassSetsWhatItNamesAndKeepsTheRest) {
    struct Check {
        GLenum query;
        GLint expected;
    };
    struct Case {
        const char* name;
        const char* before;
        const char* states;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {"blend on", "", "AlphaBlendEnable=True\nSrcBlend=SrcAlpha\nDestBlend=InvSrcAlpha",
         {{GL_BLEND, GL_TRUE}, {GL_BLEND_SRC_RGB, GL_SRC_ALPHA}, {GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA}}},
        // "Zero" is a blend factor like any other: it replaces the previous pass's.
        {"zero source", "SrcBlend=One\nDestBlend=One", "SrcBlend=Zero\nDestBlend=SrcColor",
         {{GL_BLEND_SRC_RGB, GL_ZERO}, {GL_BLEND_DST_RGB, GL_SRC_COLOR}}},
        {"zero destination", "SrcBlend=DestColor\nDestBlend=One", "SrcBlend=One\nDestBlend=Zero",
         {{GL_BLEND_SRC_RGB, GL_ONE}, {GL_BLEND_DST_RGB, GL_ZERO}}},
        {"one factor only", "SrcBlend=One\nDestBlend=One", "SrcBlend=SrcAlpha\nAlphaBlendEnable=False",
         {{GL_BLEND, GL_FALSE}, {GL_BLEND_SRC_RGB, GL_ONE}, {GL_BLEND_DST_RGB, GL_ONE}}},
        {"alpha test", "", "AlphaTestEnable=TRUE\nAlphaFunc=Greater\nAlphaRef=128",
         {{GL_ALPHA_TEST, GL_TRUE}, {GL_ALPHA_TEST_FUNC, GL_GREATER}}},
        {"ref without func", "AlphaFunc=Less\nAlphaRef=10", "AlphaRef=200\nAlphaTestEnable=False",
         {{GL_ALPHA_TEST, GL_FALSE}, {GL_ALPHA_TEST_FUNC, GL_LESS}}},
        {"depth", "ZEnable=False\nZWriteEnable=True", "ZEnable=true\nZWriteEnable=False\nZFunc=LessEqual",
         {{GL_DEPTH_TEST, GL_TRUE}, {GL_DEPTH_WRITEMASK, GL_FALSE}, {GL_DEPTH_FUNC, GL_LEQUAL}}},
        {"wireframe", "", "FillMode=Wireframe", {{GL_POLYGON_MODE, GL_LINE}}},
        {"unknown fill", "FillMode=Point", "FillMode=Dotted", {{GL_POLYGON_MODE, GL_FILL}}},
        {"cull CW", "CullMode=None", "CullMode=CW", {{GL_CULL_FACE, GL_TRUE}, {GL_FRONT_FACE, GL_CCW}}},
        {"cull CCW", "CullMode=None", "CullMode=CCW", {{GL_CULL_FACE, GL_TRUE}, {GL_FRONT_FACE, GL_CW}}},
        {"cull none", "CullMode=CCW", "CullMode=None", {{GL_CULL_FACE, GL_FALSE}, {GL_FRONT_FACE, GL_CCW}}},
        {"unknown cull", "CullMode=CCW", "CullMode=Sideways\nStencilEnable=True\nMadeUp=1",
         {{GL_CULL_FACE, GL_TRUE}, {GL_FRONT_FACE, GL_CW}}},
        // Names are matched with their letter case.
        {"state name case", "ZEnable=True", "zenable=False", {{GL_DEPTH_TEST, GL_TRUE}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Apply(testCase.before);
        Apply(testCase.states);
        for (const Check& check : testCase.checks) {
            // GL_POLYGON_MODE returns two values, so a two-element buffer is read, and only the
            // first value is compared.
            if (check.query == GL_POLYGON_MODE) {
                GLint modes[2] = {-1, -1};
                glGetIntegerv(GL_POLYGON_MODE, modes);
                EXPECT_EQ(modes[0], check.expected);
            } else {
                EXPECT_EQ(Get(check.query), check.expected) << std::hex << check.query;
            }
        }
    }
    // The alpha reference is read back as a float, since it is stored scaled: "128" must come back
    // as 128/255.
    GLfloat reference = -1.0f;
    Apply("AlphaFunc=Always\nAlphaRef=128");
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_NEAR(reference, 128.0f / 255.0f, 1e-3f);
    // The whole run must leave no GL error, including the unknown words "Dotted", "Sideways",
    // "MadeUp" and "zenable", which apply nothing.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    // Back to the state the other tests expect.
    Apply("AlphaBlendEnable=False\nAlphaTestEnable=False\nZEnable=False\nZWriteEnable=True\nFillMode=Solid\n"
          "CullMode=None");
}

// A 4x4 created texture is bound to unit 0, and a local pass with three sampler blocks is made
// current. Each ApplySamplerStates call then writes to the bound texture, which is read back with
// glGetTexParameter.
TEST_F(RenderStateApplyTest, SamplerStatesGoToTheBoundTexture) {
    const NHashedString key("Sampler Test Texture");
    NTexture* texture = renderer()->CreateTexture(4, 4, TEXTURE_FORMAT_RGBA, key, false, false, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->glTexture, nullptr);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->glTexture->id);

    NGLObjectTechniquePass pass(0);
    const char* text =
        "[texA]\nAddressU=Clamp\nAddressV=Mirror\nMagFilter=Point\nMinFilter=Point\nMipFilter=Linear\n"
        "BorderColor=0x80FF0000\n"
        "[texB]\nMinFilter=Point\nAddressU=Border\n"
        "[texC]\nMinFilter=Linear\nMipFilter=None\nMagFilter=None\n";
    BuildINIFile(pass.settings, text, int(strlen(text)), true, true);
    pass.ReadSamplerStates();
    renderer()->currentTechniquePass = &pass;

    auto parameter = [](GLenum name) {
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    };
    // Created textures count as one level: the plain MinFilter value.
    renderer()->ApplySamplerStates(NHashedString("texA", true), texture);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    GLfloat border[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_FLOAT_EQ(border[0], 1.0f);
    EXPECT_FLOAT_EQ(border[1], 0.0f);
    EXPECT_NEAR(border[3], 0.502f, 0.001f);

    // Without MipFilter the min filter is not touched.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // texB names MinFilter but no MipFilter, so the GL_LINEAR set just before stays, while its
    // AddressU=Border still applies.
    renderer()->ApplySamplerStates(NHashedString("texB", true), texture);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);

    // A texture with a mip chain takes the mipmap filter; "None" as the
    // magnification filter is refused by GL and the filter stays.
    texture->levelCount = 3;
    // With three levels, texA's Point/Linear now becomes GL_NEAREST_MIPMAP_LINEAR.
    renderer()->ApplySamplerStates(NHashedString("texA", true), texture);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    // texC's MipFilter "None" gives plain GL_LINEAR. Its MagFilter "None" maps to 0, which GL
    // refuses, so the GL_NEAREST from texA stays. The error that raises is taken so later checks
    // start clear.
    renderer()->ApplySamplerStates(NHashedString("texC", true), texture);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    NGLTestContext::TakeGLError();

    // A sampler the pass has no block for changes nothing.
    renderer()->ApplySamplerStates(NHashedString("texZ", true), texture);
    // texZ has no block, so the GL_LINEAR left by texC is unchanged.
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    renderer()->currentTechniquePass = nullptr;
    glBindTexture(GL_TEXTURE_2D, 0);
    // The mip count forced to 3 above is set back to -1 before the texture is released.
    texture->levelCount = -1;
    renderer()->ReleaseTexture(key);
}

// ---- Drawing with the fixture effect -------------------------------------------------------

TEST_F(EffectTest, AQuadDrawsWithVectorAndMatrixUniformsFromTheInformantChain) {
    // A pass clears to red and draws one group. A green tint material is put on a quad template
    // placed in the top-right quarter, and two instances each move a copy by their shift uniform.
    // The pixels read back show which uniforms took effect.
    NRenderer* r = renderer();
    const NHashedString passId("Effect Quad Pass");
    const NHashedString groupId("Effect Quad Group");
    NRenderPass* pass = r->CreateRenderPass(passId);
    pass->clearColor = true;
    pass->clearColorValue = NColor32(255, 0, 0, 255);
    r->CreateRenderGroup(groupId);
    r->AddGroupToPass(groupId, passId);

    // Row-major, untransposed: scale by a half, then move by (0.5, 0.5). The
    // template's quad covers the top-right quarter of the window.
    TintMaterial material(NVec4(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_NE(material.defaultTechnique, nullptr);
    // For a quad from -1 to 1, scaling by 0.5 gives -0.5..0.5, and adding 0.5 gives 0..1 on both
    // axes: the top-right quarter.
    QuadMesh mesh(MatrixScaleUniform(0.5f) * MatrixTranslation(NVec3(0.5f, 0.5f, 0.0f)));
    mesh.material = &material;
    // Two instances shift it down and left; the second leaves its shift to
    // its owner.
    ShiftInstance down(NVec4(0.0f, -1.0f, 0.0f, 0.0f));
    // left's own shift of (5, 5) would put it off screen. The green pixel at top left shows the
    // owner's (-1, 0) was used instead, moving 0..1 to -1..0 on x. down's (0, -1) gives the
    // bottom-right copy.
    ShiftInstance left(NVec4(5.0f, 5.0f, 0.0f, 0.0f));
    ShiftOwner owner;
    owner.shift = NVec4(-1.0f, 0.0f, 0.0f, 0.0f);
    left.SetParentInformant(&owner);
    down.SetTemplate(&mesh);
    left.SetTemplate(&mesh);
    r->AddToRenderGroup(&down, groupId);
    r->AddToRenderGroup(&left, groupId);

    r->RenderStage(NHashedString());
    const int width = NGLTestContext::kDefaultWidth;
    const int height = NGLTestContext::kDefaultHeight;
    // Heights count from the bottom, so height / 4 is the lower half and height * 3 / 4 the upper.
    EXPECT_EQ(BackBufferPixel(width * 3 / 4, height / 4), kGreen);     // bottom right: down
    EXPECT_EQ(BackBufferPixel(width / 4, height * 3 / 4), kGreen);     // top left: left
    EXPECT_EQ(BackBufferPixel(width * 3 / 4, height * 3 / 4), kRed);   // the template's own place
    EXPECT_EQ(BackBufferPixel(width / 4, height / 4), kRed);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    // Shared material and mesh templates: levels 0 and 2 once, 1 and 3 for each.
    EXPECT_EQ(material.log.Count("tint"), 1);
    EXPECT_EQ(material.log.Count("texA"), 1);
    EXPECT_EQ(material.log.Count("useTextures"), 2);
    EXPECT_EQ(mesh.log.Count("wvpMat"), 1);
    EXPECT_EQ(down.log.Count("shift"), 1);
    EXPECT_EQ(left.log.Count("shift"), 1);
    EXPECT_EQ(down.log.Count("texB"), 1);
    for (const NHashedString& asked : material.passes)
        EXPECT_EQ(asked, passId);
    // Both of left's questions reach its parent informant, so the owner sees left as the first
    // requester.
    ASSERT_EQ(owner.requesters.size(), 2u);  // "shift" and the unanswered "texB"
    EXPECT_EQ(owner.requesters[0], &left);
    // Instances of one template come together, lower address first.
    ASSERT_EQ(mesh.drawnWith.size(), 2u);
    // Addresses are compared as integers to check the draw order of the two instances.
    EXPECT_LT(reinterpret_cast<uintptr_t>(mesh.drawnWith[0]), reinterpret_cast<uintptr_t>(mesh.drawnWith[1]));

    // The uniforms hold what the informants gave.
    NGLObjectTechniquePass* techniquePass = material.defaultTechnique->glTechnique->passes[0];
    GLfloat tint[4] = {};
    glGetUniformfv(techniquePass->program, glGetUniformLocation(techniquePass->program, "tint"), tint);
    EXPECT_FLOAT_EQ(tint[1], 1.0f);
    GLfloat wvp[16] = {};
    glGetUniformfv(techniquePass->program, glGetUniformLocation(techniquePass->program, "wvpMat"), wvp);
    EXPECT_FLOAT_EQ(wvp[0], 0.5f);
    EXPECT_FLOAT_EQ(wvp[12], 0.5f);
    EXPECT_FLOAT_EQ(wvp[13], 0.5f);

    // An invisible template hides every instance.
    mesh.visible = false;
    r->RenderStage(NHashedString());
    EXPECT_EQ(BackBufferPixel(width * 3 / 4, height / 4), kRed);
    EXPECT_EQ(BackBufferPixel(width / 4, height * 3 / 4), kRed);
}

}  // namespace
