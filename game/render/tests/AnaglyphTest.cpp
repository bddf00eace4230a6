// The anaglyph's rules without a window: the eye masks, the eye clear
// colours, the clear-pass set-ups chosen by the two callbacks with the
// text-flush flag, and the six answers of every kind of informant.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/render/Anaglyph.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameFonts.h"
#include "game/render/NPCMaterial.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using materialtest::Ask;
using rendertest::ExpectVector;

// Taken from the cases: eye 1 has red at 1, a positive red tint goes into green and a negative one
// into blue, and the blue tint has no effect. Eye 0 has blue at 1, the blue tint's size goes into
// red when positive and into green when negative, and the red tint has no effect.
TEST(AnaglyphRulesTest, TheEyeMasksFollowTheTints)
{
    struct Case {
        int eye;
        float redTint;
        float blueTint;
        NVec4 mask;
    };
    const Case cases[] = {
        {1, 0.25f, 0.0f, NVec4(1.0f, 0.25f, 0.0f, 1.0f)},
        {1, -0.25f, 0.0f, NVec4(1.0f, 0.0f, 0.25f, 1.0f)},
        {1, 0.0f, 0.7f, NVec4(1.0f, 0.0f, 0.0f, 1.0f)},
        {0, 0.3f, -0.5f, NVec4(0.0f, 0.5f, 1.0f, 1.0f)},
        {0, 0.0f, 0.5f, NVec4(0.5f, 0.0f, 1.0f, 1.0f)},
    };
    for (const Case& entry : cases) {
        // Labels any failure with the case's eye and tints.
        SCOPED_TRACE(testing::Message() << "eye " << entry.eye << " red " << entry.redTint << " blue "
                                        << entry.blueTint);
        const NVec4 mask = ComputeEyeColorMask(entry.eye, entry.redTint, entry.blueTint);
        ExpectVector(mask, entry.mask.x, entry.mask.y, entry.mask.z, entry.mask.w);
    }
}

TEST(AnaglyphRulesTest, TheEyeClearColourScalesTheRoomColour)
{
    const NVec4 ones(1.0f, 1.0f, 1.0f, 1.0f);
    const NVec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        NColor32 room;
        float desat;
        NVec4 gamma;
        NVec4 mask;
        float dimming;
        NColor32 expected;
    };
    // "dimmed out" shows that dimming 1 clears every channel, alpha included, whatever the room
    // colour.
    const Case cases[] = {
        // Opaque black: L is 0, so R, G, B stay 0 and alpha is 255 d mA k.
        {"black", NColor32(0, 0, 0, 255), 0.5f, ones, NVec4(1.0f, 0.0f, 0.0f, 0.5f), 0.25f,
         NColor32(0, 0, 0, uint8_t(255.0f * 0.5f * 0.5f * 0.75f))},
        // The factor is the channel's own float value, so a byte b becomes
        // trunc(b x b / 255): 40 -> 6, 80 -> 25, 120 -> 56, 200 -> 156.
        {"neutral", NColor32(40, 80, 120, 255), 1.0f, ones, ones, 0.0f, NColor32(6, 25, 56, 255)},
        {"red mask", NColor32(200, 100, 50, 255), 1.0f, ones, red, 0.0f, NColor32(156, 0, 0, 255)},
        {"dimmed out", NColor32(200, 100, 50, 255), 1.0f, ones, ones, 1.0f, NColor32(0, 0, 0, 0)},
        // A hand-edited negative brightness and desaturation: the power of a
        // negative base is NaN, which counts as 0.
        {"NaN factor", NColor32(255, 0, 0, 255), -4.0f, NVec4(0.5f, 0.5f, 0.5f, 1.0f), ones, 0.0f,
         NColor32(0, 0, 0, 0)},
        {"NaN desaturation", NColor32(10, 20, 30, 255), nan, ones, ones, 0.0f, NColor32(0, 0, 0, 0)},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const NColor32 colour = ComputeEyeClearColour(entry.room, entry.desat, entry.gamma, entry.mask, entry.dimming);
        // Checked channel by channel, so a failure names the byte that differs.
        EXPECT_EQ(colour.r, entry.expected.r);
        EXPECT_EQ(colour.g, entry.expected.g);
        EXPECT_EQ(colour.b, entry.expected.b);
        EXPECT_EQ(colour.a, entry.expected.a);
    }
}

