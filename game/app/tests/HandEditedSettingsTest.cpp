// A hand-edited "Config.ini" and damaged user files through the real start-up
// of the game program, on an X server of its own and under the sanitizers:
// one table of values outside what each family of variables can take (the
// audio streams, the frame rates and fixed steps, the engine's and the game's
// slider ranges, a window larger than the desktop or smaller than one
// room, a size past any whole number a setting holds), each set both in a
// run that goes to the title and in a quick start into the demo. Each run
// must start and end cleanly, with one log line naming each variable and
// the corrected value in the "Config.ini" it writes at exit; the demo run's
// game time must advance.
// The title run also starts on a damaged save beside an earlier damaged copy,
// and on a bindings file of an unknown version: both are kept aside and said
// on standard error.

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace programtest;
using apptest::GameProgram;

struct HandEdit {
    const char* section;   // null: before any section
    const char* key;
    const char* written;   // in the seeded file
    const char* inEffect;  // as the file written at exit holds it
    const char* logged;    // the one line naming the variable; null: none
};

// The X server's screen, which is the desktop: 1280 x 1024.
const HandEdit kHandEdits[] = {
    // The audio streams: every ring is sized and the music thread paced from them.
    {"Audio", "StreamLength", "1e30", "2.000000",
     "Config value \"1e30\" for [Audio].StreamLength is outside 0.01 to 2; 2.000000 is used"},
    {"Audio", "StreamUpdatePercent", "-1", "0.050000",
     "Config value \"-1\" for [Audio].StreamUpdatePercent is outside 0.05 to 0.5; 0.050000 is used"},
    {"Audio", "StreamWriteDelay", "-1", "0.000000",
     "Config value \"-1\" for [Audio].StreamWriteDelay is outside 0 to 0.25; 0.000000 is used"},
    // The frame rates: game time must not stop.
    {nullptr, "MinGameFPS", "1e30", "60.000000",
     "Config value \"1e30\" for [NULL].MinGameFPS is outside 0 to 60; 60.000000 is used"},
    // A fixed step so short that the frame's step loop never ends.
    {nullptr, "FixedGameFPS", "1e30", "1000.000000",
     "Config value \"1e30\" for [NULL].FixedGameFPS is outside 0 to 1000; 1000.000000 is used"},
    // The engine's sliders.
    {"Video", "Brightness", "1e30", "1.000000",
     "Config value \"1e30\" for [Video].Brightness is outside -1 to 1; 1.000000 is used"},
    {"Audio", "MasterVolume", "1e30", "1.000000",
     "Config value \"1e30\" for [Audio].MasterVolume is outside 0 to 1; 1.000000 is used"},
    {"Audio", "SoundVolume", "-5", "0.000000",
     "Config value \"-5\" for [Audio].SoundVolume is outside 0 to 1; 0.000000 is used"},
    {"Input", "MouseScalar", "-1e30", "-5.000000",
     "Config value \"-1e30\" for [Input].MouseScalar is outside -5 to 5; -5.000000 is used"},
    // The game's sliders.
    {nullptr, "FOV", "-1e30", "0.050000",
     "Config value \"-1e30\" for [NULL].FOV is outside 0.05 to 60; 0.050000 is used"},
    {"CRT", "Barrel", "-1e30", "-0.500000",
     "Config value \"-1e30\" for [CRT].Barrel is outside -0.5 to 2; -0.500000 is used"},
    {"Lighting", "SpecularPower", "1e9", "200.000000",
     "Config value \"1e9\" for [Lighting].SpecularPower is outside 5 to 200; 200.000000 is used"},
    // A window larger than the desktop is the desktop's size, and stays a window.
    {"Video", "WidthWindowed", "5000", "1280",
     "Video: WidthWindowed 5000 is more than the display and the renderer allow; 1280 is used"},
    {"Video", "HeightWindowed", "5000", "1024",
     "Video: HeightWindowed 5000 is more than the display and the renderer allow; 1024 is used"},
    // A full-screen size below one room's size is raised to it.
    {"Video", "WidthFullscreen", "1", "256", "Video: WidthFullscreen 1 is less than one room's size; 256 is used"},
    // A size past what any whole-number setting holds is said as written.
    {"Video", "HeightFullscreen", "99999999999", "1024",
     "Config value \"99999999999\" for [Video].HeightFullscreen not understood; kept the old value"},
    // The anti-aliasing level, which no page offers.
    {"Video", "FXAA", "99", "4", "Config value \"99\" for [Video].FXAA is outside 0 to 4; 4 is used"},
    {"Video", "Fullscreen", "false", "false", nullptr},
};

// The seeded file: logging on, then the table, each line in its section.
std::string HandEditedConfig()
{
    std::map<std::string, std::string> sections;
    sections[""] = "DoLogging: true\r\nShowInitWarnings: true\r\n";
    sections["Video"] = "FullscreenWindowed: false\r\nVSync: false\r\n";
    for (const HandEdit& edit : kHandEdits)
        sections[edit.section != nullptr ? edit.section : ""] += std::string(edit.key) + ": " + edit.written + "\r\n";
    std::string text = sections[""];
    for (const auto& [name, lines] : sections) {
        if (!name.empty())
            text += "\r\n[" + name + "]\r\n" + lines;
    }
    return text;
}

