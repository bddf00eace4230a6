// The engine's configuration variables on a plain game object: the first
// "Config.ini" of a fresh installation byte for byte, the windowed default
// chosen from the desktop, window sizes kept inside the desktop, and what
// each change callback does with a value.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/tests/ConsoleTestSupport.h"
#include "engine/shell/tests/HashedNameSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

using qvtest::Name;

class EngineConfigTest : public ConfiguredGameTest {
protected:
    // Registration as preinit runs it, from a cached desktop size.
    void Register(int desktopWidth, int desktopHeight)
    {
        // Clearing first lets one test register again, as the windowed-default cases do once per
        // desktop size, each time into an emptied table.
        NConfigFile::Clear();
        // Registration derives the window sizes from these two fields, so they must be set before
        // registerConfigVars runs.
        game->desktopWidth = desktopWidth;
        game->desktopHeight = desktopHeight;
        game->registerConfigVars();
    }

    // A null section addresses the variables outside any section, which the table keys by the
    // empty hashed name. The result is whether SetConfigFromText took the text; out-of-range text
    // is still taken and corrected.
    bool Set(const char* section, const char* name, const char* text)
    {
        return NConfigFile::SetConfigFromText(section != nullptr ? Name(section) : NHashedString(), Name(name),
                                              text);
    }

    TempUserFolder folder;
};

// The fixture's bytes with each section and variable name spelled as the
// name table spells it: a name keeps the case of the process's first
// spelling, which may be another test's ("language", a console word).
std::string ExpectedConfigIni()
{
    // The fixture is split into lines ending in "\r\n", and each line keeps that terminator. A
    // last line without one runs to the end of the file.
    const std::string fixture = ReadBytes(QV_TEST_FIXTURES "/Config.ini");
    // Name hashes the text, and GetString gives back the spelling first seen for that hash in this
    // process.
    auto spelled = [](const std::string& name) { return std::string(Name(name.c_str()).GetString()); };
    std::string expected;
    size_t start = 0;
    while (start < fixture.size()) {
        size_t end = fixture.find("\r\n", start);
        // Moving `end` past the two terminator bytes makes the next line start right after them,
        // and `substr` copies them along.
        end = end == std::string::npos ? fixture.size() : end + 2;
        const std::string line = fixture.substr(start, end - start);
        const size_t colon = line.find(": ");
        // A header such as "[Video]\r\n" gives substr(1, 6 - 1), which is "Video", rebuilt as "["
        // + spelling + "]\r\n". A "Name: value\r\n" line keeps everything from ": " onward and
        // respells only the name. Blank and other lines are copied unchanged.
        if (line.size() > 3 && line[0] == '[')
            expected += "[" + spelled(line.substr(1, line.find(']') - 1)) + "]\r\n";
        else if (colon != std::string::npos)
            expected += spelled(line.substr(0, colon)) + line.substr(colon);
        else
            expected += line;
        start = end;
    }
    return expected;
}

TEST_F(EngineConfigTest, FreshInstallationWritesTheExpectedConfigIni)
{
    // The fullscreen size is copied from this desktop, so the desktop decides the sizes written to
    // the new file.
    Register(1920, 1080);
    // Logging keeps its default, so a new file records it as on.
    const std::string path = folder.Path("Config.ini");
    // Loading a path with no file behind it writes one with every default, which is then compared
    // byte for byte.
    NConfigFile::Load(path.c_str());
    EXPECT_EQ(ReadBytes(path), ExpectedConfigIni());

    // The file reads back to the same values.
    Set("Video", "BackgroundColor", "1,1,1,1");
    Set(nullptr, "MinGameFPS", "30");
    NConfigFile::Load(path.c_str());
    EXPECT_EQ(game->backgroundColor.x, 0.0f);
    EXPECT_EQ(game->backgroundColor.w, 1.0f);
    EXPECT_EQ(game->minGameFPS, 10.0f);
    // Saving after the reload reproduces the same bytes, so loading and saving keep a fresh file
    // unchanged.
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    EXPECT_EQ(ReadBytes(path), ExpectedConfigIni());
}