// The game object with a renderer that has the two clear passes and no
// window: the callbacks write the passes, the eye state and the flag.
class AnaglyphGameTest : public apptest::QuorvaneGameTest {
protected:
    // The callbacks find the two passes by these names. With both tints 0, the first test's cases
    // give the eye masks (1, 0, 0, 1) and (0, 0, 1, 1).
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        NRenderer* renderer = NRenderer::GetInstance();
        clear = renderer->CreateRenderPass(NHashedString("Clear Pass"));
        clear3D = renderer->CreateRenderPass(NHashedString("Clear Pass (3D)"));
        game->GetSettings().redTint = 0.0f;
        game->GetSettings().blueTint = 0.0f;
    }

    NRenderPass* clear = nullptr;
    NRenderPass* clear3D = nullptr;
};

TEST_F(AnaglyphGameTest, TheCallbacksSetEachEyeAndTheTextFlushFlag)
{
    NRenderer* renderer = NRenderer::GetInstance();
    // A black room with desaturation, brightness and dimming all 0, so the clear colours are the
    // same in every case and checked to be equal below.
    game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
    game->GetSettings().anaglyphDesaturation = 0.0f;
    game->GetSettings().anaglyphBrightness = 0.0f;
    game->GetSettings().backgroundDimming = 0.0f;
    struct Case {
        bool anaglyph;
        bool eyeSwap;
        float cleanDistance;
        float cln3DDistance;
    };
    // The eye distance the callbacks are expected to set: ±1/128 with the anaglyph on, 0 with it
    // off.
    const float eye = 1.0f / 128.0f;
    // Swapping the eyes only flips the signs of the two distances.
    const Case cases[] = {
        {false, false, 0.0f, 0.0f},
        {true, false, -eye, eye},
        {true, true, eye, -eye},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "anaglyph " << entry.anaglyph << " swap " << entry.eyeSwap);
        game->GetSettings().anaglyph3D = entry.anaglyph;
        game->GetSettings().eyeSwap = entry.eyeSwap;
        // Called with a null argument; the callbacks' results are read back from the game object
        // and the renderer.
        QuorvaneGame::PreRenderClearPass(nullptr);
        EXPECT_FLOAT_EQ(game->HACK_GetAnaglyphDistance(), entry.cleanDistance);
        // Eye 1 keeps the text for eye 0; without the anaglyph it goes.
        EXPECT_EQ(renderer->finalDraw, !entry.anaglyph);
        const NVec4 cleanColour = game->HACK_GetAnaglyphColor();
        QuorvaneGame::PreRenderClearPass3D(nullptr);
        EXPECT_FLOAT_EQ(game->HACK_GetAnaglyphDistance(), entry.cln3DDistance);
        // After the 3D clear pass, finalDraw is true in every case.
        EXPECT_TRUE(renderer->finalDraw);
        const NVec4 cln3DColour = game->HACK_GetAnaglyphColor();
        if (entry.anaglyph) {
            // Swapping the eyes swaps only the distances: red stays in "Clean Frame".
            ExpectVector(cleanColour, 1.0f, 0.0f, 0.0f, 1.0f);
            ExpectVector(cln3DColour, 0.0f, 0.0f, 1.0f, 1.0f);
        } else {
            ExpectVector(cleanColour, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        EXPECT_EQ(clear->clearColorValue, clear3D->clearColorValue);
    }

    // Full dimming: both eyes clear to black.
    game->GetSettings().anaglyph3D = true;
    game->GetSettings().eyeSwap = false;
    game->GetSettings().backgroundDimming = 1.0f;
    // A bright room shows that the black clear comes from the dimming, not from the room colour.
    game->GetRenderObjects().roomClearColour = NColor32(90, 160, 200, 255);
    QuorvaneGame::PreRenderClearPass(nullptr);
    EXPECT_EQ(clear->clearColorValue, NColor32(0, 0, 0, 0));
    QuorvaneGame::PreRenderClearPass3D(nullptr);
    EXPECT_EQ(clear3D->clearColorValue, NColor32(0, 0, 0, 0));
}

// What one informant answers for the six names.
struct Answers {
    float distance = 0.0f;
    float offset = 0.0f;
    NVec4 colour;
    float silhouette = 0.0f;
    float desat = 0.0f;
    NVec4 gamma;
};

// Reads, for each of the six names, the float or vector the informant sets for it.
Answers AskAll(NShaderParamInformant& informant)
{
    Answers answers;
    answers.distance = Ask(informant, "AnaglyphDistance").floatValue;
    answers.offset = Ask(informant, "AnaglyphDistanceOffset").floatValue;
    answers.colour = Ask(informant, "AnaglyphColor").vectorValue;
    answers.silhouette = Ask(informant, "AnaglyphSilhFix").floatValue;
    answers.desat = Ask(informant, "AnaglyphDesat").floatValue;
    answers.gamma = Ask(informant, "AnaglyphGamma").vectorValue;
    return answers;
}

// An informant answering as a given style does.
class StyleInformant : public NShaderParamInformant {
public:
    // Lets a bare AnaglyphStyle answer like a material, returning InformAnaglyphParam's own
    // result.
    explicit StyleInformant(AnaglyphStyle answering) : style(answering) {}
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString, NShaderParamInformant*) override
    {
        return InformAnaglyphParam(mapping, style);
    }
    AnaglyphStyle style;
};

