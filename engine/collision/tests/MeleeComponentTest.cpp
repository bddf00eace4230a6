// The melee swing: its phase clock and the "Throw" sound (through the real
// audio manager on SDL's dummy driver), the movement ramp, the arc of the
// swing point, hits on real collision spheres with and without a facing
// shield, hits on definition boxes and the walls that stop a swing, and the
// weapon's matrix as its "wvpMat".

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/Sound.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/MeleeComponent.h"
#include "engine/entities/tests/WorldTestSupport.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

namespace {

using namespace qvtest;

constexpr float kDegrees = float(M_PI) / 180.0f;
// The strike's elapsed time at which the swing point is straight ahead:
// (t ^ 0.75 = 0.5) x 0.125 s.
const float kMidStrike = powf(0.5f, 4.0f / 3.0f) * NMeleeComponent::kStrikeTime;

class MeleeComponentTest : public WorldTest {
protected:
    NEntity* BuildAttacker(const NVec3& at = NVec3())
    {
        return Build({ComponentNode("Spatial", {}, {VectorNode("Position", at)}), ComponentNode("Melee")});
    }

    static NMeleeComponent* Melee(NEntity* entity) { return entity->GetComponent<NMeleeComponent>(); }

    // Starts a swing and brings it to the strike's elapsed time.
    static void StrikeTo(NMeleeComponent* melee, float strikeElapsed)
    {
        NVec3 ignored;
        melee->StartSwing();
        melee->UpdateSwing(ignored, NMeleeComponent::kWindUpTime);
        ASSERT_EQ(melee->GetPhase(), NMeleeComponent::PHASE_STRIKE);
        melee->UpdateSwing(ignored, strikeElapsed);
    }
};

TEST_F(MeleeComponentTest, PhasesAtSixtyFourStepsASecondAndTheThrowSound)
{
    audiotest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->Init();
    audio->Start();
    ASSERT_TRUE(folder.Write("throw.wav", audiotest::MonoWave16(audiotest::NonZeroRamp(44100))));
    NSound* throwSound = static_cast<NSound*>(audio->LoadSound("throw.wav", NHashedString("Throw"), NHashedString(), false));
    ASSERT_NE(throwSound, nullptr);

    NMeleeComponent* melee = Melee(BuildAttacker());
    melee->StartSwing();
    std::vector<int32_t> phases;
    std::vector<uint32_t> voices;
    for (int update = 1; update <= 20; ++update) {
        NVec3 vector(1, 1, 1);
        melee->UpdateSwing(vector, 1.0f / 64.0f);
        phases.push_back(melee->GetPhase());
        voices.push_back(throwSound->GetVoiceCount());
    }
    // Strike on the 4th update, recovery on the 12th, idle on the 19th.
    const std::vector<int32_t> expected = {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 0, 0};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(voices, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(throwSound->GetVoiceCount(), 1u);
    EXPECT_FLOAT_EQ(throwSound->GetVoice(0)->GetBuffer()->GetVolume(), NMeleeComponent::kThrowVolume);

    audio->UnloadAllSounds();
    audio->Shutdown();
    NAudioMgr::DestroyInstance();
}

TEST_F(MeleeComponentTest, TheSwingRampsTheVectorAndIsNotRestartedMidway)
{
    NMeleeComponent* melee = Melee(BuildAttacker());
    NVec3 vector(2, 4, 6);
    melee->UpdateSwing(vector, 0.025f);
    ExpectVec3Near(vector, NVec3(2, 4, 6), 0.0f, "idle");

    melee->StartSwing();
    melee->UpdateSwing(vector, 0.025f);
    ExpectVec3Near(vector, NVec3(1, 2, 3), 1e-6f, "half-way through the wind-up");
    melee->StartSwing();
    EXPECT_FLOAT_EQ(melee->GetElapsed(1), 0.025f);

    vector = NVec3(2, 4, 6);
    melee->UpdateSwing(vector, 0.03f);
    EXPECT_EQ(melee->GetPhase(), NMeleeComponent::PHASE_STRIKE);
    ExpectVec3Near(vector, NVec3(0, 0, 0), 0.0f, "strike");
    melee->StartSwing();
    EXPECT_EQ(melee->GetPhase(), NMeleeComponent::PHASE_STRIKE);
    // Time beyond a phase's end is not carried over.
    EXPECT_FLOAT_EQ(melee->GetElapsed(2), 0.0f);

    vector = NVec3(2, 4, 6);
    melee->UpdateSwing(vector, 0.2f);
    EXPECT_EQ(melee->GetPhase(), NMeleeComponent::PHASE_RECOVERY);
    ExpectVec3Near(vector, NVec3(0, 0, 0), 0.0f, "start of the recovery");
    vector = NVec3(2, 4, 6);
    melee->UpdateSwing(vector, 0.05f);
    ExpectVec3Near(vector, NVec3(1, 2, 3), 1e-6f, "half-way through the recovery");
    melee->UpdateSwing(vector, 0.05f);
    EXPECT_EQ(melee->GetPhase(), NMeleeComponent::PHASE_IDLE);
    vector = NVec3(2, 4, 6);
    melee->UpdateSwing(vector, 0.05f);
    ExpectVec3Near(vector, NVec3(2, 4, 6), 0.0f, "idle again");
}

TEST_F(MeleeComponentTest, TheSwingPointFollowsTheArc)
{
    struct Case {
        const char* name;
        float facing;  // radians about z
        float strikeElapsed;
        float distance;
        float angle;  // radians about z
    };
    const Case cases[] = {
        {"start of the strike", 0.0f, 0.0f, 1.05f, 54.0f * kDegrees},
        {"middle of the strike", 0.0f, kMidStrike, 3.0f, 0.0f},
        {"end of the strike", 0.0f, NMeleeComponent::kStrikeTime * 0.9999999f, 1.05f, -54.0f * kDegrees},
        {"middle, facing +y", float(M_PI) / 2.0f, kMidStrike, 3.0f, float(M_PI) / 2.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* attacker = BuildAttacker(NVec3(5, 5, 5));
        Face(attacker, row.facing);
        StrikeTo(Melee(attacker), row.strikeElapsed);
        const NVec3 expected(row.distance * cosf(row.angle), row.distance * sinf(row.angle), 0.0f);
        ExpectVec3Near(Melee(attacker)->GetSwingOffset(), expected, 5e-3f, "swing point");
        Destroy(attacker);
    }
}

TEST_F(MeleeComponentTest, TheStrikeHurtsTheFirstBodyItMeetsUnlessItsShieldFacesTheAttacker)
{
    struct Case {
        const char* name;
        bool shield;
        float targetFacing;  // radians about z
        bool attackerHasSpatial;
        bool swing;          // into the strike, or left in the wind-up
        int hitPointsLeft;
    };
    const Case cases[] = {
        {"no shield", false, 0.0f, true, true, 2},
        {"shield facing the attacker", true, float(M_PI), true, true, 3},
        {"shield, hit from behind", true, 0.0f, true, true, 2},
        {"still winding up", false, 0.0f, true, false, 3},
        {"attacker without a place", false, 0.0f, false, true, 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* attacker = row.attackerHasSpatial ? BuildAttacker() : Build({ComponentNode("Melee")});
        NEntity* target = BuildBody(NVec3(2, 0, 0), 0.5f, {ComponentNode("Health")});
        Face(target, row.targetFacing);
        if (row.shield)
            target->AddComponent<NShieldComponent>()->SetRaised(true);
        NMeleeComponent* melee = Melee(attacker);
        if (row.swing) {
            StrikeTo(melee, kMidStrike);
        } else {
            NVec3 ignored;
            melee->StartSwing();
            melee->UpdateSwing(ignored, 0.01f);
        }
        melee->SweepHits(1.0f / 60.0f);
        EXPECT_EQ(target->GetComponent<NHealthComponent>()->hitPoints, row.hitPointsLeft);
        Destroy(attacker);
        Destroy(target);
    }
}

TEST_F(MeleeComponentTest, TheStrikeHitsABoxInReachAndStopsAtAWallBetween)
{
    // Mid-strike the hit sphere (radius 0.8) sweeps from the attacker's
    // centre 3 units along +x: a box face up to 3.8 units ahead is hit.
    constexpr float kNone = 1000.0f;
    struct Case {
        const char* name;
        NVec3 target;  // a box of half extents (0.5, 0.5) with health
        float wallX;   // a solid box of half extents (0.2, 4) without health
        int hitPointsLeft;
    };
    const Case cases[] = {
        {"in reach", NVec3(3.5f, 0, 0), kNone, 2},
        {"face within the sphere's reach", NVec3(4.25f, 0, 0), kNone, 2},
        {"just beyond the reach", NVec3(4.4f, 0, 0), kNone, 3},
        {"a wall between", NVec3(3.5f, 0, 0), 1.8f, 3},
        {"a wall behind the target", NVec3(2.5f, 0, 0), 3.5f, 2},
        {"beside the path, within the radius", NVec3(2.0f, 1.2f, 0), kNone, 2},
        {"beside the path, clear of it", NVec3(2.0f, 1.4f, 0), kNone, 3},
        {"behind the attacker", NVec3(-2.5f, 0, 0), kNone, 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The attacker's own solid body is no obstacle: the swing starts inside it.
        NEntity* attacker = BuildBox(NVec3(), NVec3(1, 1, 1), {{"Blocker", "True"}}, {}, {ComponentNode("Melee")});
        NEntity* target = BuildBox(row.target, NVec3(0.5f, 0.5f, 1), {}, {}, {ComponentNode("Health")});
        NEntity* wall = row.wallX != kNone ? BuildBox(NVec3(row.wallX, 0, 0), NVec3(0.2f, 4, 1), {{"Blocker", "True"}})
                                           : nullptr;
        StrikeTo(Melee(attacker), kMidStrike);
        Melee(attacker)->SweepHits(1.0f / 60.0f);
        EXPECT_EQ(target->GetComponent<NHealthComponent>()->hitPoints, row.hitPointsLeft);
        Destroy(attacker);
        Destroy(target);
        if (wall != nullptr)
            Destroy(wall);
    }
}

TEST_F(MeleeComponentTest, TheWeaponIsDrawnAlongTheArcOnlyInTheStrike)
{
    NEntity* attacker = BuildAttacker(NVec3(5, 6, 7));
    NMeleeComponent* melee = Melee(attacker);
    materialtest::CaptureMapping wvp("wvpMat");
    materialtest::CaptureMapping other("tint");

    // Idle: scaled to nothing, left one unit out at the start of the arc.
    ASSERT_TRUE(melee->InformShaderParam(&wvp, NHashedString(), melee));
    EXPECT_FLOAT_EQ(wvp.matrixValue[0], 0.0f);
    ExpectVec3Near(NVec3(wvp.matrixValue[12], wvp.matrixValue[13], wvp.matrixValue[14]),
                   NVec3(5 + cosf(54 * kDegrees), 6 + sinf(54 * kDegrees), 7), 1e-5f, "idle");

    // Mid-strike at full reach, without a camera: the world matrix alone.
    StrikeTo(melee, kMidStrike);
    ASSERT_TRUE(melee->InformShaderParam(&wvp, NHashedString(), melee));
    const NMatrix world = melee->GetWeaponMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(wvp.matrixValue[i], world[i]) << "element " << i;
    EXPECT_NEAR(world[0], 2.0f, 1e-5f);
    EXPECT_NEAR(world[5], 0.8f, 1e-5f);
    ExpectVec3Near(NVec3(world[12], world[13], world[14]), NVec3(8, 6, 7), 1e-4f, "mid-strike");
    EXPECT_FALSE(melee->InformShaderParam(&other, NHashedString(), melee));

    // An attached weapon asks the component first, and goes with it.
    NRenderableInterface* weapon = new NRenderableInterface();
    melee->SetWeaponRenderable(weapon);
    EXPECT_EQ(weapon->GetParentInformant(), static_cast<NShaderParamInformant*>(melee));
}

}  // namespace
