// The studio splash: its timeline (camera, field of view, fades, the stinger
// once), the shader parameters it answers, skipping into the title screen,
// quick start, and the flat splash's fade. Headless: the renderer is not
// started, so the splash keeps its timeline without drawing.

#include <SDL_timer.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/Sound.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Timer.h"
#include "engine/renderer/Camera.h"
#include "engine/menus/TitleMenus.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/SplashCinematic.h"
#include "engine/shell/tests/GameFlowTestSupport.h"
#include "engine/shell/tests/HashedNameSupport.h"

namespace {

constexpr float kSplashTolerance = 1e-4f;
constexpr float kPi = 3.14159265358979323846f;
// Not checked.
constexpr float kNotChecked = NAN;

using qvtest::Name;
// Both splashes run on this channel (the flat splash's channel is checked against it below), so
// SplashRunning works for either.
const NHashedString kSplashChannel("Intro Splash Cinematic");

// A parameter request that keeps what it was given instead of uploading it.
class CapturingMapping : public NShaderParamMapping {
public:
    // Only the parameter name matters here: there is no owner, the type is SHADER_PARAM_UNKNOWN
    // and the count is 1.
    explicit CapturingMapping(const char* parameter)
        : NShaderParamMapping(nullptr, NHashedString(parameter), SHADER_PARAM_UNKNOWN, 1)
    {
    }
    // Each setter keeps its value and bumps sets, so a request the splash handed on to its parent
    // leaves sets at 0.
    void SetMatrix(const NMatrix& value) override
    {
        matrix = value;
        ++sets;
    }
    void SetVector(const NVec4& value) override
    {
        vector = value;
        ++sets;
    }
    void SetTexture(const NTextureRef& key) override
    {
        texture = key.GetKey();
        ++sets;
    }