TEST_F(AnaglyphGameTest, EveryKindOfInformantAnswersItsShareOfTheEyeState)
{
    game->GetSettings().anaglyphDesaturation = 0.25f;
    game->GetSettings().anaglyphBrightness = 0.5f;
    // With the fix on, each row's silhouette flag decides whether it answers 1.
    QuorvaneGameInternal::State(*game).anaglyphSilhouetteFix = true;

    // The rows expect each style's first value times the eye distance: 0.5 gives 0.5/128 and 1.5
    // gives 1.5/128, and the static quad's 0 gives 0.
    StyleInformant world(AnaglyphStyle{0.5f, true, true});
    StyleInformant player(AnaglyphStyle{0.5f * 3.0f, true, true});  // depth 3
    StyleInformant staticQuad(AnaglyphStyle{0.0f, false, true});
    GameFontMaterial hud;        // names only: nothing loaded
    NPCMaterialInst npc;
    struct Row {
        const char* name;
        NShaderParamInformant* informant;
        float distanceOn;  // per eye distance of 1/128
        bool silhouette;
        bool filtered;
    };
    const float eye = 1.0f / 128.0f;
    // The HUD answers minus one eye distance, and the NPC answers as the world does except that
    // its filter values are fixed.
    const Row rows[] = {
        {"world", &world, 0.5f * eye, true, true},
        {"player at depth 3", &player, 1.5f * eye, true, true},
        {"HUD", &hud, -eye, false, true},
        {"NPC", &npc, 0.5f * eye, false, false},
        {"static", &staticQuad, 0.0f, false, true},
    };
    for (bool anaglyph : {false, true}) {
        game->GetSettings().anaglyph3D = anaglyph;
        // The eye state is set directly rather than through the clear-pass callbacks, before each
        // mode's pass over the rows.
        QuorvaneGameInternal::State(*game).anaglyphEyeDistance = eye;
        QuorvaneGameInternal::State(*game).anaglyphEyeColor = NVec4(1.0f, 0.25f, 0.0f, 1.0f);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << (anaglyph ? " on" : " off"));
            const Answers answers = AskAll(*row.informant);
            // With the anaglyph off, every row answers distance 0.
            EXPECT_FLOAT_EQ(answers.distance, anaglyph ? row.distanceOn : 0.0f);
            // No row gives a distance offset in either mode.
            EXPECT_FLOAT_EQ(answers.offset, 0.0f);
            if (anaglyph)
                ExpectVector(answers.colour, 1.0f, 0.25f, 0.0f, 1.0f);
            else
                ExpectVector(answers.colour, 1.0f, 1.0f, 1.0f, 1.0f);
            // 1 only when the anaglyph is on and the row's silhouette flag is set.
            EXPECT_FLOAT_EQ(answers.silhouette, anaglyph && row.silhouette ? 1.0f : 0.0f);
            if (!row.filtered) {
                // The NPC's fixed zeros, whatever the settings.
                EXPECT_FLOAT_EQ(answers.desat, 0.0f);
                ExpectVector(answers.gamma, 0.0f, 0.0f, 0.0f, 0.0f);
            } else if (anaglyph) {
                // The filtered rows give 1 - 0.25 = 0.75 for the desaturation setting of 0.25, and
                // the brightness of 0.5 in all four gamma components.
                EXPECT_FLOAT_EQ(answers.desat, 0.75f);
                ExpectVector(answers.gamma, 0.5f, 0.5f, 0.5f, 0.5f);
            } else {
                // With the anaglyph off, the filtered rows give neutral values: desaturation 1 and
                // gamma 1.
                EXPECT_FLOAT_EQ(answers.desat, 1.0f);
                ExpectVector(answers.gamma, 1.0f, 1.0f, 1.0f, 1.0f);
            }
        }
    }
}

}  // namespace
