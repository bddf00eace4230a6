// The stock options, game options, title and pause pages on the real menu
// manager and game object: their buttons and rows (with and without demo
// mode), what accept and back do, the title page's fade of the game's
// picture, the exit question, and the return from the pause page to a new
// title page.

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/shell/tests/BaseGameTestAccess.h"

namespace {

using menutest::MenuFrameTest;
using menutest::MenuTest;
using menutest::RecordingPage;
using menutest::WidgetFontTest;

// A widget's id and height. Ids compare as names: their stored spelling is
// whichever the process interned first.
struct Row {
    Row(const char* name, float rowY) : id(name), y(rowY) {}
    Row(NHashedString name, float rowY) : id(name), y(rowY) {}
    NHashedString id;
    float y;
    bool operator==(const Row& other) const { return id == other.id && y == other.y; }
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << NameText(row.id) << "@" << row.y; }

std::vector<Row> Rows(const NGameMenu& page)
{
    std::vector<Row> rows;
    for (uint32_t i = 0; i < page.widgets.count; ++i)
        rows.emplace_back(page.widgets[i]->id, page.widgets[i]->anchorY);
    return rows;
}

int32_t IndexOf(const NGameMenu& page, const char* id)
{
    for (uint32_t i = 0; i < page.widgets.count; ++i) {
        if (page.widgets[i]->id == NHashedString(id))
            return int32_t(i);
    }
    return -1;
}

class StockPageTest : public WidgetFontTest<MenuTest> {
protected:
    void Accept(const char* id)
    {
        NGameMenu* top = menus->GetTopMenu();
        ASSERT_NE(top, nullptr);
        const int32_t index = IndexOf(*top, id);
        ASSERT_GE(index, 0) << id;
        top->SetSelection(index);
        Send(MenuEvent_Accept);
    }
};

// ---- Options ----------------------------------------------------------------------------

// A game's options page: its own list, its own ids after the stock dispatch.
class ListedOptions : public NDefaultOptionsMenu {
public:
    void FillSubMenuList(NUtilVector<NSubMenuDatum>& list) override
    {
        for (const char* id : ids) {
            NSubMenuDatum entry;
            entry.id = NHashedString(id);
            list.push(entry);
        }
    }
    bool OpenSubMenu(NHashedString id) override
    {
        if (NDefaultOptionsMenu::OpenSubMenu(id))
            return true;
        for (const char* own : ids) {
            if (id == NHashedString(own)) {
                handled.push_back(own);
                return true;
            }
        }
        return false;
    }
    std::vector<const char*> ids;
    std::vector<std::string> handled;
};

TEST_F(StockPageTest, TheOptionsListIsAColumnCentredOnTheMiddleRow)
{
    NGameMenu* stock = game->GetOptionsMenu();
    EXPECT_EQ(Rows(*stock), (std::vector<Row>{{"Game", 216}, {"Video", 272}, {"Audio", 328}, {"Controls", 384},
                                              {"Language", 440}, {"About", 496}, {"Back", 552}}));
    EXPECT_EQ(stock->underlays.count, 1u);
    delete stock;

    ListedOptions empty;
    empty.BuildButtons();
    EXPECT_EQ(Rows(empty), (std::vector<Row>{{"Back", 384}}));

    ListedOptions two;
    two.ids = {"Crt", "Video"};
    two.BuildButtons();
    EXPECT_EQ(Rows(two), (std::vector<Row>{{"Crt", 328}, {"Video", 384}, {"Back", 440}}));
}

TEST_F(StockPageTest, OptionsOpenTheirPagesAndKeepTheStockIds)
{
    ListedOptions* options = new ListedOptions();
    options->ids = {"Crt", "Video", "Game"};
    options->BuildButtons();
    OpenShown(options);

    // Accept with nothing selected opens nothing.
    options->selectedIndex = -1;
    Send(MenuEvent_Accept);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), options);
    EXPECT_TRUE(options->handled.empty());

    // A stock id keeps its meaning; the page's own id reaches its code.
    Accept("Video");
    Settle();
    EXPECT_TRUE(options->handled.empty());
    EXPECT_NE(menus->GetTopMenu(), options);
    menus->CloseMenu(MenuNavigation_Back);
    Settle();
    Accept("Crt");
    EXPECT_EQ(options->handled, std::vector<std::string>{"Crt"});

    // "Game" opens the stock game options page; its Back button, or back,
    // closes it once, leaving the options page.
    for (bool viaBack : {false, true}) {
        SCOPED_TRACE(viaBack ? "back" : "Back button");
        Accept("Game");
        Settle();
        NDefaultGameOptionsMenu* page = dynamic_cast<NDefaultGameOptionsMenu*>(menus->GetTopMenu());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Rows(*page), (std::vector<Row>{{"Back", 576}}));
        if (viaBack)
            Send(MenuEvent_Back);
        else
            Accept("Back");
        Settle();
        EXPECT_EQ(menus->GetTopMenu(), options);
        EXPECT_EQ(menus->GetStackSize(), 1u);
    }

    // Back on the options page closes it.
    Accept("Back");
    Settle();
    EXPECT_TRUE(menus->IsEmpty());
}

// ---- Title and pause ----------------------------------------------------------------------

