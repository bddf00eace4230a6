// The menu manager: the events pages get while requests are applied across
// fades, the transition's values, requests refused during the update, the
// pause and backdrop it holds, and its ownership of the pages.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/menus/tests/MenuTestSupport.h"

namespace {

using menutest::Journal;
using menutest::MenuTest;
using menutest::RecordingPage;

// Journal entries: a page's name and an event code, or its name and deleted once the page is
// destroyed.
typedef std::vector<std::string> Lines;

// Each case drives the manager with clock advances, then compares the whole journal, so the order
// of events across fades is checked, not only the end state.
TEST_F(MenuTest, EventSequencesAcrossFades)
{
    struct Case {
        const char* what;
        std::function<void(MenuTest&)> run;
        Lines expected;
    };
    // Each case starts at engine clock 0 with an empty stack; fades last 0.25 s.
    const std::vector<Case> cases = {
        {"open on an empty stack",
         [](MenuTest& t) {
             // The queued page counts for IsEmpty but is not on top until an update applies it;
             // that update starts the fade, takes the pause and shows the backdrop, and the fade
             // ends between 0.2 and 0.3 s later.
             t.menus->OpenMenu(new RecordingPage("A"), MenuNavigation_Forward);
             EXPECT_FALSE(t.menus->IsEmpty()) << "a queued page counts";
             EXPECT_EQ(t.menus->GetTopMenu(), nullptr);
             EXPECT_EQ(t.game->GetPauseCount(), 0);
             t.Advance(0.0f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingIn);
             EXPECT_EQ(t.game->GetPauseCount(), 1);
             EXPECT_TRUE(t.menus->IsBackdropShown());
             t.Advance(0.2f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingIn);
             t.Advance(0.1f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_None);
         },
         {"A:14", "A:18"}},
        {"open over a shown page",
         [](MenuTest& t) {
             // 0.1 s in, A is fading out; by 0.4 s its 0.25 s fade is over and B is on top, fading
             // in. The pause is taken once for the stack, not per page.
             t.OpenShown(new RecordingPage("A"));
             RecordingPage* second = new RecordingPage("B");
             t.menus->OpenMenu(second, MenuNavigation_Forward);
             t.Advance(0.1f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingOut) << "the shown page leaves first";
             EXPECT_NE(t.menus->GetTopMenu(), second);
             t.Advance(0.3f);
             EXPECT_EQ(t.menus->GetTopMenu(), second);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingIn);
             t.Advance(0.3f);
             EXPECT_EQ(t.game->GetPauseCount(), 1) << "only the first page pauses";
         },
         {"A:14", "A:18", "A:17", "A:19", "B:14", "B:18"}},
        {"close the top of two",
         [](MenuTest& t) {
             // B fades out and is deleted; A is revealed and fades in, and halfway through that
             // fade the backdrop stays at 1 although A fades the background in.
             RecordingPage* first = new RecordingPage("A");
             first->fadesBackgroundIn = true;
             t.OpenShown(first);
             t.OpenShown(new RecordingPage("B"));
             Journal().clear();
             t.menus->CloseMenu(MenuNavigation_Back);
             t.Advance(0.1f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingOut);
             t.Advance(0.3f);
             EXPECT_EQ(t.menus->GetTopMenu(), first);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingIn);
             t.Advance(0.125f);
             EXPECT_FLOAT_EQ(t.menus->GetBackdropOpacity(), 1.0f) << "a revealed page never fades the backdrop";
             t.Advance(0.2f);
         },
         {"B:17", "B:15", "B:deleted", "A:16", "A:18"}},
        {"close the last page, which fades the backdrop out",
         [](MenuTest& t) {
             // The fade starts at the first update after CloseMenu, so 0.125 s after it the
             // backdrop is half gone; when it ends the page is deleted, the backdrop hidden and
             // the pause given back.
             RecordingPage* page = new RecordingPage("A");
             page->fadesBackgroundOut = true;
             t.OpenShown(page);
             Journal().clear();
             t.menus->CloseMenu(MenuNavigation_Back);
             t.Advance(0.1f);
             t.Advance(0.125f);
             EXPECT_NEAR(t.menus->GetBackdropOpacity(), 0.5f, 1e-5f);
             EXPECT_TRUE(t.menus->IsBackdropShown());
             EXPECT_EQ(t.game->GetPauseCount(), 1);
             t.Advance(0.2f);
             EXPECT_FALSE(t.menus->IsBackdropShown());
             EXPECT_EQ(t.game->GetPauseCount(), 0);
             EXPECT_TRUE(t.menus->IsEmpty());
             EXPECT_FLOAT_EQ(t.menus->GetBackdropOpacity(), 0.0f);
         },
         {"A:17", "A:15", "A:deleted"}},
        {"close the last page, which keeps the backdrop",
         [](MenuTest& t) {
             // Without fadesBackgroundOut the backdrop stays at full opacity through the fade, and
             // is still hidden, with the pause given back, at its end.
             t.OpenShown(new RecordingPage("A"));
             Journal().clear();
             t.menus->CloseMenu(MenuNavigation_Back);
             t.Advance(0.1f);
             t.Advance(0.125f);
             EXPECT_FLOAT_EQ(t.menus->GetBackdropOpacity(), 1.0f);
             t.Advance(0.2f);
             EXPECT_FALSE(t.menus->IsBackdropShown());
             EXPECT_EQ(t.game->GetPauseCount(), 0);
         },
         {"A:17", "A:15", "A:deleted"}},
        {"close all and open in one batch",
         [](MenuTest& t) {
             // SetPendingMenuFlags marks the queued page at once. Only B on top fades out; A below
             // is deleted with no fade events; C then opens alone, with the pause and backdrop
             // kept.
             t.OpenShown(new RecordingPage("A"));
             t.OpenShown(new RecordingPage("B"));
             Journal().clear();
             RecordingPage* title = new RecordingPage("C");
             t.menus->CloseAll(MenuNavigation_Back);
             t.menus->OpenMenu(title, MenuNavigation_Forward);
             t.menus->SetPendingMenuFlags(true, true);
             EXPECT_TRUE(title->skipBackgroundFadeIn);
             EXPECT_TRUE(title->scrollIn);
             t.Advance(0.1f);
             t.Advance(0.3f);
             EXPECT_EQ(t.menus->GetTopMenu(), title);
             EXPECT_EQ(t.menus->GetStackSize(), 1u);
             EXPECT_EQ(t.game->GetPauseCount(), 1);
             EXPECT_TRUE(t.menus->IsBackdropShown());
             t.Advance(0.3f);
         },
         {"B:17", "B:15", "B:deleted", "A:15", "A:deleted", "C:14", "C:18"}},
        {"open and cover in one pass",
         [](MenuTest& t) {
             // Both requests are applied in one update: A is opened and covered at once, then B
             // fades in.
             t.menus->OpenMenu(new RecordingPage("A"), MenuNavigation_Forward);
             t.menus->OpenMenu(new RecordingPage("B"), MenuNavigation_Forward);
             t.Advance(0.0f);
             EXPECT_EQ(t.menus->GetStackSize(), 2u);
             t.Advance(0.3f);
         },
         {"A:14", "A:18", "A:17", "A:19", "B:14", "B:18"}},
        {"a positive skip count",
         [](MenuTest& t) {
             // A skip count of 1 shows the page at once with factor 1 and is used up, so the later
             // close fades normally; the journal then has no 18 after the 14.
             RecordingPage* page = new RecordingPage("A");
             page->transitionSkipCount = 1;
             t.menus->OpenMenu(page, MenuNavigation_Forward);
             t.Advance(0.0f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_None) << "shown at once";
             EXPECT_EQ(page->transitionSkipCount, 0);
             EXPECT_FLOAT_EQ(t.menus->GetTransitionFactor(), 1.0f);
             t.Advance(0.3f);
             t.menus->CloseMenu(MenuNavigation_Back);
             t.Advance(0.1f);
             EXPECT_EQ(t.menus->GetTransitionState(), MenuState_FadingOut) << "the skip is used up";
             t.Advance(0.3f);
         },
         {"A:14", "A:17", "A:15", "A:deleted"}},
    };
    // Every case gets a fresh manager, a clock back at 0 and an empty journal; SCOPED_TRACE names
    // the case in failures.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        now = 0.0f;
        Journal().clear();
        test.run(*this);
        EXPECT_EQ(Journal(), test.expected);
    }
}