TEST_F(EngineConfigTest, RegistrationCountsAndRanges)
{
    Register(1920, 1080);
    // The four sections are the unnamed one, Video, Audio and Input, holding 18 + 15 + 8 + 4 = 45
    // variables. Adding or removing a registration changes these counts and the expected file.
    EXPECT_EQ(NConfigFile::GetNumSections(), 4u);
    EXPECT_EQ(NConfigFile::GetNumVariables(NHashedString()), 18u);
    EXPECT_EQ(NConfigFile::GetNumVariables(Name("Video")), 15u);
    EXPECT_EQ(NConfigFile::GetNumVariables(Name("Audio")), 8u);
    EXPECT_EQ(NConfigFile::GetNumVariables(Name("Input")), 4u);

    struct Range {
        const char* section;
        const char* name;
        float step, minimum, maximum;
    };
    const Range ranges[] = {{"Video", "Brightness", 0.05f, -1.0f, 1.0f},
                            {"Audio", "MasterVolume", 0.05f, 0.0f, 1.0f},
                            {"Audio", "MusicVolume", 0.05f, 0.0f, 1.0f},
                            {"Audio", "SoundVolume", 0.05f, 0.0f, 1.0f},
                            {"Input", "MouseScalar", 0.25f, -5.0f, 5.0f},
                            {nullptr, "MinGameFPS", 1.0f, 0.0f, 60.0f},
                            {nullptr, "FixedEngineFPS", 1.0f, 0.0f, 1000.0f},
                            {nullptr, "FixedGameFPS", 1.0f, 0.0f, 1000.0f},
                            {"Video", "FXAA", 1.0f, 0.0f, 4.0f},
                            {"Audio", "StreamLength", 0.05f, 0.01f, 2.0f},
                            {"Audio", "StreamUpdatePercent", 0.05f, 0.05f, 0.5f},
                            {"Audio", "StreamWriteDelay", 0.01f, 0.0f, 0.25f}};
    for (const Range& range : ranges) {
        float step = 0, minimum = 0, maximum = 0, defaultValue = 0, current = 0;
        // The default must lie inside the reported range. Step, minimum and maximum are compared
        // exactly, so even a float literal that rounds differently fails here.
        NConfigFile::GetRange(range.section != nullptr ? Name(range.section) : NHashedString(), Name(range.name), step,
                              minimum, maximum, defaultValue, current);
        EXPECT_GE(defaultValue, minimum) << range.name;
        EXPECT_LE(defaultValue, maximum) << range.name;
        EXPECT_EQ(step, range.step) << range.name;
        EXPECT_EQ(minimum, range.minimum) << range.name;
        EXPECT_EQ(maximum, range.maximum) << range.name;
    }
    // Ranges come after the registrations and create nothing new.
    EXPECT_EQ(NConfigFile::GetNumVariables(Name("Input")), 4u);
}

