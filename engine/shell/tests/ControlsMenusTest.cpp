// The controls pages on the engine's real control groups, default bindings
// and strings, with whole frames of the game object over synthetic input and
// SDL's virtual pads (a game controller and a plain joystick stand in for
// hardware this machine does not have): the groups page's columns and
// moves, rebinding allowed or not, bindings of devices not in use left out,
// Reset and Clear; the binding page's capture and the binding-capture flag;
// the joysticks page; the input restart of every page.

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/VideoMenus.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/ControlsMenus.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/InputNames.h"

namespace {

using menutest::EngineStringsTest;
using menutest::MenuFrameTest;
using menutest::WidgetFontTest;

const NHashedString UtilityName("Utility");
const NHashedString OpenConsoleName("OpenConsole");
const NHashedString MenusName("Menus");

typedef menutest::MenuTest LocalisedFormat;

TEST_F(LocalisedFormat, TakesOneTextOnlyThroughAPlainFormat)
{
    TempUserFolder folder;
    NLogger::DestroyInstance();
    game->doLogging = true;
    const struct {
        const char* format;
        const char* result;
        size_t logLines;  // a refused format says so once
    } cases[] = {
        {"Press %s now", "Press Jump now", 0},
        {"100%% sure: %s", "100% sure: Jump", 0},
        {"no conversion", "no conversion", 0},
        {"%s and %s", "%s and %s", 1},
        {"%d times %s", "%d times %s", 1},
        {"%n%s", "%n%s", 1},
        {"%-20s", "%-20s", 1},
        {"ends in %", "ends in %", 1},
    };
    for (const auto& row : cases) {
        const size_t before = ReadLogLines().size();
        EXPECT_EQ(std::string(FormatLocalisedWithText(NString(row.format), NString("Jump")).c_str()), row.result)
            << row.format;
        EXPECT_EQ(KeepLinesStartingWith(ReadLogLines(before), "A localised format").size(), row.logLines)
            << row.format;
    }
}

class ControlsPageTest : public EngineStringsTest<WidgetFontTest<MenuFrameTest>> {
protected:
    void SetUp() override
    {
        EngineStringsTest<WidgetFontTest<MenuFrameTest>>::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        game->controller = NHashedString("");
        game->usePreferredController = false;
        game->devMode = false;
    }

    void TearDown() override
    {
        if (NInputHandler* input = NInputHandler::PeekInstance()) {
            input->SetStateSource(nullptr);
            input->CloseJoystick();
        }
        EngineStringsTest<WidgetFontTest<MenuFrameTest>>::TearDown();
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void AttachPads()
    {
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0), 0) << SDL_GetError();
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 10, 1), 0) << SDL_GetError();
    }

    // The virtual pad of that name pulled out, seen by the game's event pump.
    void PullOut(const char* name)
    {
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index) && SDL_strcmp(SDL_JoystickNameForIndex(index), name) == 0) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
            }
        }
        game->PumpEvents();
    }

    // A whole frame with these keys down and the mouse moved sideways; the
    // pages restart the input back end, which forgets the synthetic source.
    void Step(std::initializer_list<int> keys, int mouseDX = 0)
    {
        state.mouseDX = mouseDX;
        NInputHandler::GetInstance()->SetStateSource(&state);
        Frame(keys, 0.1f);
    }

    // Frames with nothing pressed until every fade is over.
    void Idle()
    {
        for (int i = 0; i < 8; ++i)
            Step({});
    }

    static std::string TextOf(const NGameMenu& page, uint32_t index) { return page.widgets[index]->text.c_str(); }

    // The row of the control whose text begins so, or -1.
    static int32_t RowOf(const NGameMenu& page, const std::string& prefix)
    {
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            if (TextOf(page, i).rfind(prefix, 0) == 0)
                return int32_t(i);
        }
        return -1;
    }

    // The console control's binding page over the default bindings, past
    // its fade; null when another page came.
    NDefaultBindingMenu* OpenConsoleBindingPage()
    {
        NControlConfig::GetInstance()->ResetAllBindings();
        menus->OpenMenu(game->GetControlBindingsMenu(UtilityName, OpenConsoleName), MenuNavigation_Forward);
        Idle();
        return dynamic_cast<NDefaultBindingMenu*>(menus->GetTopMenu());
    }

    NDefaultControlGroupsMenu* OpenGroups()
    {
        NDefaultControlGroupsMenu* page = static_cast<NDefaultControlGroupsMenu*>(game->GetControlGroupsMenu());
        OpenShown(page);
        return page;
    }
};