    NMatrix matrix;
    NVec4 vector;
    NHashedString texture;
    int sets = 0;
};

// Answers every parameter it is asked, so a hand-on shows.
class ParentInformant : public NShaderParamInformant {
public:
    // It answers true for every name and counts the calls, so a forwarded request shows up as one
    // more in asked.
    bool InformShaderParam(NShaderParamMapping*, NHashedString, NShaderParamInformant*) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

// Euclidean distance, so a whole vector can be compared against a single tolerance.
float Distance(const NVec3& a, const NVec3& b)
{
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

class SplashTest : public GameFlowTest {
protected:
    // The splash was started in the subroutine manager and its stinger sits in the audio manager,
    // so both are destroyed before the base teardown.
    void TearDown() override
    {
        NSubroutineMgr::DestroyInstance();
        NAudioMgr::DestroyInstance();
        GameFlowTest::TearDown();
    }

    // The game object's splash, started the way start-up starts it.
    NZLTIntroSplashShiny* StartSplash()
    {
        NSubroutine* splash = game->GetSplashCinematic();
        // EXPECT rather than ASSERT, because this helper returns a value; callers then use the
        // pointer it returns.
        NZLTIntroSplashShiny* shiny = dynamic_cast<NZLTIntroSplashShiny*>(splash);
        EXPECT_NE(shiny, nullptr);
        NSubroutineMgr::GetInstance()->Start(splash, NHashedString(), -1);
        return shiny;
    }

    // The check goes by channel, not through the splash pointer.
    bool SplashRunning() { return NSubroutineMgr::GetInstance()->IsChannelRunning(kSplashChannel); }
};

// ---- Timeline ---------------------------------------------------------------------

TEST_F(SplashTest, TimelineOfCameraFieldOfViewFadesAndStinger)
{
    struct Sample {
        float time;
        float fovDegrees;
        NVec3 position;
        float meshFade;
        float logoFade;
        bool stingerPlayed;
    };
    // At 1.05 s the camera is half way (smootherstep 0.5): a 62.5 degree view,
    // a quarter turn over the logo. s(0.25) = 0.103515625.
    const float halfwayDistance = 2.3576908f / std::tan(31.25f * kPi / 180.0f) * 0.655f;
    const float arrivedDistance = 2.3576908f / std::tan(2.5f * kPi / 180.0f);
    // The fades run 1.275 s: the mesh fades in from 0.2 (0.85 at 1.05) and out from 1.475 to 2.75;
    // the logo fades in from 1.15625 to 2.43125 and out from 3.175 to 4.45, half way at 3.8125.
    // The fractions pass through smootherstep.
    const Sample samples[] = {
        {0.1f, 120.0f, NVec3(0.0f, 0.0f, -0.42198f), 0.0f, 0.0f, false},
        {0.19f, 120.0f, NVec3(0.0f, 0.0f, -0.42198f), 0.0f, 0.0f, false},
        {1.05f, 62.5f, NVec3(-0.2125f, -0.04375f - halfwayDistance, 0.0f), SplashSmootherStep(0.85f / 1.275f), 0.0f,
         true},
        {1.15625f, kNotChecked, NVec3(kNotChecked, kNotChecked, kNotChecked), SplashSmootherStep(0.95625f / 1.275f),
         0.0f, true},
        {1.475f, kNotChecked, NVec3(kNotChecked, kNotChecked, kNotChecked), 1.0f, 0.103515625f, true},
        {1.9f, 5.0f, NVec3(-0.425f, -0.0875f, arrivedDistance), 0.0f + SplashSmootherStep(0.85f / 1.275f),
         SplashSmootherStep(0.74375f / 1.275f), true},
        {2.43125f, 5.0f, NVec3(-0.425f, -0.0875f, arrivedDistance), 0.103515625f, 1.0f, true},
        {2.75f, 5.0f, NVec3(-0.425f, -0.0875f, arrivedDistance), 0.0f, 1.0f, true},
        {3.175f, 5.0f, NVec3(-0.425f, -0.0875f, arrivedDistance), 0.0f, 1.0f, true},
        {3.8125f, 5.0f, NVec3(-0.425f, -0.0875f, arrivedDistance), 0.0f, 0.5f, true},
        {4.45f, 5.0f, NVec3(-0.425f, -0.0875f, arrivedDistance), 0.0f, 0.0f, true},
    };
    EXPECT_NEAR(arrivedDistance, 54.0f, 0.001f);

    NZLTIntroSplashShiny* splash = StartSplash();
    ASSERT_TRUE(SplashRunning());
    EXPECT_FLOAT_EQ(splash->duration, 4.5f);
    EXPECT_TRUE(NSubroutineMgr::GetInstance()->IsInputBlocked());
    // Before the first update: the resting place in front of the logo, 90 degrees.
    ASSERT_NE(splash->camera, nullptr);
    // Before any update the view is 90 degrees and the camera sits at the logo's centre, 2.3576908
    // in front of it.
    EXPECT_NEAR(splash->camera->fov * 180.0f / kPi, 90.0f, kSplashTolerance);
    EXPECT_NEAR(Distance(splash->camera->position, NVec3(-0.425f, -0.0875f, 2.3576908f)), 0.0f, kSplashTolerance);
    EXPECT_FALSE(splash->camera->usesGlobalUp);
    EXPECT_EQ(splash->GetMeshModColor().x, 0.0f);
    EXPECT_EQ(splash->GetModColor().x, 0.0f);

    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.time);
        // Each frame steps by the gap to the sample time, so elapsed lands on it; the ASSERT_NEAR
        // below catches any drift.
        RunFrame(sample.time - splash->elapsed);
        ASSERT_TRUE(SplashRunning());
        ASSERT_NEAR(splash->elapsed, sample.time, 1e-5f);
        NResSensCamera& camera = *splash->camera;
        if (!std::isnan(sample.fovDegrees)) {
            EXPECT_NEAR(camera.fov * 180.0f / kPi, sample.fovDegrees, 1e-3f);
        }
        if (!std::isnan(sample.position.x)) {
            EXPECT_NEAR(Distance(camera.position, sample.position), 0.0f, 2e-3f);
        }
        EXPECT_NEAR(splash->GetMeshModColor().x, sample.meshFade, kSplashTolerance);
        EXPECT_NEAR(splash->GetModColor().x, sample.logoFade, kSplashTolerance);
        // Only x fades; w stays 1 throughout.
        EXPECT_EQ(splash->GetModColor().w, 1.0f);
        EXPECT_EQ(splash->stingerPlayed, sample.stingerPlayed);
        // The camera always looks at its target, which ends on the logo's centre.
        const float g = (120.0f - camera.fov * 180.0f / kPi) / 115.0f;
        const NVec3 toTarget(-0.425f * g - camera.position.x, -0.0875f * g - camera.position.y, -camera.position.z);
        const float reach = Distance(toTarget, NVec3());
        const NVec3 along(camera.forward.x * reach, camera.forward.y * reach,
                          camera.forward.z * reach);
        // forward times the distance must land on the target; the tolerance grows with reach
        // because the arrived distance is about 54.
        EXPECT_NEAR(Distance(along, toTarget), 0.0f, 1e-3f * (1.0f + reach));
    }

