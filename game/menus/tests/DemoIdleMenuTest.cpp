// The demo's idle countdown on the started game: its widgets and count for
// each way it is opened, Resume and Back, the one reset at the end although
// the page ticks through its fade-out, a countdown text that is no format,
// and the player's idle time on the pause page and on the options page.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using namespace menugametest;

class DemoIdleMenuTest : public MenuGameTest {
protected:
    static std::string Label(const DemoIdleMenu& page) { return page.countdownLabel->text.c_str(); }

    // The demo campaign entered, its menu closer run out.
    void EnterTown()
    {
        StartPlay({.campaign = "HXB.qdd"});
        Frame();
    }
};

TEST_F(DemoIdleMenuTest, EachWayOfOpeningCountsDownItsOwnSeconds)
{
    if (!Ready())
        return;
    struct Case {
        bool noResume;
        float seconds;
        float from;
        int first;  // the whole seconds shown first
    };
    const Case cases[] = {{false, -1.0f, 15.99f, 15}, {false, 0.0f, 15.99f, 15}, {true, 5.99f, 5.99f, 5}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.noResume) + " " + std::to_string(test.seconds));
        DemoIdleMenu* page = new DemoIdleMenu(test.noResume, test.seconds);
        EXPECT_FLOAT_EQ(page->countdown, test.from);
        const NMenuButton* resume = FindWidget(*page, "Resume");
        EXPECT_EQ(resume != nullptr, !test.noResume);
        if (resume != nullptr) {
            EXPECT_EQ(resume->anchorX, 512.0f);
            EXPECT_EQ(resume->anchorY, 480.0f);
            EXPECT_EQ(std::string(resume->text.c_str()), "Keep Playing");
        }
        EXPECT_EQ(page->countdownLabel->anchorX, 512.0f);
        EXPECT_EQ(page->countdownLabel->anchorY, 400.0f);
        EXPECT_EQ(Label(*page), "Back to the title in " + std::to_string(test.first));
        EXPECT_EQ(page->underlays.count, 1u);

        // Every whole second shows, 0 through the last one; the countdown
        // runs on while the game is paused.
        menus->OpenMenu(page, MenuNavigation_Forward);
        std::vector<std::string> shown;
        while (page->countdown > 0.05f) {
            Frame(0.05f);
            ASSERT_EQ(menus->GetTopMenu(), page);
            EXPECT_TRUE(game->IsPaused());
            if (shown.empty() || shown.back() != Label(*page))
                shown.push_back(Label(*page));
            if (test.noResume) {
                // Nothing to select, and Back leaves it where it is.
                EXPECT_FALSE(page->HasValidSelection() && page->GetSelectedWidget()->Selectable());
                Send(MenuEvent_Back);
            }
        }
        std::vector<std::string> expected;
        for (int second = test.first; second >= 0; --second)
            expected.push_back("Back to the title in " + std::to_string(second));
        EXPECT_EQ(shown, expected);
        // Closed before its time is up.
        page->countdown = 100.0f;
        menus->CloseAll(MenuNavigation_Back);
        Settle();
    }
}

TEST_F(DemoIdleMenuTest, ResumeAndBackCloseEveryMenuThePausePageToo)
{
    if (!Ready())
        return;
    EnterTown();
    for (int answer : {MenuEvent_Accept, MenuEvent_Back}) {
        SCOPED_TRACE(answer);
        OpenSettled(new QuorPauseMenu());
        OpenSettled(new DemoIdleMenu(false, -1.0f));
        ASSERT_EQ(menus->GetStackSize(), 2u);
        menus->GetTopMenu()->SetSelection(IndexOf(*menus->GetTopMenu(), "Resume"));
        Send(answer);
        Settle();
        EXPECT_EQ(menus->GetStackSize(), 0u);
        EXPECT_FALSE(game->IsPaused());
    }
}

TEST_F(DemoIdleMenuTest, WhenTimeIsUpTheGameReturnsToThePromptOnce)
{
    if (!Ready())
        return;
    NBaseGameTestAccess::SetDemoMode(*game, true);
    EnterTown();
    OpenSettled(new QuorPauseMenu());
    DemoIdleMenu* page = new DemoIdleMenu(true, 1.0f);
    OpenSettled(page);
    LogCapture log;
    // The expiry, then the page's fade-out, during which it keeps ticking.
    while (menus->GetTopMenu() == page)
        Frame(0.05f);
    Settle();
    EXPECT_EQ(log.CountLinesWith({"Demo idle"}), 1);
    ASSERT_EQ(menus->GetStackSize(), 1u) << "every menu closed, one title opened";
    QuorvaneTitleScreenMenu* title = dynamic_cast<QuorvaneTitleScreenMenu*>(menus->GetTopMenu());
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->pressStart);
    NBaseGameTestAccess::SetDemoMode(*game, false);

    // A page deleted before its time leaves no tick behind.
    delete new DemoIdleMenu(false, 0.1f);
    Seconds(0.5f);
}

TEST_F(DemoIdleMenuTest, ACountdownTextThatIsNoFormatForOneNumberShowsTheSecondsAlone)
{
    if (!Ready())
        return;
    const NHashedString file("QuorvaneMenus");
    const NHashedString section("DemoIdleMenu");
    const NHashedString key("Countdown");
    struct Case {
        const char* replacement;  // for the "%d" of the text
        std::string shown;
    };
    const Case cases[] = {
        {"%03d", "Back to the title in 015"},
        {"%s", "15"},
        {"%d and %d", "15"},
        {"%n", "15"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.replacement);
        NLocMgr::GetInstance()->ClearOverrides();
        NLocMgr::GetInstance()->ReplaceInString(file, section, key, NString("%d"), NString(test.replacement));
        LogCapture log;
        DemoIdleMenu page(false, -1.0f);
        EXPECT_EQ(Label(page), test.shown);
        EXPECT_EQ(log.CountLinesWith({"countdown"}), test.shown == "15" ? 1 : 0);
    }
}

TEST_F(DemoIdleMenuTest, InDemoModeTheIdleTimeOnThePausePageOpensOneCountdown)
{
    if (!Ready())
        return;
    NBaseGameTestAccess::SetDemoMode(*game, true);
    EnterTown();
    OpenSettled(game->GetOptionsMenu());
    Seconds(16.0f, 0.1f);
    EXPECT_EQ(menus->GetStackSize(), 1u) << "the options page does not count idle time";
    menus->CloseAll(MenuNavigation_Back);
    Settle();

    OpenSettled(new QuorPauseMenu());
    Seconds(14.5f, 0.1f);
    EXPECT_EQ(menus->GetStackSize(), 1u);
    Seconds(1.5f, 0.1f);
    Settle();
    ASSERT_EQ(menus->GetStackSize(), 2u);
    const DemoIdleMenu* idle = dynamic_cast<const DemoIdleMenu*>(menus->GetTopMenu());
    ASSERT_NE(idle, nullptr);
    EXPECT_NE(FindWidget(*idle, "Resume"), nullptr);
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

}  // namespace
