// The game's answers to the engine: the constant ones in one table, the
// version from "Version.ini", the main camera's distance for the field of
// view, the anaglyph answers, the dialogue sounds on the ZuvuvEvedo stream,
// and half-deleted entities within and after a speedrun session.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/foundation/DefFile.h"
#include "engine/renderer/Camera.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

using namespace apptest;

// ---- Constants and menus ----------------------------------------------------------

TEST_F(QuorvaneGameTest, TheConstantAnswers)
{
    // Each answer is turned into a std::string when the table is built, so EXPECT_EQ below
    // compares text rather than pointers, and every getter runs once, before any comparison.
    struct TextCase {
        const char* name;
        std::string answer;
        const char* expected;
    };
    const TextCase texts[] = {
        {"per-user folder", game->GetLocalAppDataPathName(), "Mighty Leap Quest"},
        {"project", game->GetProjectName(), "Mighty Leap Quest"},
        {"language list", game->GetLanguageListFileName(), "Quorvane Language List.ini"},
        {"title texture", game->GetDefaultTitleScreenTextureFilename(), "title_text.dds"},
        {"calibration texture", game->GetDefaultCalibrationTextureFilename(), "calibration.dds"},
        {"sprite group", NameText(game->GetSpriteRenderableGroupName()), "World Sprites Group"},
    };
    // The row's name is streamed into the failure message, so a mismatch says which answer was
    // wrong.
    for (const TextCase& entry : texts)
        EXPECT_EQ(entry.answer, entry.expected) << entry.name;

    struct NumberCase {
        const char* name;
        float answer;
        float expected;
    };
    // The yes/no answers are cast to float, giving 0 or 1, so one table and one comparison cover
    // both numbers and flags.
    const NumberCase numbers[] = {
        {"field of view", game->GetDefaultCameraFOV(), 30.0f},
        {"master volume", game->GetDefaultMasterVolume(), 0.7f},
        {"music volume", game->GetDefaultBGMVolume(), 0.4f},
        {"sound volume", game->GetDefaultSFXVolume(), 0.7f},
        {"rift", float(game->SupportsRift()), 0.0f},
        {"edit mode", float(game->AllowEditMode()), 0.0f},
        {"console in demo mode", float(game->AllowConsoleInDemoMode()), 1.0f},
    };
    for (const NumberCase& entry : numbers)
        EXPECT_FLOAT_EQ(entry.answer, entry.expected) << entry.name;

    const NString banner = game->GetLibConfig();
    // The game's line is 42 characters, "\r\n" included; it must be the banner's tail.
    const char* const gameBanner = "Quorvane:  _NQEL _FINALRELEASE _PLAT_MAC\r\n";
    // Checking that the banner is strictly longer keeps the pointer arithmetic below inside the
    // string and requires some text before the game's line. For example, a 50-character banner is
    // compared from offset 8.
    ASSERT_GT(banner.Length(), int(strlen(gameBanner)));
    EXPECT_STREQ(banner.c_str() + banner.Length() - strlen(gameBanner), gameBanner);

    // The prefix is written straight into the internal state. The dialogue string file's name is
    // that prefix followed by "Strings", so "HXB_" gives "HXB_Strings".
    QuorvaneGameInternal::State(*game).campaignPrefix = "HXB_";
    EXPECT_EQ(game->GetDialogLocFilename(), NHashedString("HXB_Strings"));
}

TEST_F(QuorvaneGameTest, EachMenuAnswerIsANewPageOfTheGamesClass)
{
    // Each getter builds a new page object, which the caller owns; the loop at the end deletes all
    // six. With true, the title page has pressStart off.
    NGameMenu* title = game->GetTitleScreenMenu(true);
    NGameMenu* pause = game->GetPauseMenu();
    NGameMenu* options = game->GetOptionsMenu();
    NGameMenu* audio = game->GetAudioMenu();
    NGameMenu* gameOptions = game->GetGameOptionsMenu();
    // A second pause request answers a different object, as the inequality check below shows.
    NGameMenu* secondPause = game->GetPauseMenu();
    ASSERT_NE(dynamic_cast<QuorvaneTitleScreenMenu*>(title), nullptr);
    EXPECT_FALSE(static_cast<QuorvaneTitleScreenMenu*>(title)->pressStart) << "straight to the main list";
    EXPECT_NE(dynamic_cast<QuorPauseMenu*>(pause), nullptr);
    ASSERT_NE(dynamic_cast<QuorvaneOptionsMenu*>(options), nullptr);
    // The options page builds its buttons when it is made, not when it is first shown.
    EXPECT_GT(options->widgets.count, 0u) << "its buttons were built";
    EXPECT_NE(dynamic_cast<QuorvaneAudioMenu*>(audio), nullptr);
    EXPECT_NE(dynamic_cast<QuorvaneGameOptionsMenu*>(gameOptions), nullptr);
    EXPECT_NE(secondPause, pause);
    for (NGameMenu* menu : {title, pause, options, audio, gameOptions, secondPause})
        delete menu;
}