    // 4.5 s: finished; the title screen is queued without its fade-in.
    RunFrame(4.5f - splash->elapsed);
    EXPECT_FALSE(SplashRunning());
    EXPECT_FALSE(NSubroutineMgr::GetInstance()->IsInputBlocked());
    // The title screen was asked for once and the world was not revealed; the menu update below is
    // what brings up the queued title screen.
    EXPECT_EQ(game->titleMenuRequests, 1);
    EXPECT_EQ(game->revealCount, 0);
    NMenuMgr::GetInstance()->Update(0.0f);
    NDefaultTitleScreenMenu* title = dynamic_cast<NDefaultTitleScreenMenu*>(NMenuMgr::GetInstance()->GetTopMenu());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->transitionSkipCount, 0) << "its one skip went on its fade-in";
    EXPECT_EQ(NMenuMgr::GetInstance()->GetTransitionState(), MenuState_None);
}

TEST_F(SplashTest, FadeFormulasOfBothSplashes)
{
    struct Case {
        float time;
        float meshFraction;   // shiny, 4.5 s
        float logoFraction;   // shiny, 4.5 s
        float flatFraction;   // flat splash, 2.5 s
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.2f, 0.0f, 0.0f, 0.0f},
        {0.575f, 0.375f / 1.275f, 0.0f, 0.5f},
        {0.95f, 0.75f / 1.275f, 0.0f, 1.0f},
        {1.475f, 1.0f, 0.25f, 1.0f},
        {1.75f, 1.0f - 0.275f / 1.275f, 0.59375f / 1.275f, 1.0f},
        {2.125f, 0.625f / 1.275f, 0.96875f / 1.275f, 0.5f},
        {2.5f, 0.25f / 1.275f, 1.0f, 0.0f},
        {4.0f, 0.0f, 0.45f / 1.275f, -2.0f},
    };
    // Worked flat-splash numbers (2.5 s): a fade-in from 0.2 over 0.75 s gives 0.5 at 0.575; a
    // fade-out ending at 2.5 gives 0.5 at 2.125; at 4.0 it is (2.5 − 4.0) / 0.75 = −2.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.time);
        EXPECT_NEAR(NZLTIntroSplashShiny::GetMeshFadeFraction(row.time, 4.5f), row.meshFraction, kSplashTolerance);
        EXPECT_NEAR(NZLTIntroSplashShiny::GetLogoFadeFraction(row.time, 4.5f), row.logoFraction, kSplashTolerance);
        // The flat splash's fraction is not clamped after its end.
        EXPECT_NEAR(NZLTIntroSplash::GetLogoFadeFraction(row.time, 2.5f), row.flatFraction, kSplashTolerance);
    }
    // The function matches 6f⁵ − 15f⁴ + 10f³ at five points.
    for (float f : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(SplashSmootherStep(f), ((6 * f - 15) * f + 10) * f * f * f, 1e-6f);
    // At f = 0.25: ((1.5 − 15)·0.25 + 10)·0.015625 = 6.625·0.015625 = 0.103515625, exact in float.
    EXPECT_NEAR(SplashSmootherStep(0.25f), 0.103515625f, 1e-7f);
}