TEST_F(ControlsPageTest, TheGroupsPageListsTheEngineGroupsAndMovesBetweenItsColumns)
{
    NDefaultControlGroupsMenu* page = OpenGroups();
    EXPECT_EQ(page->selectedIndex, NDefaultControlGroupsMenu::Widget_Back);
    // General, Utility and Menus; "VisOnly" and "GameTimeSubs" are hidden.
    ASSERT_GE(page->widgets.count, 8u);
    const char* groups[] = {"General", "Utility", "Menus"};
    for (uint32_t i = 0; i < 3; ++i) {
        NMenuButton& button = *page->widgets[5 + i];
        EXPECT_EQ(TextOf(*page, 5 + i), groups[i]);
        EXPECT_EQ(button.anchorX, 64.0f);
        EXPECT_NEAR(button.anchorY, 144.0f + 33.6f * float(i), 1e-3f);
        EXPECT_TRUE(button.Selectable());
    }
    EXPECT_EQ(TextOf(*page, NDefaultControlGroupsMenu::Widget_Header), "Controls: General");

    // General cannot be rebound without "DevMode": the notice, then its
    // control as a label two rows lower.
    ASSERT_EQ(page->widgets.count, 10u);
    EXPECT_EQ(TextOf(*page, 8), "These controls cannot be changed.");
    EXPECT_EQ(page->widgets[8]->anchorY, 144.0f);
    EXPECT_EQ(TextOf(*page, 9), "Pause: Escape");
    EXPECT_NEAR(page->widgets[9]->anchorY, 144.0f + 2.0f * 33.6f, 1e-3f);
    EXPECT_FALSE(page->widgets[9]->Selectable());

    // Down from Back to the first group, up from the first to Back, up from
    // Back to the last; across, a group finds the nearest button by place.
    const struct {
        int from;
        int code;
        int to;
    } moves[] = {
        {2, MenuEvent_Down, 5}, {5, MenuEvent_Up, 2},    {2, MenuEvent_Up, 7},   {7, MenuEvent_Down, 2},
        {6, MenuEvent_Down, 7}, {3, MenuEvent_Down, 5},  {4, MenuEvent_Up, 7},   {2, MenuEvent_Right, 3},
        {4, MenuEvent_Down, 3}, {6, MenuEvent_Right, 3},
    };
    for (const auto& move : moves) {
        page->SetSelection(move.from);
        Send(move.code);
        EXPECT_EQ(page->selectedIndex, move.to) << move.from << " " << move.code;
    }
}