// "section.key" to value, as the file holds them ("" for no section).
std::map<std::string, std::string> ReadConfigValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            values[section + "." + line.substr(0, colon)] = line.substr(colon + 2);
    }
    return values;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// One line in the log per variable, and the corrected value in the file the
// run wrote at exit.
void ExpectEveryEditCorrected(const EngineProgramRun& run)
{
    const std::string log = run.Log();
    const std::map<std::string, std::string> saved = ReadConfigValues(ReadTextFile(run.userFolder + "Config/Config.ini"));
    for (const HandEdit& edit : kHandEdits) {
        SCOPED_TRACE(edit.key);
        const std::string name = std::string(edit.section != nullptr ? edit.section : "") + "." + edit.key;
        const auto value = saved.find(name);
        ASSERT_NE(value, saved.end()) << "not in the file written at exit";
        EXPECT_EQ(value->second, edit.inEffect);
        if (edit.logged == nullptr)
            continue;
        EXPECT_EQ(CountOf(log, edit.logged), 1u) << log.substr(0, 6000);
        // No other line about it.
        EXPECT_EQ(CountOf(log, std::string(".") + edit.key + " is outside") +
                      CountOf(log, std::string(".") + edit.key + " not understood") +
                      CountOf(log, std::string("Video: ") + edit.key + " "),
                  1u);
    }
}

void ExpectCleanExit(int status, const EngineProgramRun& run)
{
    ASSERT_NE(status, -1) << "the program did not end\n" << run.Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
}

TEST(HandEditedSettings, TheTitleRunCorrectsEveryValueAndKeepsTheDamagedFiles)
{
    if (!EngineProgramRun::CanRun("quorvane"))
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run(GameProgram());
    run.SeedConfig(HandEditedConfig());
    const std::string saves = run.userFolder + "Saves/";
    ASSERT_EQ(std::system(("mkdir -p '" + saves + "'").c_str()), 0);
    const std::string save = saves + "autosave.ysd";
    // Version 1.1, claiming more entries than its ten bytes after the header hold.
    const std::string damagedSave(".ysd\x01\x00\x01\x00\xff\xff\xff\x7f cut short", 22);
    ASSERT_TRUE(WriteFile(save, damagedSave));
    ASSERT_TRUE(WriteFile(save + ".bad", "an earlier damaged save"));
    const std::string bindings = run.userFolder + "Config/ControlBindings.bnd";
    const std::string damagedBindings("xbnd\x02\x00\x00\x00nqel", 12);
    ASSERT_TRUE(WriteFile(bindings, damagedBindings));

    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    // The title page pauses the game.
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
    ASSERT_TRUE(run.WaitForLogLine("Pausing")) << run.Stderr() << run.Log();
    ASSERT_TRUE(run.FocusWindow()) << "the window never showed\n" << run.Stderr();
    ASSERT_TRUE(run.HoldKeys("alt+F4"));
    ExpectCleanExit(run.WaitForExit(), run);
    ExpectEveryEditCorrected(run);

    // Each damaged file is said on standard error (and in the log) and kept
    // whole; the earlier copy of the save keeps its name.
    const std::string said = run.Stderr();
    const std::string log = run.Log();
    const std::string saveLine = "The save file " + save + " claims 2147483647 entries, more than its 10 bytes can "
                                 "hold: nothing of it was loaded, and it is kept as " + save + ".bad.2";
    const std::string bindingsLine = "The control bindings file " + bindings + " has the unknown version 2: the "
                                     "default bindings are used, and the file is kept as " + bindings + ".bad";
    for (const std::string& line : {saveLine, bindingsLine}) {
        EXPECT_EQ(CountOf(said, line + "\n"), 1u) << said;
        EXPECT_EQ(CountOf(log, line + "\r\n"), 1u);
    }
    EXPECT_EQ(ReadTextFile(save + ".bad"), "an earlier damaged save");
    EXPECT_EQ(ReadTextFile(save + ".bad.2"), damagedSave);
    EXPECT_EQ(ReadTextFile(bindings + ".bad"), damagedBindings);
    // The exit wrote the bindings in use, the defaults.
    EXPECT_EQ(ReadTextFile(bindings), ReadTextFile(std::string(QV_TEST_FIXTURES) + "/ControlBindings.expected.bnd"));
}

class HandEditedSettingsDemoTest : public apptest::QuorvaneGameTest {};

TEST_F(HandEditedSettingsDemoTest, AQuickStartIntoTheDemoCorrectsEveryValueAndGameTimeRuns)
{
    if (!scriptedrun::ScriptedRun::CanRun())
        GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    scriptedrun::ScriptedRun scripted;
    scripted.config = HandEditedConfig();
    constexpr int kLastStep = 20;
    ASSERT_TRUE(scripted.Run(game, "", kLastStep, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ExpectCleanExit(scripted.status, scripted.run);
    // Every fixed step came, in the demo's town.
    ASSERT_EQ(scripted.trace.size(), size_t(kLastStep)) << scripted.Explain();
    EXPECT_EQ(scripted.trace.back().map, "Town");
    ExpectEveryEditCorrected(scripted.run);
}

}  // namespace