TEST_F(SplashTest, FlatLogoScaleKeepsThePictureProportionsInA43Frame)
{
    struct Case {
        const char* name;
        float textureAspect;
        float backBufferAspect;
        float x;
        float y;
    };
    // The height is 0.618 in a 4:3 frame, and x is that times the texture aspect over the
    // back-buffer aspect (square in 4:3 gives 0.75·0.618); a portrait buffer scales both axes by
    // 0.75 / (4/3) = 0.5625; an aspect of 0 behaves as 1.
    const Case cases[] = {
        {"4:3 back buffer, square picture", 1.0f, 4.0f / 3.0f, 0.618f * 0.75f, 0.618f},
        {"16:9 back buffer, 2:1 picture", 2.0f, 16.0f / 9.0f, 2.0f / (16.0f / 9.0f) * 0.618f, 0.618f},
        {"portrait back buffer shrinks the frame", 2.0f, 0.75f, 2.0f / 0.75f * (0.75f / (4.0f / 3.0f)) * 0.618f,
         (0.75f / (4.0f / 3.0f)) * 0.618f},
        {"no picture size reads as square", 0.0f, 4.0f / 3.0f, 0.618f * 0.75f, 0.618f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const NMatrix scale = GetSplashLogoScale(row.textureAspect, row.backBufferAspect);
        EXPECT_NEAR(scale.m[0], row.x, 1e-5f);
        EXPECT_NEAR(scale.m[5], row.y, 1e-5f);
        EXPECT_NEAR(scale.m[10], 0.618f, 1e-6f);
        // Only the diagonal is checked: a fixed depth scale of 0.618 and an m[15] of 1.
        EXPECT_EQ(scale.m[15], 1.0f);
    }
}

TEST_F(SplashTest, ShaderParametersComeFromTheCameraAndTheFadesAndTheRestGoesToTheParent)
{
    NZLTIntroSplashShiny* splash = StartSplash();
    ParentInformant parent;
    splash->SetParentInformant(&parent);
    // 1.05 s is the half-way sample of the timeline test, where the camera's target is half the
    // logo's centre.
    RunFrame(1.05f);

    CapturingMapping wvp("wvpMat");
    ASSERT_TRUE(splash->InformShaderParam(&wvp, NHashedString(), splash));
    const NMatrix expected = splash->camera->GetViewProjectionMatrix();
    // memcmp requires the two matrices to be bit-identical, not merely close.
    EXPECT_EQ(std::memcmp(wvp.matrix.m, expected.m, sizeof(expected.m)), 0);

    CapturingMapping world("worldMat");
    ASSERT_TRUE(splash->InformShaderParam(&world, NHashedString(), splash));
    EXPECT_EQ(std::memcmp(world.matrix.m, MatrixIdentity().m, sizeof(world.matrix.m)), 0);

    CapturingMapping cameraPosition("camPos");
    ASSERT_TRUE(splash->InformShaderParam(&cameraPosition, NHashedString(), splash));
    EXPECT_EQ(cameraPosition.vector.x, splash->camera->position.x);
    EXPECT_EQ(cameraPosition.vector.y, splash->camera->position.y);
    EXPECT_EQ(cameraPosition.vector.z, splash->camera->position.z);
    EXPECT_EQ(cameraPosition.vector.w, 0.0f);

    CapturingMapping meshColour("MeshModColor");
    ASSERT_TRUE(splash->InformShaderParam(&meshColour, NHashedString(), splash));
    EXPECT_NEAR(meshColour.vector.x, SplashSmootherStep(0.85f / 1.275f), kSplashTolerance);
    EXPECT_EQ(meshColour.vector.x, meshColour.vector.z);
    EXPECT_EQ(meshColour.vector.w, 1.0f);

    // The four names handled above never reach the parent; an unknown name is forwarded once,
    // nothing is set on it, and the call still returns true.
    EXPECT_EQ(parent.asked, 0);
    CapturingMapping other("SomethingElse");
    EXPECT_TRUE(splash->InformShaderParam(&other, NHashedString(), splash));
    EXPECT_EQ(other.sets, 0);
    EXPECT_EQ(parent.asked, 1);

    // The view-projection puts the logo's centre in the middle of the picture.
    NVec4 clip;
    const NVec3 target(-0.2125f, -0.04375f, 0.0f);
    // The target goes through the matrix with translation in m[12], m[13] and m[15]; x/w and y/w
    // near 0 put it at the picture's centre.
    clip.x = target.x * expected.m[0] + target.y * expected.m[4] + target.z * expected.m[8] + expected.m[12];
    clip.y = target.x * expected.m[1] + target.y * expected.m[5] + target.z * expected.m[9] + expected.m[13];
    clip.w = target.x * expected.m[3] + target.y * expected.m[7] + target.z * expected.m[11] + expected.m[15];
    ASSERT_GT(clip.w, 0.0f);
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f);
}

