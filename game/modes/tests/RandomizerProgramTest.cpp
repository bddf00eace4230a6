// The randomizer in the game program end to end, on an X server of its own,
// keys tapped with xdotool and its own screenshots read back (CRT simulation
// off): from the title, New Game, a seed typed into the choice's entry and
// Random start the demo campaign randomized; once it has loaded, standard
// output lists the locations it read, and the save holds the seed; the pause
// page's critical-path entry shows the generation's log, a row of text for
// each of its lines where the log's label stands, and the footer in the top
// left corner; Back shows the pause page again.

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

using menuprogram::Screenshot;
using programtest::EngineProgramRun;

using randomizertest::kGamePack;
constexpr const char* kSeed = "abcd efgh";
// The seed the choice's entry shows at first: four letters, a space, four.
constexpr int kShownSeedLength = 9;

// The log's label: centred at (512, 448), rows of half-size text 28 units
// apart. The footer: top left at (32, 32), three rows.
constexpr float kLogY = 448.0f;
constexpr float kRowHeight = 28.0f;
constexpr float kFooterX = 32.0f;
constexpr float kFooterY = 32.0f;
// The choice's Original row: left-aligned at x 256, text size 0.75.
constexpr float kOriginalRow = 328.0f;
// The pause page of a randomized game: five entries 56 units apart around
// y 384, the critical path's the fourth.
constexpr float kPauseFirstRow = 272.0f;
constexpr float kCritPathRow = 440.0f;

// A label's colour, (192, 192, 192), with the font's own edges.
bool IsLabelGrey(int red, int green, int blue)
{
    return red >= 160 && red <= 215 && std::abs(red - green) <= 10 && std::abs(green - blue) <= 10;
}

// Label pixels in a band of menu rows across the page.
int LabelPixels(const Screenshot& shot, float top, float bottom)
{
    return shot.Count(shot.MenuX(64.0f), shot.MenuY(top), shot.MenuX(960.0f), shot.MenuY(bottom), IsLabelGrey);
}

// The lines of text that list a location as read: "<file> (<global>, <id>)".
std::set<std::string> ListedLocations(const std::string& output)
{
    static const std::regex line("^\\S+\\.ydd \\((true|false), .*\\)$");
    std::set<std::string> listed;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        if (std::regex_match(text, line))
            listed.insert(text);
    }
    return listed;
}

}  // namespace

class RandomizerProgramTest : public randomizertest::RandomizerTest {
protected:
    void SetUp() override
    {
        randomizertest::RandomizerTest::SetUp();
        if (!EngineProgramRun::CanRun("quorvane"))
            GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    }

    // Screenshots, ten frames apart, until one passes the test, 60 at most;
    // the last one taken.
    template <class Test>
    static Screenshot ShotUntil(EngineProgramRun& run, menuprogram::Frames& frames, Test test)
    {
        Screenshot shot(frames.Screenshot());
        for (int attempt = 1; attempt < 60 && !(shot.IsComplete() && test(shot)); ++attempt) {
            run.WaitForFrames(10);
            shot = Screenshot(frames.Screenshot());
        }
        return shot;
    }
};