// ---- Version ---------------------------------------------------------------------------

TEST_F(QuorvaneGameTest, TheVersionComesFromTheVersionPack)
{
    struct Case {
        const char* versionIni;
        const char* expected;
    };
    // Both cases give "1.01", whatever EngineVersion says. GameVersion 42 is padded to four digits
    // as 0042, and a missing GameVersion gives 0000.
    const Case cases[] = {
        {"[Version]\r\nEngineVersion=3\r\nGameVersion=42\r\n", "1.01.0042"},
        {"[Version]\r\nEngineVersion=3\r\n", "1.01.0000"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.expected);
        // The pack is rewritten in the resources folder for each case, replacing the previous one.
        ASSERT_TRUE(WritePack(resources + "QuorvaneVersion.ypk", {{"Version.ini", entry.versionIni}}));
        // The version is read during preinit from "Version.ini" inside "QuorvaneVersion.ypk".
        game->preinit();
        EXPECT_STREQ(game->GetProjectVersion(), entry.expected);

        // The next case starts afresh.
        ASSERT_EQ(chdir(savedWorkingFolder.c_str()), 0);
        // The config, the game object and the stream and localisation managers are all discarded
        // and the working folder is put back, so the next preinit builds everything anew from the
        // rewritten pack. GetInstance then makes a fresh game object.
        NConfigFile::Clear();
        delete game;
        NStreamMgr::DestroyInstance();
        NLocMgr::DestroyInstance();
        game = QuorvaneGame::GetInstance();
    }
}

// ---- Camera ------------------------------------------------------------------------------

TEST_F(QuorvaneGameTest, TheFieldOfViewPutsTheMainCameraWhereAUnitObjectFillsTheView)
{
    // The camera's own field of view plays no part here. The game's fov decides the distance, and
    // only position.x is set: for 30 degrees, x = -1/tan(15°) ≈ -3.732, and for 60 degrees,
    // -1/tan(30°) ≈ -1.732.
    NCamera camera(75.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    game->mainCamera = &camera;
    struct Case {
        float fov;
        float expectedX;
    };
    // At or below 0 (hand-edited) there is no distance: the camera stays.
    const Case cases[] = {{30.0f, -3.7320507f}, {60.0f, -1.7320508f}, {0.0f, -1.7320508f}, {-5.0f, -1.7320508f}};
    // The rows run in order. The 0 and -5 rows expect the 60-degree position because the camera
    // keeps whatever the row before it set.
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.fov);
        // The fov is written straight into the field, then OnFOVChanged is called to move the
        // camera from it.
        game->fov = entry.fov;
        game->OnFOVChanged();
        EXPECT_NEAR(camera.position.x, entry.expectedX, 1e-5f);
        EXPECT_EQ(camera.position.y, 0.0f);
        EXPECT_EQ(camera.position.z, 0.0f);
    }
    // The pointer is cleared before the stack camera goes out of scope, so the game is not left
    // pointing at it.
    game->mainCamera = nullptr;
    // Without a camera nothing is moved.
    game->OnFOVChanged();
}

// ---- Anaglyph --------------------------------------------------------------------------