TEST_F(ControlsPageTest, AChosenRebindableGroupListsItsControlsAsButtons)
{
    NDefaultControlGroupsMenu* page = OpenGroups();
    page->SetSelection(6);
    Send(MenuEvent_Accept);
    EXPECT_EQ(page->chosenGroup, 1);
    EXPECT_EQ(page->selectedIndex, 6) << "the same group button stays selected";
    EXPECT_EQ(TextOf(*page, NDefaultControlGroupsMenu::Widget_Header), "Controls: Utility");
    // The console's row only: the other two are hidden.
    ASSERT_EQ(page->widgets.count, 9u);
    EXPECT_EQ(TextOf(*page, 8), "Console: `, Zenkaku/Hankaku");
    EXPECT_EQ(page->widgets[8]->anchorY, 144.0f);
    EXPECT_TRUE(page->widgets[8]->Selectable());

    // Across from a group to the first control; from a control to the first
    // group, not to the chosen one; up and down from the only row to Back.
    const struct {
        int from;
        int code;
        int to;
    } moves[] = {
        {6, MenuEvent_Left, 8}, {7, MenuEvent_Right, 8}, {8, MenuEvent_Left, 5},
        {8, MenuEvent_Right, 5}, {8, MenuEvent_Up, 2},    {8, MenuEvent_Down, 2},
    };
    for (const auto& move : moves) {
        page->SetSelection(move.from);
        Send(move.code);
        EXPECT_EQ(page->selectedIndex, move.to) << move.from << " " << move.code;
    }

    // "DevMode" lets every group be rebound.
    game->devMode = true;
    page->SetSelection(5);
    Send(MenuEvent_Accept);
    ASSERT_EQ(page->widgets.count, 9u);
    EXPECT_EQ(TextOf(*page, 8), "Pause: Escape");
    EXPECT_TRUE(page->widgets[8]->Selectable());
}

TEST_F(ControlsPageTest, BindingsOfDevicesNotInUseAreLeftOut)
{
    AttachPads();
    const NString typed("Accept: Enter, Keypad Enter");
    const struct {
        const char* device;
        NString text;
    } cases[] = {
        {"", typed},
        {"Virtual Controller", (typed + ", <img>xbox:a<img>, <img>xbox:start<img>").ParseImageMarkup()},
        {"Virtual Joystick", (typed + ", <img>gen:a<img>, <img>gen:start<img>").ParseImageMarkup()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.device);
        // Each page selects the configured device afresh.
        game->controller = NHashedString(row.device);
        NDefaultControlGroupsMenu* page = static_cast<NDefaultControlGroupsMenu*>(game->GetControlGroupsMenu());
        page->chosenGroup = 2;
        page->BuildPage(true);
        const int32_t accept = RowOf(*page, "Accept: ");
        ASSERT_GE(accept, 0);
        EXPECT_EQ(TextOf(*page, uint32_t(accept)), std::string(row.text.c_str()));
        delete page;
    }

    // A pad pulled out shows none of its bindings: neither on the page built
    // again (as when it is shown again) nor on a page opened after, which
    // starts input again.
    for (const auto& row : cases) {
        if (row.device[0] == '\0')
            continue;
        SCOPED_TRACE(std::string(row.device) + " pulled out");
        game->controller = NHashedString(row.device);
        NDefaultControlGroupsMenu* page = static_cast<NDefaultControlGroupsMenu*>(game->GetControlGroupsMenu());
        PullOut(row.device);
        for (int build = 0; build < 2; ++build) {
            if (build == 1)
                page = static_cast<NDefaultControlGroupsMenu*>(game->GetControlGroupsMenu());
            page->chosenGroup = 2;
            page->BuildPage(true);
            const int32_t accept = RowOf(*page, "Accept: ");
            ASSERT_GE(accept, 0);
            EXPECT_EQ(TextOf(*page, uint32_t(accept)), std::string(typed.c_str())) << "build " << build;
            delete page;
        }
    }
}

