// The start-up sequence in process: SDL's sub-systems one by one, the order
// of the data sources, pre-initialisation's configuration, language and
// strings, the warning boxes, and post-initialisation's key snapshots and
// console.

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/Startup.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/InputTestSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"
#include "engine/shell/tests/StartupTestSupport.h"

namespace {

using namespace programtest;

// The start-up in a resources folder and a per-user folder of their own.
class StartupTest : public StartupFolderTest {};

// ---- SDL ------------------------------------------------------------------------------

TEST_F(StartupTest, SDLStartsSubsystemBySubsystemSoMissingAudioCostsOnlyAudio)
{
    // Without an X display, SDL's offscreen video driver is chosen so that video start-up can
    // still succeed in a headless run.
    if (getenv("DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The environment guard sits in an optional so that reset() can restore SDL_AUDIODRIVER right
    // after start-up, before the checks; the unknown driver name makes the audio sub-system, and
    // only it, fail.
    std::optional<audiotest::ScopedEnv> audioDriver(std::in_place, "SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    // The returned mask holds the SDL_INIT_ flag of each sub-system that started, so a missing bit
    // shows which one failed.
    const uint32_t started = InitSDLSubsystems();
    const std::string errors = testing::internal::GetCapturedStderr();
    audioDriver.reset();

    EXPECT_EQ(started & SDL_INIT_AUDIO, 0u);
    // Each other sub-system must appear both in the mask and in SDL_WasInit, which shows that the
    // audio failure did not stop the sub-systems started after it.
    for (uint32_t subsystem : {SDL_INIT_TIMER, SDL_INIT_VIDEO, SDL_INIT_JOYSTICK, SDL_INIT_GAMECONTROLLER,
                               SDL_INIT_EVENTS}) {
        EXPECT_NE(started & subsystem, 0u) << std::hex << subsystem;
        EXPECT_NE(SDL_WasInit(subsystem), 0u) << std::hex << subsystem;
    }
    // The audio failure has to be reported on stderr, and no video failure may be reported.
    EXPECT_NE(errors.find("SDL audio start-up failed"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("SDL video"), std::string::npos) << errors;
}

// ---- Data sources -------------------------------------------------------------------

TEST_F(StartupTest, ALooseFileBeatsModsWhichBeatEnginePack)
{
    // All three copies share this prefix, so only the digit after "EngineVersion=" tells which
    // source won.
    const std::string versionKey = "[Version]\r\nEngineVersion=";
    ASSERT_TRUE(WritePack(resources + "Engine.ypk", {{"Version.ini", versionKey + "1"}}));
    struct Case {
        const char* name;
        bool inMods;
        bool loose;
        const char* expected;
    };
    // The cases build on each other because nothing deletes the files between iterations: the
    // second case has the pack and Mods/, and the third has all three copies.
    const Case cases[] = {
        {"the pack alone", false, false, "1"},
        {"a copy in Mods/", true, false, "2"},
        {"a loose copy beside the program", true, true, "3"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        if (entry.inMods)
            WriteFile(userFolder + "Mods/Version.ini", versionKey + "2");
        if (entry.loose)
            WriteFile(resources + "Version.ini", versionKey + "3");
        NBaseGame* game = MakeGame();
        // An NStartup is made and destroyed here only for the side effects of its constructor and
        // destructor; nothing of it is kept.
        delete new NStartup();
        game->addStreamSources();
        EXPECT_EQ(NStreamMgr::GetInstance()->GetSourceCount(), 3) << "working folder, Mods/, Engine.ypk";
        NINIFile version;
        // The file is loaded through the stream manager, so the value comes from whichever
        // registered source wins for "Version.ini".
        LoadINIFile(version, "Version.ini", false, false, false);
        NString value;
        EXPECT_TRUE(version.GetValue(NHashedString("Version"), NHashedString("EngineVersion"), value));
        EXPECT_STREQ(value.c_str(), entry.expected);
        // The stream manager is destroyed each time so that the next case registers its sources
        // from scratch and the count of three still holds.
        NStreamMgr::DestroyInstance();
    }
}

// ---- Pre-initialisation -----------------------------------------------------------------

TEST_F(StartupTest, PreinitLoadsTheConfigurationTheVersionAndTheStartupStrings)
{
    // English strings sit at the pack's root, and German ones sit under the "de/" prefix that
    // "Language List.ini" maps to "Deutsch".
    ASSERT_TRUE(WritePack(resources + "Engine.ypk",
                          {{"Version.ini", "[Version]\r\nEngineVersion=42\r\nGameVersion=7\r\n"},
                           {"Language List.ini", "[Prefixes]\r\nDeutsch=de/\r\n"},
                           {"Startup.txt", "Autoglottonym=English\r\n"},
                           {"de/Startup.txt", "Autoglottonym=Deutsch\r\n"},
                           {"General.txt", "FPS=Frames\r\n"},
                           {"de/General.txt", "FPS=Bilder\r\n"}}));
    struct Case {
        const char* language;
        const char* autoglottonym;
        const char* fps;
        bool testMode;
    };
    // An empty language keeps the unprefixed English files, and "Deutsch" selects the de/ files;
    // with "xxx" each string becomes X's of the same length: "English" (7 letters) gives "XXXXXXX"
    // and "Frames" (6) gives "XXXXXX".
    const Case cases[] = {
        {"", "English", "Frames", false},
        {"Deutsch", "Deutsch", "Bilder", false},
        // The test language only switches the test mode on.
        {"xxx", "XXXXXXX", "XXXXXX", true},
    };
    const NHashedString startup("Startup");
    const NHashedString general("General");
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.language);
        // A fresh Config.ini is written for each case with logging on, the case's language and a
        // [Video] Tate value, all of which preinit must pick up.
        WriteFile(userFolder + "Config/Config.ini",
                  std::string("DoLogging: true\r\nLanguage: ") + entry.language + "\r\n[Video]\r\nTate: 1\r\n");
        NBaseGame* game = MakeGame();
        game->preinit();

        EXPECT_TRUE(game->DoLogging()) << "logging follows \"Config.ini\"";
        EXPECT_EQ(game->tate, 1);
        EXPECT_STREQ(game->GetEngineVersion(), "1.08.0042");
        // A positive desktop width shows that preinit also read the screen modes.
        EXPECT_GT(game->desktopWidth, 0);
        NLocMgr* loc = NLocMgr::GetInstance();
        EXPECT_EQ(loc->testMode, entry.testMode);
        EXPECT_STREQ(loc->GetString(startup, NHashedString(), NHashedString("Autoglottonym")).c_str(),
                     entry.autoglottonym);
        EXPECT_STREQ(loc->GetString(general, NHashedString(), NHashedString("FPS")).c_str(), entry.fps);
        NUtilVector<NString> languages;
        loc->GetLanguageList(languages);
        // The language list comes from "Language List.ini", whose only entry is "Deutsch".
        ASSERT_GE(languages.count, 1u);
        EXPECT_STREQ(languages[0].c_str(), "Deutsch");
        languages.free();
        NUtilVector<NString> files;
        loc->GetStringFileNames(files);
        // Five string files are registered, from "Startup.txt" first to "Menus.txt" last; only the
        // two ends are checked.
        ASSERT_EQ(files.count, 5u);
        EXPECT_STREQ(files[0].c_str(), "Startup.txt");
        EXPECT_STREQ(files[4].c_str(), "Menus.txt");
        files.free();

        // Logging was switched on by Config.ini, so the log is written under the per-user folder's
        // Logs/.
        const std::string log = ReadTextFile(userFolder + "Logs/Log.txt");
        // The phase messages must all be found in the log in this order, with the critical
        // localisation step first and the non-critical one after the screen modes.
        const std::vector<long> positions = FindInOrder(
            log, {"#### Load version info.", "YOTL Base Game (1.00.0000) NQEL Game Engine (1.08.0042)",
                  "Loading config vars from file...", "Initializing localization... (CRITICAL)",
                  "AddLocLanguages", "AddLocStringFiles", "Registering console command callbacks...",
                  "Running command line arguments (first pass)...", "Get and parse screen modes...",
                  "Initializing localization... (NON-CRITICAL)"});
        for (long position : positions)
            EXPECT_NE(position, -1) << log;

        // Next case: a fresh process state.
        if (chdir(savedWorkingFolder.c_str()) != 0)
            FAIL();
        // The configuration, the registered core instance and the singletons are torn down so that
        // the next case's preinit starts from a fresh process state.
        NConfigFile::Clear();
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        // The logger goes last, so the next case opens its log again according to its own
        // Config.ini.
        NLogger::DestroyInstance();
    }
}

// ---- Warning boxes ---------------------------------------------------------------------

TEST_F(StartupTest, TheWarningBoxListsTheIdsBetweenHeaderAndFooter)
{
    // A loose General.txt in the resources folder supplies the section whose Header, Footer and
    // per-id lines are joined.
    WriteFile(resources + "General.txt",
              "[DSoundInitWarnings]\r\nHeader=Sound trouble:\r\nFooter=Carry on.\r\nA=First\r\nB=Second\r\n");
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    NLocMgr::GetInstance()->AddStringFile("General.txt");
    // With an empty default path, the strings are read from the unprefixed General.txt.
    NLocMgr::GetInstance()->SetDefaultPath("", false);
    NUtilVector<NHashedString> ids;
    ids.push(NHashedString("A"));
    ids.push(NHashedString("B"));
    // The text is the header, a blank line, one line for each id in the given order, a blank line
    // and the footer: "Sound trouble:" then "First", "Second", then "Carry on.".
    EXPECT_STREQ(BuildInitWarningText(NHashedString("DSoundInitWarnings"), ids).c_str(),
                 "Sound trouble:\n\nFirst\nSecond\n\nCarry on.");
    // NUtilVector does not free its storage by itself, so the ids are released here.
    ids.free();
}

TEST_F(StartupTest, InitWarningsAreShownOnlyWhenSwitchedOn)
{
    // No window for the renderer and no audio driver: both report problems.
    WriteFile(resources + "General.txt",
              "[D3DInitWarnings]\r\nHeader=Graphics trouble:\r\nGLContextFailed=No context.\r\n"
              "[DSoundInitWarnings]\r\nHeader=Sound trouble:\r\nAudioDeviceFailed=No device.\r\n");
    // The unknown audio driver stays in force for both iterations and is restored when the test
    // ends.
    const audiotest::ScopedEnv audioDriver("SDL_AUDIODRIVER", "no-such-driver");
    for (bool show : {true, false}) {
        SCOPED_TRACE(show ? "on" : "off");
        // The stream and localisation managers are destroyed at the end of each iteration, so
        // their folder and string file are registered again each time.
        NStreamMgr::GetInstance()->AddFolder(resources.c_str());
        NLocMgr::GetInstance()->AddStringFile("General.txt");
        NLocMgr::GetInstance()->SetDefaultPath("", false);
        NBaseGame* game = MakeGame();
        // The switch must be set before initSubSystems, which decides whether to show the
        // warnings.
        game->showInitWarnings = show;
        testing::internal::CaptureStderr();
        // With no window and no audio driver, both the renderer and the audio start-up report
        // failures.
        game->initSubSystems();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(NRenderer::GetInstance()->IsInitialised());
        // In headless mode the warning boxes go to stderr; each text (its header, a blank line and
        // the failure's line) has to be there exactly when show is true.
        EXPECT_EQ(errors.find("Graphics trouble:\n\nNo context.\n") != std::string::npos, show) << errors;
        EXPECT_EQ(errors.find("Sound trouble:\n\nNo device.\n") != std::string::npos, show) << errors;

        // Audio is shut down before its singleton is destroyed, and the other singletons follow so
        // that the next iteration starts fresh.
        NAudioMgr::GetInstance()->Shutdown();
        NAudioMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
    }
}

// ---- Post-initialisation ------------------------------------------------------------------

// Without a splash, so that nothing needs the renderer's assets.
class PostinitGame : public NBaseGame {
public:
    // Returning null means postinit has no splash subroutine to start, so no renderer assets are
    // needed.
    NSubroutine* GetSplashCinematic() override { return nullptr; }
    // Tests set this field to decide whether the console may open in demo mode.
    bool AllowConsoleInDemoMode() override { return allowConsoleInDemo; }
    bool allowConsoleInDemo = false;
};

TEST_F(StartupTest, AKeyHeldThroughLoadingIsNoPressInTheFirstFrame)
{
    // The subclass is registered as the core instance before MakeGame is called; MakeGame's return
    // value is not used here.
    PostinitGame* game = new PostinitGame();
    NCore::SetInstance(game);
    MakeGame();
    game->CreateControls();
    // The controls and their default bindings must exist before the held keys are read, or Escape
    // would map to no "Pause" control.
    game->SetUpDefaultControlBindings();
    // A named control (Escape: "Pause") and a hot key (Alt+Return).
    const CompleteInputState held = KeysDown({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN});
    // The input handler reads this snapshot instead of real devices, so the keys count as held all
    // through postinit and the first frame.
    NInputHandler::GetInstance()->SetStateSource(&held);

    game->postinit();
    // postinit restarts the clock once, so the first frame's delta does not include the time spent
    // loading.
    EXPECT_EQ(clock.restarts, 1) << "the first frame's time counts from the end of start-up";
    clock.nextDelta = 1.0f / 60.0f;
    game->BeginFrame();
    // Pause counts as held but not pressed, because the keys were already down in the state taken
    // during start-up.
    EXPECT_FALSE(ControlPressed(NHashedString("General"), NHashedString("Pause"), 0.5f));
    EXPECT_TRUE(ControlHeld(NHashedString("General"), NHashedString("Pause"), 0.5f));
    game->FrameUpdate();
    // An Alt+Return press would switch to fullscreen; staying windowed shows that the hot key saw
    // no press either.
    EXPECT_FALSE(game->videoFlags.fullscreen) << "no Alt+Return press either";
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty()) << "no pause menu";
    // The handler's source is cleared so that nothing reads the local snapshot after it goes out
    // of scope.
    NInputHandler::GetInstance()->SetStateSource(nullptr);
}

TEST_F(StartupTest, StartInConsoleOpensTheConsoleUnlessDemoModeForbidsIt)
{
    struct Case {
        bool demoMode;
        bool allowInDemo;
        bool open;
    };
    // With demo mode off, the console opens; with demo mode on, it opens only when
    // AllowConsoleInDemoMode returns true.
    const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "demo " << entry.demoMode << ", allowed " << entry.allowInDemo);
        PostinitGame* game = new PostinitGame();
        NCore::SetInstance(game);
        MakeGame();
        game->startInConsole = true;
        // Demo mode is set through the test access helper rather than through a field of the game.
        NBaseGameTestAccess::SetDemoMode(*game, entry.demoMode);
        game->allowConsoleInDemo = entry.allowInDemo;
        game->postinit();
        EXPECT_EQ(game->console.IsOpen(), entry.open);
        delete game;
    }
}

}  // namespace