TEST_F(QuorvaneGameTest, AnaglyphAnswersAreNeutralWhenOffAndFollowTheSettingsWhenOn)
{
    // The eye settings are set in the internal state and the brightness and desaturation in the
    // user settings; only the anaglyph3D flag changes between the rows.
    QuorvaneGameInternal::State(*game).anaglyphEyeDistance = 0.25f;
    QuorvaneGameInternal::State(*game).anaglyphDistanceOffset = -0.5f;
    QuorvaneGameInternal::State(*game).anaglyphEyeColor = NVec4(1.0f, 0.0f, 0.0f, 1.0f);
    QuorvaneGameInternal::State(*game).anaglyphSilhouetteFix = true;
    game->GetSettings().anaglyphBrightness = 0.5f;
    game->GetSettings().anaglyphDesaturation = 0.875f;

    struct Case {
        bool on;
        float distance, offset;
        NVec4 colour;
        bool silhouetteFix;
        float desaturation;
        float gamma;
    };
    // When off, the answers are neutral: no distance, white, no silhouette fix, and 1 for
    // desaturation and gamma. When on, the desaturation answer is 1 - 0.875 = 0.125, and every
    // gamma component is the brightness, 0.5.
    const Case cases[] = {
        {false, 0.0f, 0.0f, NVec4(1.0f, 1.0f, 1.0f, 1.0f), false, 1.0f, 1.0f},
        {true, 0.25f, -0.5f, NVec4(1.0f, 0.0f, 0.0f, 1.0f), true, 0.125f, 0.5f},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.on ? "on" : "off");
        game->GetSettings().anaglyph3D = entry.on;
        EXPECT_FLOAT_EQ(game->HACK_GetAnaglyphDistance(), entry.distance);
        EXPECT_FLOAT_EQ(game->HACK_GetAnaglyphDistanceOffset(), entry.offset);
        const NVec4 colour = game->HACK_GetAnaglyphColor();
        EXPECT_FLOAT_EQ(colour.x, entry.colour.x);
        EXPECT_FLOAT_EQ(colour.y, entry.colour.y);
        EXPECT_FLOAT_EQ(colour.z, entry.colour.z);
        EXPECT_FLOAT_EQ(colour.w, entry.colour.w);
        EXPECT_EQ(game->HACK_GetAnaglyphSilhFix(), entry.silhouetteFix);
        EXPECT_FLOAT_EQ(game->HACK_GetAnaglyphDesat(), entry.desaturation);
        const NVec4 gamma = game->HACK_GetAnaglyphGamma();
        for (float component : {gamma.x, gamma.y, gamma.z, gamma.w})
            EXPECT_FLOAT_EQ(component, entry.gamma);
    }
}

// ---- Dialogue sounds ------------------------------------------------------------------

int TunesTagged(NStreamingAudio_ZOV& stream, const char* tag)
{
    // The playing tunes are copied into a local vector and counted by comparing hashed tags; the
    // vector's storage is released before returning.
    NUtilVector<ZOVTune_Playing> tunes;
    stream.GetPlayingTunes(tunes);
    int count = 0;
    for (uint32_t i = 0; i < tunes.count; ++i) {
        if (tunes[i].tag == NHashedString(tag))
            ++count;
    }
    tunes.free();
    return count;
}

TEST_F(QuorvaneGameTest, DialogueCuesPlayOneBlipPerTagAndStopTheTextBlip)
{
    // Real songs of the synthesiser's tests under the dialogue's names.
    const std::string songs = std::string(QV_SOURCE_DIR) + "/engine/audio/tests/fixtures/songs/";
    // The bytes of one real song are written under both dialogue file names, and the folder is
    // added so the stream manager can find them.
    const std::string bytes = programtest::ReadTextFile(songs + "a440_v10.yms");
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(WriteFile(resources + "dialog.yms", bytes));
    ASSERT_TRUE(WriteFile(resources + "dialog_opt.yms", bytes));
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());

    // Without the stream nothing happens.
    game->PlayDialogAudio(DialogAudioCue_Typing);

    // The ZuvuvEvedo stream exists only once the pipeline is built; the Typing cue before this had
    // nothing to play on.
    BuildGameObjects();
    NStreamingAudio_ZOV& stream = *game->GetZuvuvEvedo();
    game->PlayDialogAudio(DialogAudioCue_Typing);
    // A second Typing cue while the first still plays adds no second DialogText tune.
    game->PlayDialogAudio(DialogAudioCue_Typing);
    EXPECT_EQ(TunesTagged(stream, "DialogText"), 1) << "a text blip plays once at a time";
    NUtilVector<ZOVTune_Playing> tunes;
    stream.GetPlayingTunes(tunes);
    bool loaded = false;
    // The check looks for a DialogText tune with events and priority 200, which shows the song
    // file was actually loaded.
    for (uint32_t i = 0; i < tunes.count; ++i)
        loaded = loaded || (tunes[i].tag == NHashedString("DialogText") && tunes[i].events.count > 0 &&
                            tunes[i].priority == 200);
    tunes.free();
    EXPECT_TRUE(loaded) << "the song came from \"dialog.yms\"";

    // Continue, OptionUp and OptionDown all play under the DialogAction tag, and together they
    // still leave a single tune.
    game->PlayDialogAudio(DialogAudioCue_Continue);
    game->PlayDialogAudio(DialogAudioCue_OptionUp);
    game->PlayDialogAudio(DialogAudioCue_OptionDown);
    EXPECT_EQ(TunesTagged(stream, "DialogAction"), 1);

    // Close stops the DialogText tune and leaves the DialogAction tune playing.
    game->PlayDialogAudio(DialogAudioCue_Close);
    EXPECT_EQ(TunesTagged(stream, "DialogText"), 0);
    EXPECT_EQ(TunesTagged(stream, "DialogAction"), 1) << "only the text blip stops";
    game->PlayDialogAudio(DialogAudioCue_Typing);
    // PageComplete also stops the typing blip that was started just before it.
    game->PlayDialogAudio(DialogAudioCue_PageComplete);
    EXPECT_EQ(TunesTagged(stream, "DialogText"), 0);
}