TEST_F(ControlsPageTest, ARowOfManyBindingsIsWrittenSmallerToEndByThePageMargin)
{
    // The menus' Click has three mouse buttons: at the list's size its row
    // ran past the 1,024-unit menu space, and a 4:3 window cut it off.
    NDefaultControlGroupsMenu* page = static_cast<NDefaultControlGroupsMenu*>(game->GetControlGroupsMenu());
    page->chosenGroup = 2;
    page->BuildPage(true);
    const int32_t click = RowOf(*page, "Click: ");
    const int32_t accept = RowOf(*page, "Accept: ");
    ASSERT_GE(click, 0);
    ASSERT_GE(accept, 0);
    NMenuButton& clickRow = *page->widgets[uint32_t(click)];
    const float listScale = page->widgets[uint32_t(accept)]->textScale;
    float widthAtListSize = 0.0f;
    float height = 0.0f;
    clickRow.Measure(widthAtListSize, height, listScale);
    ASSERT_GT(clickRow.left + widthAtListSize, 1024.0f - 48.0f) << "the row fits anyway: no test";

    EXPECT_LT(clickRow.textScale, listScale);
    EXPECT_EQ(clickRow.left, 272.0f);
    EXPECT_NEAR(clickRow.left + clickRow.width, 1024.0f - 48.0f, 1.0f) << "ends by the right margin";
    // Every other row keeps the list's size and ends inside the margin.
    for (uint32_t i = NDefaultControlGroupsMenu::kFixedWidgets; i < page->widgets.count; ++i) {
        const NMenuButton& row = *page->widgets[i];
        EXPECT_LE(row.left + row.width, 1024.0f - 48.0f + 0.01f) << TextOf(*page, i);
        if (int32_t(i) != click && row.left == 272.0f) {
            EXPECT_EQ(row.textScale, listScale) << TextOf(*page, i);
        }
    }
    delete page;
}

TEST_F(ControlsPageTest, ThePanelStaysOnThePagesCentreLineWhateverGroupIsShown)
{
    // Utility's one short row ended the panel far left of the centre; Menus'
    // long rows reach the right margin. Every widget stays on the panel.
    NDefaultControlGroupsMenu* page = static_cast<NDefaultControlGroupsMenu*>(game->GetControlGroupsMenu());
    for (int32_t group : {0, 1, 2}) {
        SCOPED_TRACE(group);
        page->chosenGroup = group;
        page->BuildPage(true);
        ASSERT_EQ(page->underlays.count, 1u);
        const NMenuUnderlay& panel = *page->underlays[0];
        // Placement floors to whole units.
        EXPECT_NEAR(panel.left + panel.width * 0.5f, NGameMenu::kCentreX, 1.0f);
        for (uint32_t i = 0; i < page->widgets.count; ++i) {
            const NMenuButton& widget = *page->widgets[i];
            EXPECT_GE(widget.left, panel.left) << TextOf(*page, i);
            EXPECT_LE(widget.left + widget.width, panel.left + panel.width) << TextOf(*page, i);
        }
    }
    delete page;
}

TEST_F(ControlsPageTest, ResetRestoresEveryDefaultAndClearEmptiesOnlyRebindableGroups)
{
    NControlConfig* config = NControlConfig::GetInstance();
    const auto countOf = [&](const char* group, const char* control) {
        return config->GetControlInputs(NHashedString(group), NHashedString(control))->count;
    };
    NDefaultControlGroupsMenu* page = OpenGroups();
    page->SetSelection(6);
    Send(MenuEvent_Accept);

    const struct {
        int button;
        const char* key;
        uint32_t console;
        uint32_t accept;
        uint32_t navUp;
        const char* row;
    } cases[] = {
        {NDefaultControlGroupsMenu::Widget_Reset, "ConfirmResetControls", 2, 6, 7, "Console: `, Zenkaku/Hankaku"},
        {NDefaultControlGroupsMenu::Widget_Clear, "ConfirmClearControls", 0, 6, 0, "Console: "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.key);
        config->ClearControlBindings(MenusName, NHashedString("NavUp"));
        config->AddBinding(UtilityName, OpenConsoleName, NDefinedInput::Button(InputDevice_Keyboard, 65));
        page->SetSelection(row.button);
        Send(MenuEvent_Accept);
        Settle();
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        EXPECT_FALSE(question->hasCancel);
        EXPECT_EQ(std::string(question->messageLabel->text.c_str()),
                  Text(NHashedString("Menus"), NHashedString("ControlGroupsMenu"), NHashedString(row.key)));
        question->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
        Send(MenuEvent_Accept);
        Settle();
        ASSERT_EQ(menus->GetTopMenu(), page);
        EXPECT_EQ(countOf("Utility", "OpenConsole"), row.console);
        EXPECT_EQ(countOf("Menus", "Accept"), row.accept);
        EXPECT_EQ(countOf("Menus", "NavUp"), row.navUp) << "not rebindable: cleared only by the test";
        EXPECT_EQ(countOf("General", "Pause"), 3u);
        // The page shows it at once, and the controls are visible.
        ASSERT_EQ(page->widgets.count, 9u);
        EXPECT_EQ(TextOf(*page, 8), row.row);
        if (page->widgets[8]->quad != nullptr) {
            EXPECT_TRUE(page->widgets[8]->quad->visible);
        }
    }
}