TEST_F(EngineConfigTest, WindowedDefaultIsTheFirstSizeInsideTheDesktop)
{
    struct Case {
        int desktopWidth, desktopHeight;
        int width, height;
    };
    // The smallest default on a desktop smaller still is kept to the desktop.
    const Case cases[] = {{1920, 1080, 1024, 768}, {1024, 768, 800, 600}, {1025, 769, 1024, 768},
                          {800, 600, 640, 480},    {320, 240, 320, 240},  {100, 50, 100, 50},
                          {-1, -1, 320, 240}};
    // The first size below the desktop in both directions is chosen. 1024 x 768 gives 800 x 600,
    // because an equal size does not count, while 1025 x 769 allows 1024 x 768. Below 320 x 240
    // the desktop itself is used (100 x 50). A desktop of -1 x -1 keeps 320 x 240.
    for (const Case& c : cases) {
        Register(c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(game->widthWindowed, c.width) << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(game->heightWindowed, c.height) << c.desktopWidth << "x" << c.desktopHeight;
        // The full-screen size is the desktop unchanged, even -1 x -1.
        EXPECT_EQ(game->widthFullscreen, c.desktopWidth);
        EXPECT_EQ(game->heightFullscreen, c.desktopHeight);
    }
}

TEST_F(EngineConfigTest, AWindowSizeIsKeptInsideTheDesktopAsItIsSet)
{
    Register(1280, 1024);
    struct Case {
        const char* name;
        const char* text;
        int32_t* stored;
        int32_t expected;
    };
    // The cases run in order against one registration. The floor of 256 x 224 holds for windowed
    // and full-screen sizes alike, but only the windowed sizes are capped at the 1280 x 1024
    // desktop. Even 2000000000 is accepted and comes out as 1024.
    const Case cases[] = {
        // Below one room's size, a picture nobody could see or change.
        {"HeightWindowed", "1", &game->heightWindowed, 224},
        {"WidthWindowed", "12", &game->widthWindowed, 256},
        {"HeightFullscreen", "100", &game->heightFullscreen, 224},
        {"WidthWindowed", "256", &game->widthWindowed, 256},
        {"WidthWindowed", "20000", &game->widthWindowed, 1280},
        {"HeightWindowed", "2000000000", &game->heightWindowed, 1024},
        {"WidthWindowed", "800", &game->widthWindowed, 800},
        // Full-screen sizes are the back buffer's when stretched: only the
        // renderer limits them, and it is not running here.
        {"WidthFullscreen", "20000", &game->widthFullscreen, 20000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Set("Video", c.name, c.text)) << c.name;
        EXPECT_EQ(*c.stored, c.expected) << c.name << " " << c.text;
    }
    const std::string path = folder.Path("Config.ini");
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    // The corrected value is what the table holds, so the save writes 1024 and not the text that
    // was set.
    EXPECT_NE(ReadBytes(path).find("HeightWindowed: 1024\r\n"), std::string::npos) << "the limited size is saved";
}

TEST_F(EngineConfigTest, CallbacksCarryValuesToTheirUsers)
{
    // The groups exist before Register because the callbacks that run at registration set the
    // volume of groups already created. The checks below show those volumes at 0.7 and 0.3.
    NAudioMgr* audio = NAudioMgr::GetInstance();
    NSoundGroup* sounds = audio->CreateSoundGroup(game->GetAudioGroupSFX());
    NSoundGroup* music = audio->CreateSoundGroup(game->GetAudioGroupBGM());
    Register(1920, 1080);

    // At registration each callback ran with the default.
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.7f);
    EXPECT_FLOAT_EQ(sounds->GetVolume(), 0.7f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.3f);
    EXPECT_EQ(game->brightnessFactor, 1.0f);
    EXPECT_EQ(game->GetMaxGameStep(), 0.1f);
    EXPECT_EQ(NInputHandler::GetInstance()->GetMouseScale(), 1.0f);

    struct Case {
        const char* section;
        const char* name;
        const char* text;
        std::function<float()> observed;
        float expected;
    };
    NInputHandler* input = NInputHandler::GetInstance();
    // Each case sets its text and then reads the effect where it is used. Tate outside 0 to 3
    // becomes 0, and PixelSize below 1 becomes 1. MouseScalar s gives 1 + s from zero up and 1 /
    // (1 - s) below zero: 5 gives 6, -5 gives 1/6. Brightness 1 gives a factor of 0.5 and -1 gives
    // 2. Frame rates become steps of 1/fps, so 50 gives 0.02. The step is held between 0.001 and 1
    // s, and 0 or a negative rate gives 0. MinGameFPS is capped at 60, so 1e30 gives 1/60.
    // StreamWriteDelay is kept between 0 and 0.25.
    const Case cases[] = {
        {"Video", "Tate", "4", [&] { return float(game->tate); }, 0.0f},
        {"Video", "Tate", "-1", [&] { return float(game->tate); }, 0.0f},
        {"Video", "Tate", "3", [&] { return float(game->tate); }, 3.0f},
        {"Video", "PixelSize", "0.5", [&] { return game->pixelSize; }, 1.0f},
        {"Video", "PixelSize", "3", [&] { return game->pixelSize; }, 3.0f},
        {"Video", "Brightness", "1", [&] { return game->brightnessFactor; }, 0.5f},
        {"Video", "Brightness", "-1", [&] { return game->brightnessFactor; }, 2.0f},
        {"Input", "MouseScalar", "-1", [&] { return input->GetMouseScale(); }, 0.5f},
        {"Input", "MouseScalar", "1", [&] { return input->GetMouseScale(); }, 2.0f},
        {"Input", "MouseScalar", "-5", [&] { return input->GetMouseScale(); }, 1.0f / 6.0f},
        {"Input", "MouseScalar", "5", [&] { return input->GetMouseScale(); }, 6.0f},
        {nullptr, "FixedEngineFPS", "50", [&] { return game->GetFixedEngineStep(); }, 0.02f},
        // Past the range, from the console: a step of 1e-30 s would stop the
        // clock, one of 1e30 s never come.
        {nullptr, "FixedEngineFPS", "1e30", [&] { return game->GetFixedEngineStep(); }, 0.001f},
        {nullptr, "FixedEngineFPS", "1e-30", [&] { return game->GetFixedEngineStep(); }, 1.0f},
        {nullptr, "FixedEngineFPS", "0", [&] { return game->GetFixedEngineStep(); }, 0.0f},
        {nullptr, "FixedGameFPS", "1e30", [&] { return game->GetFixedGameStep(); }, 0.001f},
        {nullptr, "FixedGameFPS", "1e-30", [&] { return game->GetFixedGameStep(); }, 1.0f},
        {nullptr, "FixedGameFPS", "-60", [&] { return game->GetFixedGameStep(); }, 0.0f},
        {nullptr, "MinGameFPS", "20", [&] { return game->GetMaxGameStep(); }, 0.05f},
        {nullptr, "MinGameFPS", "0", [&] { return game->GetMaxGameStep(); }, 0.0f},
        // Set from the console, past the range that "Config.ini" is held to:
        // the users of the value still keep it sane.
        {nullptr, "MinGameFPS", "1e30", [&] { return game->GetMaxGameStep(); }, 1.0f / 60.0f},
        {"Audio", "MasterVolume", "0.5", [&] { return audio->GetMasterVolume(); }, 0.5f},
        {"Audio", "SoundVolume", "0.2", [&] { return sounds->GetVolume(); }, 0.2f},
        {"Audio", "SoundVolume", "0.4", [&] { return audio->GetSoundVolume(); }, 0.4f},
        {"Audio", "MusicVolume", "0.9", [&] { return music->GetVolume(); }, 0.9f},
        {"Audio", "MusicVolume", "0.8", [&] { return audio->GetMusicVolume(); }, 0.8f},
        {"Audio", "StreamWriteDelay", "0.125", [&] { return audio->GetStreamWriteDelay(); }, 0.125f},
        {"Audio", "StreamWriteDelay", "-1", [&] { return audio->GetStreamWriteDelay(); }, 0.0f},
        {"Audio", "StreamWriteDelay", "1e30", [&] { return audio->GetStreamWriteDelay(); }, 0.25f},
        {"Audio", "ZuvuvEvedoExclusiveChannels", "on",
         [&] { return audio->GetZuvuvEvedoExclusiveChannels() ? 1.0f : 0.0f; }, 1.0f},
    };
    // The lambdas capture by reference, so each reads the state left by its own Set. A refused
    // text stops the test, because the later cases build on it.
    for (const Case& c : cases) {
        ASSERT_TRUE(Set(c.section, c.name, c.text)) << c.name;
        EXPECT_FLOAT_EQ(c.observed(), c.expected) << c.name << " = " << c.text;
    }
}