TEST_F(RandomizerProgramTest, ATypedSeedRandomizesTheCampaignAndThePausePageShowsItsCriticalPath)
{
    // The same generation in this process: the log's lines and the
    // campaign's locations.
    ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kGamePack)) << "no game pack at " << kGamePack;
    GenerateRandomizedWorld(game->GetLocationMap(),
                            HashStringPJW(RandomizerComponent::NormalizeSeed(NString(kSeed)).c_str()));
    const std::string log = RandomizerCriticalPath.c_str();
    ASSERT_FALSE(log.empty());
    const int logLines = int(std::count(log.begin(), log.end(), '\n')) + (log.back() == '\n' ? 0 : 1);
    NUtilVector<LocationKey> table;
    BuildRandomizerLocationTable(table);
    ASSERT_GT(table.count, 0u);

    EngineProgramRun run(apptest::GameProgram());
    run.SeedConfig(std::string(programtest::kSmallWindowConfig) + "CRTSim: false\r\n");
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    menuprogram::WaitForFirstPage(run);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);

    // The prompt, then New Game: the randomizer's choice on Original.
    for (const char* key : {"Return", "Return"})
        frames.Step(key);
    const auto originalSelected = [](const Screenshot& shot) {
        return shot.Count(shot.MenuX(256.0f), shot.MenuY(kOriginalRow - 16.0f), shot.MenuX(672.0f),
                          shot.MenuY(kOriginalRow + 16.0f), menuprogram::IsWhite) > 100;
    };
    ASSERT_TRUE(originalSelected(ShotUntil(run, frames, originalSelected))) << "no choice on Original";
    // Right of Seed, the seed's entry: edited, emptied a key a frame, typed,
    // committed; then Random, the row above.
    for (const char* key : {"Down", "Down", "Right", "Return"})
        frames.Step(key);
    for (int i = 0; i < kShownSeedLength; ++i)
        frames.Step("BackSpace");
    ASSERT_TRUE(run.TypeText(kSeed));
    for (const char* key : {"Return", "Up", "Return"})
        frames.Step(key);
    ASSERT_TRUE(run.WaitFor([&] { return !ListedLocations(run.Stdout()).empty(); }))
        << "no location listed\n"
        << run.Log();
    // In play once the loading page has closed: unpaused since the last pause.
    ASSERT_TRUE(run.WaitFor(
        [&] {
            const std::string log = run.Log();
            const size_t unpaused = log.rfind(": Unpausing");
            const size_t paused = log.rfind(": Pausing");
            return unpaused != std::string::npos && (paused == std::string::npos || unpaused > paused);
        }))
        << run.Log();

    // Every location of the campaign listed once, a shared offer once.
    const std::set<std::string> listed = ListedLocations(run.Stdout());
    std::set<std::string> expected;
    std::set<std::string> globalIds;
    for (uint32_t i = 0; i < table.count; ++i) {
        const LocationKey& key = table[i];
        if (key.global) {
            globalIds.insert(NameText(key.globalId));
            continue;
        }
        expected.insert(FormatTempString("%s (false, %s)", NameText(key.file), NameText(key.globalId)));
    }
    std::set<std::string> listedGlobalIds;
    for (const std::string& line : listed) {
        const size_t open = line.rfind(" (true, ");
        if (open != std::string::npos) {
            EXPECT_TRUE(listedGlobalIds.insert(line.substr(open + 8, line.size() - open - 9)).second) << line;
        } else {
            EXPECT_EQ(expected.count(line), 1u) << "not a location: " << line;
        }
    }
    EXPECT_EQ(listed.size() - listedGlobalIds.size(), expected.size());
    EXPECT_EQ(listedGlobalIds, globalIds);

    // Escape pauses; the critical path's entry opens its page: a row of
    // text for each line of the log, none above or below, and the footer.
    for (const char* key : {"Escape", "Down", "Down", "Down", "Return"})
        frames.Step(key);
    const float logTop = kLogY - kRowHeight * float(logLines) * 0.5f;
    const float logBottom = logTop + kRowHeight * float(logLines);
    const Screenshot page =
        ShotUntil(run, frames, [&](const Screenshot& shot) { return LabelPixels(shot, logTop + 4.0f, logTop + 24.0f) > 40; });
    ASSERT_TRUE(page.IsComplete());
    for (int row = 0; row < logLines; ++row) {
        const float top = logTop + kRowHeight * float(row);
        EXPECT_GT(LabelPixels(page, top + 4.0f, top + 24.0f), 40) << "log line " << row + 1;
    }
    EXPECT_EQ(LabelPixels(page, logTop - 56.0f, logTop - 4.0f), 0) << "above the log";
    EXPECT_EQ(LabelPixels(page, logBottom + 4.0f, logBottom + 56.0f), 0) << "below the log";
    EXPECT_GT(page.Count(page.MenuX(kFooterX), page.MenuY(kFooterY), page.MenuX(kFooterX + 320.0f),
                         page.MenuY(kFooterY + 3.0f * kRowHeight), IsLabelGrey),
              200)
        << "the footer";

    // Back: the pause page, its critical path's entry still selected.
    frames.Step("Escape");
    const Screenshot pause = ShotUntil(run, frames, [](const Screenshot& shot) {
        return menuprogram::CountInCentreRow(shot, kCritPathRow, menuprogram::IsWhite) > 100;
    });
    EXPECT_GT(menuprogram::CountInCentreRow(pause, kCritPathRow, menuprogram::IsWhite), 100) << "the critical path";
    EXPECT_GT(menuprogram::CountInCentreRow(pause, kPauseFirstRow, menuprogram::IsTextGrey), 100) << "Resume";
    EXPECT_EQ(LabelPixels(pause, logTop + 4.0f, logTop + 24.0f), 0) << "the log has gone";

    ASSERT_TRUE(run.HoldKeys("alt+F4"));
    menuprogram::ExpectEndsWell(run, "Alt+F4");
    EXPECT_NE(programtest::ReadTextFile(run.userFolder + "Saves/autosave.ysd").find(kSeed), std::string::npos)
        << "the typed seed saved";
}