// ---- Stinger ------------------------------------------------------------------------

// A second of 16-bit mono silence at 44100 Hz.
std::string SilentWave()
{
    // One second of 16-bit mono is 44100 samples × 2 bytes.
    const uint32_t dataBytes = 44100 * 2;
    std::string bytes;
    auto u32 = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((value >> shift) & 0xFF));
    };
    auto u16 = [&](uint16_t value) {
        bytes.push_back(char(value & 0xFF));
        bytes.push_back(char(value >> 8));
    };
    bytes += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow, then
    // the data.
    u32(36 + dataBytes);
    bytes += "WAVEfmt ";
    // The fmt chunk is 16 bytes: PCM (1), 1 channel, 44100 Hz, a byte rate of 88200, a block of 2
    // bytes and 16 bits; every field is written little-endian.
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(dataBytes);
    bytes.append(dataBytes, '\0');
    return bytes;
}

TEST_F(SplashTest, TheStingerPlaysOnceOnTheFirstUpdateAfterTwoTenthsOfASecondAndIsUnloadedAtTheEnd)
{
    FlowTempFolder content;
    ASSERT_FALSE(content.path.empty());
    ASSERT_TRUE(content.Write("zlt.wav", SilentWave()));
    // The folder holding zlt.wav is added to the stream manager before the splash starts; the
    // splash looks up its stinger at that point.
    NStreamMgr::GetInstance()->AddFolder(content.path.c_str());

    // Large steps, as after a stall; the real timer moves on between them so
    // the sound's own restart guard could not hide a second start.
    struct Step {
        float dt;
        uint32_t voices;
    };
    // The first two steps reach about 0.2 s with no voice; the 0.5 s step starts one, and it stays
    // at one for the rest.
    const Step steps[] = {{0.15f, 0}, {0.05f, 0}, {0.5f, 1}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}};

    NZLTIntroSplashShiny* splash = StartSplash();
    NSound* stinger = dynamic_cast<NSound*>(NAudioMgr::GetInstance()->FindSound(Name("ZLT Stinger")));
    ASSERT_NE(stinger, nullptr) << "the splash loads its stinger at start";
    EXPECT_EQ(stinger->GetGroup(), NAudioMgr::GetInstance()->GetSoundGroup(game->GetAudioGroupSFX()));
    float time = 0.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(time);
        // The real timer moves 60 ms per step, so a second start would not fall inside the sound's
        // restart window.
        SDL_Delay(60);
        gTimer.Update();
        time += step.dt;
        // The subroutine pass alone: the frame's sound update would reap
        // finished voices.
        NSubroutineMgr::GetInstance()->UpdateGameTimed(time, step.dt);
        ASSERT_TRUE(SplashRunning());
        EXPECT_EQ(stinger->GetVoiceCount(), step.voices);
        EXPECT_EQ(splash->stingerPlayed, step.voices > 0);
    }
    // The steps add up to 3.7 s; one more second passes the 4.5 s end, which must also unload the
    // stinger.
    NSubroutineMgr::GetInstance()->UpdateGameTimed(time + 1.0f, 1.0f);
    EXPECT_FALSE(SplashRunning());
    EXPECT_EQ(NAudioMgr::GetInstance()->FindSound(Name("ZLT Stinger")), nullptr);
    NStreamMgr::GetInstance()->RemoveFolder(content.path.c_str());
}

// ---- Skipping and quick start ---------------------------------------------------------