TEST_F(EngineConfigTest, CorrectedTateAndPixelSizeAreLogged)
{
    Register(1920, 1080);
    struct Case {
        const char* name;
        const char* text;
        const char* logged;  // null: no line
    };
    const Case cases[] = {
        {"Tate", "7", "Config value \"7\" for [Video].Tate is outside 0 to 3; 0 is used"},
        {"Tate", "-1", "Config value \"-1\" for [Video].Tate is outside 0 to 3; 0 is used"},
        {"Tate", "2", nullptr},
        {"PixelSize", "0.5", "Config value \"0.5\" for [Video].PixelSize is below 1; 1 is used"},
        {"PixelSize", "2", nullptr},
    };
    for (const Case& c : cases) {
        // The corrections are logged to standard output, which is captured around each Set alone.
        testing::internal::CaptureStdout();
        Set("Video", c.name, c.text);
        const std::string output = testing::internal::GetCapturedStdout();
        if (c.logged != nullptr)
            EXPECT_NE(output.find(c.logged), std::string::npos) << c.name << " = " << c.text << ": " << output;
        else
            EXPECT_EQ(output.find("Config value"), std::string::npos) << c.name << " = " << c.text << ": " << output;
    }
    // The last, valid values of each variable are the ones kept.
    EXPECT_EQ(game->pixelSize, 2.0f);
    EXPECT_EQ(game->tate, 2);
}

TEST_F(EngineConfigTest, LanguageAndScreenshotFormatCallbacks)
{
    Register(1920, 1080);
    NLocMgr* loc = NLocMgr::GetInstance();
    EXPECT_FALSE(loc->testMode);
    // "XXX" turns localisation test mode on, and an empty language turns it off again.
    Set(nullptr, "Language", "XXX");
    EXPECT_TRUE(loc->testMode);
    EXPECT_FALSE(loc->IsLanguageChosen()) << "the test language shows the default strings";
    Set(nullptr, "Language", "");
    EXPECT_FALSE(loc->testMode);

    struct Case {
        const char* text;
        const char* stored;
    };
    // Names are matched without regard to case or dots, and "JPEG" is stored as "jpg". "default"
    // gives png. The stored text is itself compared without regard to case.
    const Case cases[] = {{"JPEG", "jpg"}, {"jpg", "jpg"}, {"B.M.P", "bmp"}, {"dds", "dds"},
                          {"PNG", "png"},  {"tga", "tga"}, {"default", "png"}};
    for (const Case& c : cases) {
        Set(nullptr, "ScreenshotFormat", c.text);
        EXPECT_TRUE(NString(game->screenshotFormat.GetString()).EqualsNoCase(c.stored)) << c.text;
    }
}

}  // namespace