TEST_F(ControlsPageTest, WithNoGroupAtAllThePageShowsOnlyItsFixedWidgets)
{
    NControlConfig::DestroyInstance();
    NDefaultControlGroupsMenu* page = OpenGroups();
    EXPECT_EQ(page->widgets.count, 5u);
    EXPECT_EQ(TextOf(*page, NDefaultControlGroupsMenu::Widget_Header), "");
    Send(MenuEvent_Down);
    Send(MenuEvent_Up);
    Send(MenuEvent_Accept);
    Settle();
    EXPECT_TRUE(menus->IsEmpty()) << "Back still closes it";
}

TEST_F(ControlsPageTest, EveryControlsPageRestartsTheInputBackEnd)
{
    const struct {
        const char* name;
        std::function<NGameMenu*()> make;
    } cases[] = {
        {"top", [&] { return game->GetTopLevelControlsMenu(); }},
        {"groups", [&] { return game->GetControlGroupsMenu(); }},
        {"binding", [&] { return game->GetControlBindingsMenu(UtilityName, OpenConsoleName); }},
        {"joysticks", [&] { return game->GetJoysticksMenu(); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Devices are listed only when input starts: one attached since is
        // not there until the restart.
        NInputHandler::DestroyInstance();
        NInputHandler::GetInstance()->InitInputDevices(false, false);
        ASSERT_EQ(NInputHandler::GetInstance()->GetJoysticks().count, 0u);
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0), 0) << SDL_GetError();
        NGameMenu* page = row.make();
        EXPECT_EQ(NInputHandler::GetInstance()->GetJoysticks().count, 1u);
        delete page;
        SDL_JoystickDetachVirtual(0);
    }
}