TEST_F(SplashTest, ASkipPressEndsItAtOnceIntoTheTitleScreenUnlessPaused)
{
    // One frame runs before the splash starts; the splash then counts only its own 0.5 s.
    RunFrame(0.01f);
    NZLTIntroSplashShiny* splash = StartSplash();
    RunFrame(0.5f);
    // Paused (the console open): it stands still and cannot be skipped.
    game->forcePaused = true;
    // While paused, neither the Return press nor the frames move elapsed, which stays at 0.5.
    RunFrame(0.5f, {SDL_SCANCODE_RETURN});
    RunFrame(0.5f);
    game->forcePaused = false;
    ASSERT_TRUE(SplashRunning());
    EXPECT_NEAR(splash->elapsed, 0.5f, 1e-6f);

    // Unpaused, one Return press ends the splash within that frame and requests the title screen.
    RunFrame(0.1f, {SDL_SCANCODE_RETURN});
    EXPECT_FALSE(SplashRunning());
    EXPECT_EQ(game->titleMenuRequests, 1);
    RunFrame(0.1f);
    NGameMenu* top = NMenuMgr::GetInstance()->GetTopMenu();
    ASSERT_NE(dynamic_cast<NDefaultTitleScreenMenu*>(top), nullptr);
    EXPECT_EQ(top->transitionSkipCount, 0) << "its one skip went on its fade-in";
    EXPECT_EQ(NMenuMgr::GetInstance()->GetTransitionState(), MenuState_None);
}

TEST_F(SplashTest, QuickStartEndsItAtOnceAndRevealsTheWorld)
{
    struct Case {
        const char* name;
        bool quickStartVariable;
        bool quickStartRequested;
        bool offerTitleMenu;
        bool running;
        int reveals;
        int titleRequests;
    };
    const Case cases[] = {
        {"no quick start", false, false, true, true, 0, 0},
        {"\"QuickStart\" on", true, false, true, false, 1, 0},
        {"quick start asked for by the game", false, true, true, false, 1, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The counters are reset per row, so each row's counts reflect only its own start.
        game->quickStart = row.quickStartVariable;
        game->quickStartRequested = row.quickStartRequested;
        game->revealCount = 0;
        game->titleMenuRequests = 0;
        NZLTIntroSplashShiny* splash = StartSplash();
        // Under either form of quick start the splash has already ended after Start, with one
        // reveal and no title request.
        EXPECT_EQ(SplashRunning(), row.running);
        EXPECT_EQ(game->revealCount, row.reveals);
        EXPECT_EQ(game->titleMenuRequests, row.titleRequests);
        if (row.running) {
            EXPECT_FLOAT_EQ(splash->duration, 4.5f);
        }
        // A quick start opens no title screen.
        EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty());
        // Ending a running splash queues the title screen: drop it for the next row.
        NSubroutineMgr::GetInstance()->Clear();
        NMenuMgr::DestroyInstance();
    }
}

TEST_F(SplashTest, WithoutATitleScreenTheSplashEndsAndNothingOpens)
{
    // Even with no title screen offered, the end still counts one request, yet the menu stack
    // stays empty.
    game->offerTitleMenu = false;
    StartSplash();
    // 5 s is past the 4.5 s duration in one frame.
    RunFrame(5.0f);
    EXPECT_FALSE(SplashRunning());
    EXPECT_EQ(game->titleMenuRequests, 1);
    NMenuMgr::GetInstance()->Update(0.0f);
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty());
}

TEST_F(SplashTest, TheFlatSplashRunsTwoAndAHalfSecondsAndAnswersItsFade)
{
    NZLTIntroSplash* splash = new NZLTIntroSplash();
    EXPECT_EQ(splash->channel, kSplashChannel);
    EXPECT_EQ(splash->priority, 0);
    EXPECT_TRUE(splash->blocksInput);
    EXPECT_EQ(splash->minimumSkipTime, 0.0f);
    EXPECT_EQ(splash->confirmWindow, 0.0f);
    NSubroutineMgr::GetInstance()->Start(splash, NHashedString(), -1);
    // By the fade formula, 0.575 s is half way through the 0.75 s fade-in.
    RunFrame(0.575f);
    CapturingMapping colour("ModColor");
    ASSERT_TRUE(splash->InformShaderParam(&colour, NHashedString(), splash));
    EXPECT_NEAR(colour.vector.x, 0.5f, kSplashTolerance);
    // 0.575 + 1.9 = 2.475 s, just short of 2.5, so it is still running; the next 0.05 s takes it
    // past the end.
    RunFrame(1.9f);
    EXPECT_TRUE(SplashRunning());
    RunFrame(0.05f);
    EXPECT_FALSE(SplashRunning());
    EXPECT_EQ(game->titleMenuRequests, 1);
}

}  // namespace
