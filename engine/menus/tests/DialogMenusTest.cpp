// The stock dialogs on the real menu manager: which answer each opens on,
// which callbacks back, accept and Cancel run (once, and only with a
// context), the order of a dialog's close and its callback, the panel
// growing with a longer message, and the text-entry test page: back, accept,
// no backdrop and its field-of-view slider reaching the camera.

#include <cmath>
#include <string>

#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/TextEntry.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/ConfigFile.h"

namespace {

using menutest::MenuTest;
using menutest::RecordingPage;
using menutest::WidgetFontTest;

// What the callbacks were told; Yes may open a page of its own.
struct Calls {
    int yes = 0;
    int no = 0;
    int ok = 0;
    NGameMenu* openOnYes = nullptr;
};

void OnYes(void* context)
{
    Calls* calls = static_cast<Calls*>(context);
    ++calls->yes;
    if (calls->openOnYes != nullptr)
        NMenuMgr::GetInstance()->OpenMenu(calls->openOnYes, MenuNavigation_Forward);
}
void OnNo(void* context) { ++static_cast<Calls*>(context)->no; }
void OnOK(void* context) { ++static_cast<Calls*>(context)->ok; }

class DialogTest : public WidgetFontTest<MenuTest> {
protected:
    // A page below, then the question over it, both at rest.
    NDefaultConfirmationMenu* OpenQuestion(bool withCancel, bool withContext)
    {
        below = new RecordingPage("below");
        OpenShown(below);
        NDefaultConfirmationMenu* question =
            static_cast<NDefaultConfirmationMenu*>(game->GetConfirmationMenu(withCancel));
        question->SetMessage("sure?");
        question->yesCallback = OnYes;
        question->noCallback = OnNo;
        question->callbackData = withContext ? &calls : nullptr;
        OpenShown(question);
        return question;
    }

    RecordingPage* below = nullptr;
    Calls calls;
};

TEST_F(DialogTest, TheQuestionRunsOneCallbackPerAnswer)
{
    struct Case {
        const char* what;
        bool withCancel;
        bool withContext;
        int32_t opensOn;
        int32_t select;  // -1: back instead of accept
        int yes;
        int no;
    };
    const Case cases[] = {
        {"back without Cancel: No", false, true, 1, -1, 0, 1},
        {"accept on Yes", false, true, 1, 0, 1, 0},
        {"accept on No", false, true, 1, 1, 0, 1},
        {"back with Cancel: nothing", true, true, 2, -1, 0, 0},
        {"accept on Cancel: nothing", true, true, 2, 2, 0, 0},
        {"accept on Yes with Cancel", true, true, 2, 0, 1, 0},
        {"no context: Yes runs nothing", false, false, 1, 0, 0, 0},
        {"no context: back runs nothing", false, false, 1, -1, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        calls = Calls();
        NDefaultConfirmationMenu* question = OpenQuestion(test.withCancel, test.withContext);
        EXPECT_EQ(question->selectedIndex, test.opensOn);
        EXPECT_EQ(question->widgets.count, test.withCancel ? 4u : 3u);
        if (test.select < 0) {
            Send(MenuEvent_Back);
        } else {
            question->SetSelection(test.select);
            Send(MenuEvent_Accept);
        }
        EXPECT_EQ(calls.yes, test.yes);
        EXPECT_EQ(calls.no, test.no);
        Settle();
        EXPECT_EQ(menus->GetTopMenu(), below) << "the question closed, once";
        EXPECT_EQ(calls.yes, test.yes);
        EXPECT_EQ(calls.no, test.no);
    }
}

TEST_F(DialogTest, YesRunsAfterTheCloseIsQueuedSoItsPageOpensOverThePageBelow)
{
    OpenQuestion(false, true);
    RecordingPage* next = new RecordingPage("next");
    calls.openOnYes = next;
    menus->GetTopMenu()->SetSelection(0);
    Send(MenuEvent_Accept);
    Settle();
    EXPECT_EQ(calls.yes, 1);
    EXPECT_EQ(menus->GetStackSize(), 2u);
    EXPECT_EQ(menus->GetTopMenu(), next);
}

TEST_F(DialogTest, ALongerMessageGrowsThePanel)
{
    NDefaultConfirmationMenu question(false);
    question.SetMessage("one line");
    ASSERT_EQ(question.underlays.count, 1u);
    const float oneLine = question.underlays[0]->height;
    question.SetMessage("one line\nand another");
    ASSERT_EQ(question.underlays.count, 1u) << "rebuilt, not added";
    const NMenuUnderlay& panel = *question.underlays[0];
    // The message grows both ways from its centre; the answers below it
    // hold the bottom, so the panel reaches up by half a line (of 42 units).
    EXPECT_NEAR(panel.height - oneLine, 21.0f, 0.5f);
    // The panel covers the message and the answers with the margins.
    const NMenuLabel& message = *question.messageLabel;
    EXPECT_LE(panel.top, message.top - 64.0f + 0.5f);
    EXPECT_GE(panel.top + panel.height, question.widgets[0]->top + question.widgets[0]->height + 64.0f - 0.5f);
}

// The message and the panel's margins round it stay on the 1,024-unit menu
// space, which a 4:3 window shows whole: a line too long for it is written
// smaller, and the next message has the full size again.
TEST_F(DialogTest, AMessageTooWideForTheMenuSpaceIsWrittenSmaller)
{
    NDefaultConfirmationMenu question(false);
    const NMenuLabel& message = *question.messageLabel;
    question.SetMessage("short");
    const float fullScale = message.textScale;
    const float fullHeight = message.height;
    question.SetMessage(NString(std::string(40, 'x').c_str()));  // twice the menu space at full size
    EXPECT_NEAR(message.left - NGameMenu::kStockMarginX, 0.0f, 0.5f);
    EXPECT_NEAR(message.left + message.width + NGameMenu::kStockMarginX, 1024.0f, 0.5f);
    EXPECT_LT(message.textScale, fullScale);
    EXPECT_LT(message.height, fullHeight);
    question.SetMessage("short");
    EXPECT_EQ(message.textScale, fullScale);
}

TEST_F(DialogTest, TheMessageBoxRunsOKOnceForOKOrBack)
{
    for (bool viaBack : {false, true}) {
        SCOPED_TRACE(viaBack ? "back" : "OK");
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        calls = Calls();
        below = new RecordingPage("below");
        OpenShown(below);
        NDefaultMessageBoxMenu* box = new NDefaultMessageBoxMenu();
        box->SetMessage("done");
        box->okCallback = OnOK;
        box->callbackData = &calls;
        OpenShown(box);
        EXPECT_EQ(box->selectedIndex, 0);
        Send(viaBack ? MenuEvent_Back : MenuEvent_Accept);
        Settle();
        EXPECT_EQ(calls.ok, 1);
        EXPECT_EQ(menus->GetTopMenu(), below);
    }
}

TEST_F(DialogTest, TheTextEntryPageKeepsBackClosesOnAcceptAndDrawsNoBackdrop)
{
    NDefaultTextEntryMenu* page = static_cast<NDefaultTextEntryMenu*>(game->GetTextEntryMenu(false));
    page->SetTitle("Test Menu");
    OpenShown(page);
    EXPECT_EQ(menus->GetBackdropOpacity(), 0.0f);
    EXPECT_EQ(std::string(page->titleLabel->text.c_str()), "Test Menu");
    EXPECT_EQ(std::string(page->textEntry->text.c_str()), "Text Entry");

    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), page) << "no Cancel: back does not leave";