TEST_F(ControlsPageTest, TheTopPageLeadsToTheOtherPages)
{
    const struct {
        int32_t index;
        std::function<bool(NGameMenu*)> opened;
    } cases[] = {
        {0, [](NGameMenu* m) { return dynamic_cast<NDefaultControlGroupsMenu*>(m) != nullptr; }},
        {1, [](NGameMenu* m) { return dynamic_cast<NDefaultMouseMenu*>(m) != nullptr; }},
        {2, [](NGameMenu* m) { return dynamic_cast<NDefaultJoysticksMenu*>(m) != nullptr; }},
        {3, [](NGameMenu* m) { return m == nullptr; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.index);
        NGameMenu* top = game->GetTopLevelControlsMenu();
        ASSERT_EQ(top->widgets.count, 4u);
        EXPECT_EQ(top->widgets[uint32_t(row.index)]->anchorY, 300.0f + 56.0f * float(row.index));
        OpenShown(top);
        top->SetSelection(row.index);
        Send(MenuEvent_Accept);
        Settle();
        EXPECT_TRUE(row.opened(menus->GetTopMenu()));
        menus->CloseAll(MenuNavigation_Back);
        Settle();
    }
}

// ---- Binding page -------------------------------------------------------------------------

TEST_F(ControlsPageTest, TheCaptureFlagIsSetExactlyWhileABindingPageExists)
{
    EXPECT_FALSE(game->bindingCapture);
    NGameMenu* first = game->GetControlBindingsMenu(UtilityName, OpenConsoleName);
    EXPECT_TRUE(game->bindingCapture);
    NGameMenu* second = game->GetControlBindingsMenu(MenusName, NHashedString("Accept"));
    delete first;
    EXPECT_TRUE(game->bindingCapture) << "one is still there";
    delete second;
    EXPECT_FALSE(game->bindingCapture);

    // Opened and closed by the manager.
    OpenShown(game->GetControlBindingsMenu(UtilityName, OpenConsoleName));
    EXPECT_TRUE(game->bindingCapture);
    Send(MenuEvent_Back);
    Settle();
    EXPECT_FALSE(menus->IsEmpty()) << "back does not close it";
    menus->CloseAll(MenuNavigation_Back);
    Settle();
    EXPECT_FALSE(game->bindingCapture);
}

TEST_F(ControlsPageTest, TheBindingPageTakesTheNextInputOrLeavesTheControlAlone)
{
    NControlConfig* config = NControlConfig::GetInstance();
    const auto consoleBindings = [&] {
        std::vector<std::string> names;
        NUtilVector<NDefinedInput>& inputs = *config->GetControlInputs(UtilityName, OpenConsoleName);
        for (uint32_t i = 0; i < inputs.count; ++i) {
            NHashedString device;
            NHashedString key;
            bool pad = false;
            DescribeBinding(inputs[i], device, key, pad);
            names.push_back(key.GetString());
        }
        return names;
    };
    const std::vector<std::string> defaults = {"NQEL_Key53", "NQEL_Key148"};
    const struct {
        const char* name;
        std::vector<int> keys;
        int mouseDX;
        std::vector<std::string> after;
    } cases[] = {
        {"escape", {SDL_SCANCODE_ESCAPE}, 0, defaults},
        {"backspace", {SDL_SCANCODE_BACKSPACE}, 0, {}},
        {"a key", {SDL_SCANCODE_F8}, 0, {"NQEL_Key53", "NQEL_Key148", "NQEL_Key65"}},
        {"a mouse movement", {}, -11, {"NQEL_Key53", "NQEL_Key148", "MouseX(-)"}},
        {"too small a movement, then a key", {}, 10, {"NQEL_Key53", "NQEL_Key148", "NQEL_Key66"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        NDefaultBindingMenu* page = OpenConsoleBindingPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(TextOf(*page, 0),
                  "Press a key or button for Console\n\nEscape keeps it as it is\nBackspace removes its bindings");
        EXPECT_EQ(page->widgets[0]->alignment, MenuAlign_TopCenter);
        if (row.keys.size() == 1)
            Step({row.keys[0]}, row.mouseDX);
        else
            Step({}, row.mouseDX);
        if (row.mouseDX == 10) {
            EXPECT_FALSE(page->done);
            Step({SDL_SCANCODE_F9});
        }
        EXPECT_TRUE(page->done);
        Idle();
        EXPECT_TRUE(menus->IsEmpty());
        EXPECT_EQ(consoleBindings(), row.after);
        EXPECT_FALSE(game->bindingCapture);
    }
}

// A mouse button pressed on the binding page is shown by the name of the
// button the player pressed.
TEST_F(ControlsPageTest, ACapturedMouseButtonIsNamedAsTheButtonPressed)
{
    NControlConfig* config = NControlConfig::GetInstance();
    const struct {
        uint32_t buttons;
        const char* name;
    } cases[] = {
        {SDL_BUTTON_LMASK, "Mouse Left Button"},   {SDL_BUTTON_MMASK, "Mouse Middle Button"},
        {SDL_BUTTON_RMASK, "Mouse Right Button"},  {SDL_BUTTON_X1MASK, "Mouse Button 4"},
        {SDL_BUTTON_X2MASK, "Mouse Button 5"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        NDefaultBindingMenu* page = OpenConsoleBindingPage();
        ASSERT_NE(page, nullptr);
        state.mouseButtons = row.buttons;
        Step({});
        state.mouseButtons = 0;
        EXPECT_TRUE(page->done);
        Idle();
        NUtilVector<NDefinedInput>& inputs = *config->GetControlInputs(UtilityName, OpenConsoleName);
        ASSERT_EQ(inputs.count, 3u);
        NHashedString device;
        NHashedString key;
        bool pad = false;
        DescribeBinding(inputs[2], device, key, pad);
        EXPECT_EQ(Text(NHashedString("Input"), device, key), row.name);
    }
}

TEST_F(ControlsPageTest, ABindingPageForAGroupThatDoesNotExistBindsNothing)
{
    menus->OpenMenu(game->GetControlBindingsMenu(NHashedString("Gameplay"), NHashedString("Jump")),
                    MenuNavigation_Forward);
    Idle();
    NGameMenu* page = menus->GetTopMenu();
    ASSERT_NE(page, nullptr);
    // Named from the game's strings, which this engine has none of.
    EXPECT_NE(TextOf(*page, 0).find("Controls"), std::string::npos) << TextOf(*page, 0);
    Step({SDL_SCANCODE_F8});
    Idle();
    EXPECT_TRUE(menus->IsEmpty());
    EXPECT_EQ(NControlConfig::GetInstance()->GetGroup(NHashedString("Gameplay")), nullptr);
}

// ---- Joysticks page -----------------------------------------------------------------------

TEST_F(ControlsPageTest, TheJoysticksPageSelectsADeviceByItsRowOrNone)
{
    AttachPads();
    const std::string selected = " " + Text(NHashedString("Menus"), NHashedString("JoysticksMenu"),
                                            NHashedString("Selected"));
    const struct {
        int32_t row;
        const char* controller;
        bool preferred;
        std::vector<std::string> rowsBefore;
        // Prompts show the pad in use until it is closed; then the device open now.
        uint32_t categoryAfter;
    } cases[] = {
        {2, "Virtual Joystick", true, {"Back", "Virtual Controller", "Virtual Joystick", "None" + selected}, 1},
        {1, "Virtual Controller", true, {"Back", "Virtual Controller", "Virtual Joystick" + selected, "None"}, 2},
        {3, "", false, {"Back", "Virtual Controller" + selected, "Virtual Joystick", "None"}, 1},
    };
    const char* configured[] = {"", "Virtual Joystick", "Virtual Controller"};
    for (size_t caseIndex = 0; caseIndex < 3; ++caseIndex) {
        const auto& row = cases[caseIndex];
        SCOPED_TRACE(row.row);
        game->controller = NHashedString(configured[caseIndex]);
        game->usePreferredController = false;
        NGameMenu* page = game->GetJoysticksMenu();
        // Only None clears it.
        game->usePreferredController = true;
        NControlConfig::GetInstance()->ResetActiveInputCategory();
        ASSERT_EQ(page->widgets.count, 5u);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(TextOf(*page, i), row.rowsBefore[i]);
            if (i > 0) {
                EXPECT_EQ(page->widgets[i]->anchorY, 144.0f + 28.0f * float(i - 1));
            }
        }
        EXPECT_EQ(TextOf(*page, 4), "Devices");
        OpenShown(page);
        page->SetSelection(row.row);
        Send(MenuEvent_Accept);
        Settle();
        EXPECT_TRUE(menus->IsEmpty());
        EXPECT_EQ(std::string(NameText(game->controller)), row.controller);
        EXPECT_EQ(game->usePreferredController, row.preferred);
        EXPECT_EQ(NInputHandler::GetInstance()->GetSelectedIndex(), row.row - 1 < 2 ? row.row - 1 : -1);
        EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), row.categoryAfter);
    }
}

}  // namespace