TEST_F(StockPageTest, DemoModeLeavesOutOptionsAndExit)
{
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "normal");
        NBaseGameTestAccess::SetDemoMode(*game, demo);
        NGameMenu* title = game->GetTitleScreenMenu(false);
        NGameMenu* pause = game->GetPauseMenu();
        if (demo) {
            EXPECT_EQ(Rows(*title), (std::vector<Row>{{"NewGame", 520}}));
            EXPECT_EQ(Rows(*pause), (std::vector<Row>{{"Resume", 328}, {"Title", 384}}));
        } else {
            EXPECT_EQ(Rows(*title), (std::vector<Row>{{"NewGame", 520}, {"Options", 576}, {"Exit", 632}}));
            EXPECT_EQ(Rows(*pause), (std::vector<Row>{{"Resume", 328}, {"Options", 384}, {"Title", 440}}));
        }
        EXPECT_TRUE(title->IsTitleScreenMenu());
        EXPECT_FALSE(pause->IsTitleScreenMenu());
        EXPECT_TRUE(pause->AllowDemoReset());
        delete title;
        delete pause;
    }
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

TEST_F(StockPageTest, BackStaysOnTheTitleAndLeavesThePause)
{
    NGameMenu* title = game->GetTitleScreenMenu(false);
    OpenShown(title);
    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), title);

    NGameMenu* pause = game->GetPauseMenu();
    OpenShown(pause);
    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), title);

    // Resume on the pause page leaves it too.
    OpenShown(game->GetPauseMenu());
    Accept("Resume");
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), title);
}

TEST_F(StockPageTest, ExitQuitsOnlyOnceTheTitleIsRevealedAndNoLeavesIt)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        NCore::SetQuitting(false);
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        NDefaultTitleScreenMenu* title = static_cast<NDefaultTitleScreenMenu*>(game->GetTitleScreenMenu(false));
        OpenShown(title);
        Accept("Exit");
        Settle();
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->selectedIndex, NDefaultConfirmationMenu::Answer_No);
        question->SetSelection(yes ? NDefaultConfirmationMenu::Answer_Yes : NDefaultConfirmationMenu::Answer_No);
        Send(MenuEvent_Accept);
        EXPECT_EQ(title->exitRequested, yes);
        EXPECT_FALSE(NCore::IsQuitting()) << "not before the title page is revealed";
        // The question fades out; then the title page is revealed (and quits),
        // then every page closes.
        Advance(0.1f);
        EXPECT_FALSE(NCore::IsQuitting());
        Settle();
        EXPECT_EQ(NCore::IsQuitting(), yes);
        if (yes) {
            EXPECT_TRUE(menus->IsEmpty());
        } else {
            EXPECT_EQ(menus->GetTopMenu(), title);
            EXPECT_FALSE(title->exitRequested);
        }
    }
    NCore::SetQuitting(false);
}

TEST_F(StockPageTest, TheReturnToTheTitleScrollsInOutsideDemoMode)
{
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "normal");
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        NBaseGameTestAccess::SetDemoMode(*game, demo);
        OpenShown(game->GetPauseMenu());
        Accept("Title");
        Settle();
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        question->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
        Send(MenuEvent_Accept);

        // The question fades out, then the new title page is pushed and fades in.
        Advance(0.0f);
        Advance(0.3f);
        NDefaultTitleScreenMenu* title = dynamic_cast<NDefaultTitleScreenMenu*>(menus->GetTopMenu());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(menus->GetStackSize(), 1u);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_FadingIn);
        Advance(0.1f);
        EXPECT_EQ(title->skipBackgroundFadeIn, !demo);
        EXPECT_EQ(title->scrollIn, !demo);
        if (demo) {
            EXPECT_EQ(menus->GetScrollOffset(), 0.0f);
            EXPECT_LT(menus->GetBackdropOpacity(), 1.0f) << "the backdrop fades in with it";
        } else {
            EXPECT_GT(menus->GetScrollOffset(), 0.0f) << "it scrolls in";
            EXPECT_EQ(menus->GetBackdropOpacity(), 1.0f) << "over the standing backdrop";
        }
    }
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

// The fade of the game's picture runs on the title page's frames.
class TitleFadeTest : public MenuFrameTest {
protected:
    // A page without fades, so that each frame applies what was asked.
    static void WithoutFades(NGameMenu* page)
    {
        page->fadeInTime = 0.0f;
        page->fadeOutTime = 0.0f;
    }
};

TEST_F(TitleFadeTest, TheFadeRisesAlongItsCurveOnlyWhileTheTitleIsOnTop)
{
    EXPECT_EQ(game->GetTitleFade(), 1.0f) << "nothing fades before a title page";
    NGameMenu* title = game->GetTitleScreenMenu(false);
    WithoutFades(title);
    menus->OpenMenu(title, MenuNavigation_Forward);
    Frame({}, 0.0f);
    ASSERT_EQ(menus->GetTopMenu(), title);
    EXPECT_FLOAT_EQ(game->GetTitleFade(), 0.0f);
    Frame({}, 0.75f);
    EXPECT_NEAR(game->GetTitleFade(), 0.5f, 1e-5f);

    // Covered, it stands still.
    RecordingPage* cover = new RecordingPage("cover");
    WithoutFades(cover);
    menus->OpenMenu(cover, MenuNavigation_Forward);
    Frame({}, 0.5f);
    Frame({}, 5.0f);
    EXPECT_NEAR(game->GetTitleFade(), 0.5f, 1e-5f);

    // On top again it goes on: 0.5 s left of 1.5 (f = 1/3), then done.
    menus->CloseMenu(MenuNavigation_Back);
    Frame({}, 0.25f);
    ASSERT_EQ(menus->GetTopMenu(), title);
    const float f = 1.0f / 3.0f;
    EXPECT_NEAR(game->GetTitleFade(), 1.0f - (6 * std::pow(f, 5.0f) - 15 * std::pow(f, 4.0f) + 10 * std::pow(f, 3.0f)),
                1e-5f);
    Frame({}, 0.5f);
    EXPECT_EQ(game->GetTitleFade(), 1.0f);
    Frame({}, 0.1f);
    EXPECT_EQ(game->GetTitleFade(), 1.0f);
}

}  // namespace