// ---- Half-deleted entities ----------------------------------------------------------

TEST_F(QuorvaneGameTest, AnEntityHalfDeletedInTheRunningSpeedrunSessionStaysDeleted)
{
    // A definition with a GUID, and saved state that deletes it half, in
    // session 1A2B.
    NDefFileNode definition;
    // Every node is marked as not dummy, so it is saved and read as a real node.
    definition.dummy = false;
    NDefFileNode guid;
    guid.dummy = false;
    guid.name = NHashedString("GUID");
    // The GUID is hexadecimal text, "00000077", which is the 0x77 used as the serial key below.
    guid.values.insert(NString("00000077"), NHashedString("GUID"));
    definition.children.push(guid);
    ASSERT_TRUE(SaveBinaryDefFile(definition, (resources + "Gem.ydd").c_str()));
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());

    // The saved tree is a root containing a Delete node with HalfDead=true, which in turn holds
    // the SessionGUID "1A2B", read as 0x1A2B.
    NDefFileNode session;
    session.dummy = false;
    session.name = NHashedString("SessionGUID");
    session.values.insert(NString("1A2B"), NHashedString("SessionGUID"));
    NDefFileNode deletion;
    deletion.dummy = false;
    deletion.name = NHashedString("Delete");
    deletion.values.insert(NString("true"), NHashedString("HalfDead"));
    deletion.children.push(session);
    NDefFileNode saved;
    saved.dummy = false;
    saved.children.push(deletion);
    // The player must exist before this point, because the speedrun component is added to it.
    BuildGameObjects();
    NSerialResource::GetInstance()->SetSerialNode(0x77, saved);
    const NHashedString gem("Gem.ydd");
    EXPECT_TRUE(NEntityFactory::AllowEntityCreation(gem)) << "no speedrun: it comes back";

    SpeedrunComponent* speedrun = game->GetPlayer()->AddComponent<SpeedrunComponent>();
    speedrun->SetSessionGUID(0x1A2B);
    // While the running session matches the one in the saved deletion, the factory refuses to
    // create the entity.
    EXPECT_FALSE(NEntityFactory::AllowEntityCreation(gem)) << "the session that deleted it still runs";
    EXPECT_EQ(game->HACK_GetSessionGUID(), 0x1A2Bu);

    speedrun->SetSessionGUID(0x1A2C);
    EXPECT_TRUE(NEntityFactory::AllowEntityCreation(gem)) << "a new session brings it back";

    // Deleted half without a session: it comes back.
    deletion.children.free();
    // The stored node is replaced by the session-less deletion, and it must be stored again for
    // the factory to see the change.
    saved.children[0] = deletion;
    NSerialResource::GetInstance()->SetSerialNode(0x77, saved);
    // Even with the old session running again, a deletion without a session lets the entity come
    // back.
    speedrun->SetSessionGUID(0x1A2B);
    EXPECT_TRUE(NEntityFactory::AllowEntityCreation(gem));
}

}  // namespace