    page->SetSelection(0);
    Send(MenuEvent_Accept);
    Settle();
    EXPECT_TRUE(menus->IsEmpty());

    // With Cancel, back and Cancel both leave.
    for (int32_t viaCancel : {0, 1}) {
        page = static_cast<NDefaultTextEntryMenu*>(game->GetTextEntryMenu(true));
        OpenShown(page);
        if (viaCancel != 0) {
            page->SetSelection(1);
            Send(MenuEvent_Accept);
        } else {
            Send(MenuEvent_Back);
        }
        Settle();
        EXPECT_TRUE(menus->IsEmpty()) << viaCancel;
    }
}

TEST_F(DialogTest, TheTextEntryPagesSliderSetsTheFieldOfViewInWholeDegrees)
{
    NConfigFile::Clear();
    game->desktopWidth = 1920;
    game->desktopHeight = 1080;
    game->registerConfigVars();
    // The game's range for the field of view.
    NConfigFile::SetRange(NHashedString(), NHashedString("FOV"), 2.0f, 0.05f, 60.0f);
    game->fov = 30.0f;
    NCamera camera(30.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    game->mainCamera = &camera;

    NDefaultTextEntryMenu* page = static_cast<NDefaultTextEntryMenu*>(game->GetTextEntryMenu(false));
    OpenShown(page);
    NConfigSlider* slider = page->configSlider;
    int32_t sliderIndex = -1;
    for (uint32_t i = 0; i < page->widgets.count; ++i) {
        if (page->widgets[i] == slider)
            sliderIndex = int32_t(i);
    }
    ASSERT_GE(sliderIndex, 0);
    page->SetSelection(sliderIndex);
    EXPECT_EQ(std::string(page->titleLabel->text.c_str()), std::string(slider->description.c_str()))
        << "its description replaces the title";

    for (int code : {MenuEvent_Right, MenuEvent_Right, MenuEvent_Left}) {
        Send(code);
        EXPECT_EQ(game->fov, std::floor(game->fov)) << "whole degrees";
        EXPECT_NEAR(camera.fov, game->fov * NCamera::kDegreesToRadians, 1e-6f);
    }
    // 30 and two steps of 5 % of the track, one back: about 33.
    EXPECT_NEAR(game->fov, 33.0f, 1.0f);
    EXPECT_EQ(std::string(slider->valueLabel->text.c_str()), std::to_string(int(game->fov)));

    NMenuMgr::DestroyInstance();
    menus = NMenuMgr::GetInstance();
    game->mainCamera = nullptr;
    NConfigFile::Clear();
}

}  // namespace