// Halfway through a 0.25 s fade the factor and opacity are 0.5 and the slide is (1 - 0.5)^4 =
// 0.0625, signed by direction and fade; a page that filters its scroll gets 0.
TEST_F(MenuTest, TransitionValuesHalfWayThroughAFade)
{
    struct Case {
        const char* what;
        bool fadeIn;
        MenuNavigation direction;
        bool filtered;
        float scrollOffset;
    };
    // (1 - 0.5)^4: the page coming in slides from the positive side going
    // forward, the page leaving to the negative side; back mirrors that.
    const Case cases[] = {
        {"fading in forward", true, MenuNavigation_Forward, false, 0.0625f},
        {"fading in back", true, MenuNavigation_Back, false, -0.0625f},
        {"fading out forward", false, MenuNavigation_Forward, false, -0.0625f},
        {"fading out back", false, MenuNavigation_Back, false, 0.0625f},
        {"a page that filters its scroll", true, MenuNavigation_Forward, true, 0.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        now = 0.0f;
        RecordingPage* page = new RecordingPage("A");
        page->filtersScroll = test.filtered;
        // Fading in needs only an update after OpenMenu; fading out needs the page fully shown
        // first, then a close.
        if (test.fadeIn) {
            menus->OpenMenu(page, test.direction);
            Advance(0.0f);
        } else {
            OpenShown(page);
            menus->CloseMenu(test.direction);
            Advance(0.0f);
        }
        ASSERT_EQ(menus->GetTransitionState(), test.fadeIn ? MenuState_FadingIn : MenuState_FadingOut);
        Advance(0.125f);
        EXPECT_FLOAT_EQ(menus->GetTransitionFactor(), 0.5f);
        EXPECT_FLOAT_EQ(menus->GetMenuOpacity(), 0.5f);
        // 0.5 x 255 = 127.5 becomes 127 in the alpha byte, and the fade colour carries the same
        // byte as 127/255.
        EXPECT_EQ(menus->GetMenuColor(), 0x7FFFFFFFu) << "alpha byte 127";
        EXPECT_FLOAT_EQ(menus->GetScrollOffset(), test.scrollOffset);
        EXPECT_FLOAT_EQ(GetMenuScrollOffset(), test.scrollOffset) << "what the menu materials read";
        EXPECT_FLOAT_EQ(GetMenuFadeColor().w, 127.0f / 255.0f);
    }

    // At rest the colour is white and nothing slides.
    Advance(1.0f);
    EXPECT_EQ(menus->GetMenuColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(menus->GetScrollOffset(), 0.0f);
}

TEST_F(MenuTest, AnOpacityOverrideOutsideZeroToOneKeepsTheAlphaByteInRange)
{
    RecordingPage* page = new RecordingPage("A");
    OpenShown(page);
    struct Case {
        float opacity;
        uint32_t color;
    };
    // The override reaches the alpha byte clamped: 2.5 gives 0xFF, -3 and NaN give 0, and 0.25 x
    // 255 = 63.75 gives 0x3F.
    const Case cases[] = {{2.5f, 0xFFFFFFFFu}, {-3.0f, 0x00FFFFFFu}, {NAN, 0x00FFFFFFu}, {0.25f, 0x3FFFFFFFu}};
    page->overridesOpacity = true;
    for (const Case& test : cases) {
        page->opacityOverride = test.opacity;
        // Each advance lets the manager read the new override before the colour is checked.
        Advance(0.1f);
        EXPECT_EQ(menus->GetMenuColor(), test.color) << test.opacity;
    }
}

TEST_F(MenuTest, RequestsDuringTheUpdateAreDroppedAndLogged)
{
    // Logging goes to a temporary user folder through a freshly made logger; only lines written
    // after the count in before are searched.
    TempUserFolder folder;
    NLogger::DestroyInstance();
    game->doLogging = true;
    const size_t before = ReadLogLines().size();

    // A page that asks for everything while it is being opened.
    RecordingPage* page = new RecordingPage("A");
    // On its Opened event the page asks to open, close and close all while the manager is inside
    // Update.
    page->onEvent = [this](int code) {
        if (code != MenuEvent_Opened)
            return;
        menus->OpenMenu(new RecordingPage("X"), MenuNavigation_Forward);
        menus->CloseMenu(MenuNavigation_Back);
        menus->CloseAll(MenuNavigation_Back);
    };
    menus->OpenMenu(page, MenuNavigation_Forward);
    Advance(0.0f);
    EXPECT_EQ(KeepLinesStartingWith(ReadLogLines(before), "Attempted"), Lines({"Attempted to call NMenuMgr::OpenMenu during Update().",
                                           "Attempted to call NMenuMgr::CloseMenu() during Update().",
                                           "Attempted to call NMenuMgr::CloseAll() during Update()."}));
    // Refused: each call logs one line, the page passed to OpenMenu is deleted at once, and the
    // direction stays Forward.
    EXPECT_EQ(Journal(), Lines({"A:14", "X:deleted"})) << "the refused page is not kept";
    EXPECT_EQ(menus->GetDirection(), MenuNavigation_Forward) << "the refused requests' direction is not taken";
    Advance(0.3f);
    Advance(0.3f);
    EXPECT_EQ(menus->GetTopMenu(), page) << "nothing was queued";

    // The same request from game code is honoured.
    page->onEvent = nullptr;
    // The same close from outside the update is accepted and takes its direction at once.
    menus->CloseMenu(MenuNavigation_Back);
    EXPECT_EQ(menus->GetDirection(), MenuNavigation_Back);
    Advance(0.1f);
    Advance(0.3f);
    EXPECT_TRUE(menus->IsEmpty());
    // Still three lines: the accepted close logs nothing.
    EXPECT_EQ(KeepLinesStartingWith(ReadLogLines(before), "Attempted").size(), 3u);
    game->doLogging = false;
    NLogger::DestroyInstance();
}

// The game counts pause requests; the test holds one of its own throughout, so the counts show
// which one the manager takes and gives back.
TEST_F(MenuTest, NothingToOpenOrCloseChangesNothing)
{
    // On an empty stack: no pause taken or released, no backdrop.
    game->SetPaused(true);  // someone else's request (edit mode, the console)
    // A null page is queued, then dropped by the update with nothing opened.
    menus->OpenMenu(nullptr, MenuNavigation_Forward);
    EXPECT_FALSE(menus->IsEmpty()) << "a null page still counts as queued";
    Advance(0.0f);
    EXPECT_TRUE(menus->IsEmpty());
    menus->CloseMenu(MenuNavigation_Back);
    Advance(0.1f);
    menus->CloseAll(MenuNavigation_Back);
    Advance(0.1f);
    EXPECT_EQ(game->GetPauseCount(), 1) << "the other request stays";
    EXPECT_FALSE(menus->IsBackdropShown());

    // Over a shown page: a null page neither fades it out nor reaches it.
    RecordingPage* page = new RecordingPage("A");
    OpenShown(page);
    // 2: the test's request plus the one the manager takes for its first page.
    EXPECT_EQ(game->GetPauseCount(), 2);
    Journal().clear();
    // A queued null page starts no fade-out and sends the shown page no events.
    menus->OpenMenu(nullptr, MenuNavigation_Forward);
    Advance(0.1f);
    EXPECT_EQ(menus->GetTransitionState(), MenuState_None);
    Advance(0.3f);
    EXPECT_EQ(menus->GetTopMenu(), page);
    EXPECT_TRUE(Journal().empty());

    // Closing every page releases exactly the manager's own request.
    menus->CloseAll(MenuNavigation_Back);
    Advance(0.1f);
    Advance(0.3f);
    // Closing the last page gives back only the manager's request; a second CloseAll on the empty
    // stack changes nothing.
    EXPECT_EQ(game->GetPauseCount(), 1);
    menus->CloseAll(MenuNavigation_Back);
    Advance(0.1f);
    EXPECT_EQ(game->GetPauseCount(), 1);
    // Gives back the test's own request.
    game->SetPaused(false);
}

// Destroying the manager with A shown and B still queued: A gets one event, B is opened and
// removed, then A is removed, each deleted, and the pause is given back; the next GetInstance is a
// new, empty manager.
TEST_F(MenuTest, DestructionDeletesOpenAndQueuedPages)
{
    OpenShown(new RecordingPage("A"));
    menus->OpenMenu(new RecordingPage("B"), MenuNavigation_Forward);
    Journal().clear();
    NMenuMgr::DestroyInstance();
    EXPECT_EQ(Journal(), Lines({"A:19", "B:14", "B:15", "B:deleted", "A:15", "A:deleted"}));
    EXPECT_EQ(game->GetPauseCount(), 0);
    menus = NMenuMgr::GetInstance();
    EXPECT_TRUE(menus->IsEmpty());
}

// The stack answers IsTitleScreenOpen from any page, but the offsets and backdrop opacity only
// from the top page.
TEST_F(MenuTest, TheTopPageAnswersForTheStack)
{
    class TitlePage : public RecordingPage {
    public:
        TitlePage() : RecordingPage("T") {}
        bool IsTitleScreenMenu() override { return true; }
        // Halves the backdrop opacity; the offsets below add 1, 2 and 3.
        void OverrideBackdropOpacity(float& opacity) override { opacity *= 0.5f; }
        void OverrideXOffset(float& offset) override { offset += 1.0f; }
        void OverrideYOffset(float& offset) override { offset += 2.0f; }
        void OverrideTitleYOffset(float& offset) override { offset += 3.0f; }
    };
    EXPECT_FALSE(menus->IsTitleScreenOpen());
    OpenShown(new TitlePage());
    OpenShown(new RecordingPage("A"));
    EXPECT_TRUE(menus->IsTitleScreenOpen()) << "any page on the stack";
    float x = 0.5f;
    menus->OverrideXOffset(x);
    // A, a plain page on top, leaves x at 0.5 although the title page below would add 1.
    EXPECT_FLOAT_EQ(x, 0.5f) << "the top page passes it through";

    // Closes A and lets both fades finish, so the title page is on top.
    menus->CloseMenu(MenuNavigation_Back);
    Advance(0.1f);
    Advance(0.3f);
    Advance(0.3f);
    float y = 0.0f;
    float titleY = 0.0f;
    menus->OverrideXOffset(x);
    menus->OverrideYOffset(y);
    menus->OverrideTitleYOffset(titleY);
    // Now the title page answers: 0.5 + 1, 0 + 2, 0 + 3, and the backdrop opacity is halved to
    // 0.5.
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(titleY, 3.0f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.5f);
}

}  // namespace
