// The controls pages (see ControlsMenus.h).

#include "engine/shell/ControlsMenus.h"

#include <cmath>
#include <cstdio>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/InputNames.h"

namespace {

// The two columns of the groups page: rows from this height, this far apart
// (1.2 rows of text size 0.5).
constexpr float kColumnTop = 144.0f;
constexpr float kGroupRowHeight = 33.6f;
constexpr float kGroupColumnX = 64.0f;
// Also the x of the cannot-bind notice, and kControlRowWidth subtracts it, so a control row's text
// must fit between this column and the right margin.
constexpr float kControlColumnX = 272.0f;
// Without rebinding the controls stand under the notice, two rows down.
constexpr int32_t kNoticeRows = 2;
// The size of every group and control row; a control row too wide for kControlRowWidth is scaled
// down from this size.
constexpr float kListTextSize = 0.5f;
// The joysticks page: device rows from this height, this far apart.
constexpr float kDeviceRowTop = 144.0f;
// A device row's y is kDeviceRowTop plus this times its position after the Back button, so the
// first device sits at 144 and the fifth at 144 + 4 * 28 = 256.
constexpr float kDeviceRowHeight = 28.0f;
// The pages' left margin, and the row of their bottom buttons.
constexpr float kPageLeft = 48.0f;
constexpr float kPageTop = 48.0f;
// The Back and Reset buttons sit on this row, aligned by their bottom edge; Clear stands at 656,
// 64 units above Reset.
constexpr float kBottomRow = 720.0f;
// A control's row ends by the page's right margin, as far in as its left:
// the room its text has in the 1,024-unit menu space.
constexpr float kControlRowWidth = 2.0f * NGameMenu::kCentreX - kPageLeft - kControlColumnX;

// Live binding pages: the game object's binding-capture flag is set while
// there is one.
int gLiveBindingPages = 0;

// The game object whose input and settings the pages change; none once it
// has gone (a page may be deleted after it in a teardown).
NBaseGame* Game()
{
    // Peeks rather than gets, so a page never brings a game object into being; every caller tests
    // for null.
    return NBaseGame::PeekInstance();
}

// Every page's constructor calls this, so the device list and open pads a page reads are fresh;
// with no game object it does nothing.
void RestartInput()
{
    if (NBaseGame* game = Game()) {
        game->DeinitInput();
        game->InitInput();
    }
}

void OpenPage(NGameMenu* page)
{
    NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
}

// A null group (the binding page named with a group that does not exist) falls back to the game's
// "Controls" strings.
NHashedString NamesFile(const NControlGroup* group)
{
    static const NHashedString EngineControlsFile("EngineControls");
    static const NHashedString ControlsFile("Controls");
    return group != nullptr && group->engineGroup ? EngineControlsFile : ControlsFile;
}

// A button counts only when its device is the controller; an axis counts when it falls in the
// range LeftStickX to RightTrigger. Keys, mouse and other kinds answer false.
bool IsControllerInput(const NDefinedInput& input)
{
    if (input.kind == DefinedInput_Button)
        return input.deviceOrAxis == InputDevice_Controller;
    return input.kind == DefinedInput_Axis && input.deviceOrAxis >= InputAxis_LeftStickX &&
           input.deviceOrAxis <= InputAxis_RightTrigger;
}

// The joystick counterpart: joystick buttons, or axes in the range JoyFirst to HatY. A binding
// matching neither test is shown whichever pad is open.
bool IsJoystickInput(const NDefinedInput& input)
{
    if (input.kind == DefinedInput_Button)
        return input.deviceOrAxis == InputDevice_Joystick;
    return input.kind == DefinedInput_Axis && input.deviceOrAxis >= InputAxis_JoyFirst &&
           input.deviceOrAxis <= InputAxis_HatY;
}

// A control row: its name, then the bindings of the devices in use: a game
// controller open in controller mode, a plain joystick open outside it. A
// pad chosen but pulled out has nothing open and shows none.
NString BuildControlRowText(const NControlGroup& group, const NNamedControl& control, bool controllerOpen,
                            bool joystickOpen)
{
    static const NHashedString InputFile("Input");
    NLocMgr* loc = NLocMgr::GetInstance();
    // The row starts with the control's localised name from NamesFile, so engine controls read the
    // "EngineControls" strings.
    NString text = GetControlDisplayName(&group, group.name, control.name);
    text += ": ";
    // DescribeBinding takes this by reference; once any shown binding sets it, the whole row is
    // parsed for image markup.
    bool padText = false;
    bool first = true;
    // Skipped bindings never touch first, so no stray separator appears. Keyboard "Space" and
    // controller "A" with no controller open give just "Jump: Space".
    for (uint32_t i = 0; i < control.inputs.count; ++i) {
        const NDefinedInput& binding = control.inputs[i];
        if (IsControllerInput(binding) && !controllerOpen)
            continue;
        if (IsJoystickInput(binding) && !joystickOpen)
            continue;
        NHashedString device;
        NHashedString key;
        DescribeBinding(binding, device, key, padText);
        if (!first)
            text += ", ";
        text += loc->GetString(InputFile, device, key);
        first = false;
    }
    // Pad texts name their buttons with glyph images.
    return padText ? text.ParseImageMarkup() : text;
}

// Neighbours are widget indices in this page's list; BuildPage passes -1 where a move should find
// nothing.
void SetNeighbours(NMenuButton& widget, int32_t up, int32_t down, int32_t left, int32_t right)
{
    widget.neighbours[MenuDirection_Up] = up;
    widget.neighbours[MenuDirection_Down] = down;
    widget.neighbours[MenuDirection_Left] = left;
    widget.neighbours[MenuDirection_Right] = right;
}

// The dialog hands back the groups page given to AskAboutBindings; the rebuild passes true, so it
// does not call SetVisible.
void OnResetConfirmed(void* context)
{
    NControlConfig::GetInstance()->ResetAllBindings();
    static_cast<NDefaultControlGroupsMenu*>(context)->BuildPage(true);
}

void OnClearConfirmed(void* context)
{
    NControlConfig::GetInstance()->ClearAllBindings();
    static_cast<NDefaultControlGroupsMenu*>(context)->BuildPage(true);
}

// Only a yes callback is given; answering no leaves the bindings and the page as they are.
void AskAboutBindings(NDefaultControlGroupsMenu* page, NHashedString messageKey, NMenuDialogCallback yesCallback)
{
    static const NHashedString Section("ControlGroupsMenu");
    AskConfirmation(false, GetMenuString(Section, messageKey), page, yesCallback);
}

}  // namespace

// ============================================================================
// Names and texts
// ============================================================================

NString GetControlGroupDisplayName(const NControlGroup* group, NHashedString groupName)
{
    // Group names are keyed by an empty section and the group's name; control names use the
    // group's name as their section.
    return NLocMgr::GetInstance()->GetString(NamesFile(group), NHashedString(), groupName);
}

NString GetControlDisplayName(const NControlGroup* group, NHashedString groupName, NHashedString controlName)
{
    return NLocMgr::GetInstance()->GetString(NamesFile(group), groupName, controlName);
}

// Only "%%" and "%s" pass the scan. Any other character after '%', including the terminator after
// a trailing '%', makes the format unusable. A format with no "%s" is fine; the argument is then
// ignored.
NString FormatLocalisedWithText(const NString& format, const NString& argument)
{
    const char* text = format.c_str();
    int textConversions = 0;
    bool usable = true;
    for (const char* at = text; *at != '\0' && usable; ++at) {
        if (*at != '%')
            continue;
        // Skips the second '%' of "%%" so it is not read as the start of another conversion.
        if (at[1] == '%') {
            ++at;
        } else if (at[1] == 's') {
            ++textConversions;
            ++at;
        } else {
            usable = false;
        }
    }
    // Two "%s" would make printf read an argument that was never passed, so such a format is
    // logged and returned unformatted.
    if (!usable || textConversions > 1) {
        NLogger::Log(FormatTempString("A localised format takes one text at most (%%s); shown as it is: %s", text));
        return format;
    }
    // Checked above: nothing but "%%" and at most one "%s" reaches printf.
    const int length = std::snprintf(nullptr, 0, text, argument.c_str());
    // A negative count is snprintf's encoding error; the unformatted text is shown rather than
    // nothing.
    if (length < 0)
        return format;
    NUtilVector<char> buffer;
    buffer.setSize(uint32_t(length) + 1);
    std::snprintf(&buffer[0], buffer.count, text, argument.c_str());
    NString result(&buffer[0]);
    buffer.free();
    return result;
}

// ============================================================================
// Controls top page
// ============================================================================

NDefaultControlsTopMenu::NDefaultControlsTopMenu()
{
    // The order of Ids is the order of selectedIndex in HandleNavigation (0 Bindings to 3 Back);
    // reordering one means reordering the other. Rows run down from y 300, one button row apart.
    static const NHashedString Section("ControlsMenu");
    static const NHashedString Ids[] = {NHashedString("Bindings"), NHashedString("Mouse"), NHashedString("Joysticks"),
                                        NHashedString("Back")};
    RestartInput();
    float y = 300.0f;
    for (const NHashedString& id : Ids) {
        AddStockWidget(new NMenuButton(), GetMenuString(Section, id), MenuAlign_Center, kCentreX, y, 1.0f, id);
        y += NMenuButton::kRowHeight;
    }
    BuildMenuUnderlay();
}

void NDefaultControlsTopMenu::HandleNavigation(int* code, void* data)
{
    // The base handler runs first, so selectedIndex is already up to date when an accept is acted
    // on.
    NGameMenu::HandleNavigation(code, data);
    NBaseGame* game = Game();
    if (*code != MenuEvent_Accept || game == nullptr)
        return;
    switch (selectedIndex) {
    case 0: OpenPage(game->GetControlGroupsMenu()); break;
    case 1: OpenPage(game->GetMouseControlsMenu()); break;
    case 2: OpenPage(game->GetJoysticksMenu()); break;
    case 3: NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back); break;
    default: break;
    }
}

// ============================================================================
// Control groups page
// ============================================================================

NDefaultControlGroupsMenu::NDefaultControlGroupsMenu() : chosenGroup(0)
{
    RestartInput();
    BuildPage(true);
}

NDefaultControlGroupsMenu::~NDefaultControlGroupsMenu()
{
    groupMap.clear();
    controlMap.clear();
}

// The page is rebuilt from nothing on every call. The five widgets added before the group rows
// must keep their order: kFixedWidgets, Widget_Back, Widget_Reset and Widget_Clear are taken as
// their count and positions.
void NDefaultControlGroupsMenu::BuildPage(bool initial)
{
    static const NHashedString Section("ControlGroupsMenu");
    static const NHashedString GroupsKey("Groups");
    static const NHashedString BackName("Back");
    static const NHashedString ResetName("Reset");
    static const NHashedString ClearName("Clear");
    static const NHashedString HeaderKey("ControlsHeader");
    static const NHashedString ControlsKey("Controls");
    static const NHashedString CannotBindKey("CannotBind");

    DeleteButtons();
    DeleteUnderlays();
    groupMap.clear();
    controlMap.clear();

    AddStockWidget(new NMenuLabel(), GetMenuString(Section, GroupsKey), MenuAlign_TopLeft, kPageLeft, kPageTop, 1.0f);
    NMenuButton* header = AddStockWidget(new NMenuLabel(), NString(), MenuAlign_TopLeft, 256.0f, kPageTop, 1.0f);
    NMenuButton* back = AddStockWidget(new NMenuButton(), GetMenuString(Section, BackName), MenuAlign_BottomLeft,
                                       kPageLeft, kBottomRow, 1.0f, BackName);
    NMenuButton* reset = AddStockWidget(new NMenuButton(), GetMenuString(Section, ResetName), MenuAlign_BottomLeft,
                                        256.0f, kBottomRow, 1.0f, ResetName);
    NMenuButton* clear = AddStockWidget(new NMenuButton(), GetMenuString(Section, ClearName), MenuAlign_BottomLeft,
                                        256.0f, 656.0f, 1.0f, ClearName);

    NControlConfig* config = NControlConfig::GetInstance();
    NControlGroup* group = nullptr;
    // When chosenGroup is not a valid group index, the header stays empty, no controls column is
    // built and the page counts as not rebindable.
    if (!config->GetGroupByIndex(chosenGroup, group))
        group = nullptr;
    if (group != nullptr) {
        const NString headerText = GetMenuString(Section, HeaderKey)
                                       .Replace("%1", GetMenuString(Section, ControlsKey).c_str())
                                       .Replace("%2", GetControlGroupDisplayName(group, group->name).c_str());
        header->SetText(headerText);
    }

    // The group column is reached by moving down from Back and Reset and up
    // from Back and Clear; without groups those moves find nothing.
    const int32_t listedGroups = int32_t(config->GetNumListedGroups());
    // With three listed groups and F fixed widgets, the group rows are F to F+2, Back's up move
    // goes to F+2 and its down move to F.
    const int32_t firstGroup = listedGroups > 0 ? kFixedWidgets : -1;
    const int32_t lastGroup = listedGroups > 0 ? kFixedWidgets + listedGroups - 1 : -1;
    SetNeighbours(*back, lastGroup, firstGroup, Widget_Reset, Widget_Reset);
    SetNeighbours(*reset, Widget_Clear, firstGroup, Widget_Back, Widget_Back);
    SetNeighbours(*clear, lastGroup, Widget_Reset, Widget_Back, Widget_Back);

    const NBaseGame* game = Game();
    // Dev mode makes every group rebindable on this page, whatever its flag.
    const bool rebindable = group != nullptr && (group->rebindable || (game != nullptr && game->IsDevMode()));
    // The controls follow all group rows. This index is used only when rebindable, where no notice
    // label comes first, so it is the first control row.
    const int32_t firstControlRow = kFixedWidgets + listedGroups;

    int32_t row = 0;
    // Every group is walked, but only listed ones add a row. groupMap links each button to the
    // group's full index, so chosenGroup stays a full index even when hidden groups are skipped.
    for (uint32_t groupIndex = 0; groupIndex < config->GetNumGroups(); ++groupIndex) {
        NControlGroup* listed = nullptr;
        if (!config->GetGroupByIndex(int32_t(groupIndex), listed) || listed->hidden)
            continue;
        const int32_t index = int32_t(widgets.count);
        NMenuButton* button =
            AddStockWidget(new NMenuButton(), GetControlGroupDisplayName(listed, listed->name), MenuAlign_TopLeft,
                           kGroupColumnX, kColumnTop + kGroupRowHeight * float(row), kListTextSize);
        groupMap.insert(int(groupIndex), button);
        // The column wraps: up from the first row and down from the last both lead to Back.
        const int32_t up = row == 0 ? int32_t(Widget_Back) : index - 1;
        const int32_t down = row == listedGroups - 1 ? int32_t(Widget_Back) : index + 1;
        const int32_t across = rebindable ? firstControlRow : -1;
        SetNeighbours(*button, up, down, across, across);
        ++row;
    }

    if (group != nullptr) {
        if (!rebindable)
            AddStockWidget(new NMenuLabel(), GetMenuString(Section, CannotBindKey), MenuAlign_TopLeft,
                           kControlColumnX, kColumnTop, kListTextSize);
        const NInputHandler* input = NInputHandler::GetInstance();
        // Controller mode decides which pad kind is shown, so at most one of controllerOpen and
        // joystickOpen is true.
        const bool controllerMode = input->IsControllerMode();
        const bool controllerOpen = controllerMode && GetOpenGameController() != nullptr;
        const bool joystickOpen = !controllerMode && GetOpenPlainJoystick() != nullptr;
        // Counted before the rows are built, so the last listed row knows to wrap down to Back.
        int32_t listedControls = 0;
        for (uint32_t i = 0; i < group->controls.count; ++i)
            listedControls += group->controls[i]->hidden ? 0 : 1;
        row = 0;
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            const NNamedControl& control = *group->controls[controlIndex];
            if (control.hidden)
                continue;
            const int32_t index = int32_t(widgets.count);
            // Without rebinding, rows are drawn as labels two rows lower, under the cannot-bind
            // notice, and get no neighbours.
            const float y = kColumnTop + kGroupRowHeight * float(rebindable ? row : row + kNoticeRows);
            NMenuButton* widget = rebindable ? new NMenuButton() : new NMenuLabel();
            // When the row outgrows kControlRowWidth, its text size is scaled by the ratio of
            // allowed to actual width, so a row twice too wide is set at 0.25.
            AddStockWidget(widget, BuildControlRowText(*group, control, controllerOpen, joystickOpen),
                           MenuAlign_TopLeft, kControlColumnX, y, kListTextSize);
            // A control with many bindings is written smaller rather than
            // run off the window's edge, where its last bindings were cut.
            if (widget->width > kControlRowWidth)
                widget->SetTextSize(kListTextSize * kControlRowWidth / widget->width);
            // The stored index counts hidden controls too, so HandleNavigation can pass it
            // straight to GetControlName.
            controlMap.insert(int(controlIndex), widget);
            if (rebindable) {
                const int32_t up = row == 0 ? int32_t(Widget_Back) : index - 1;
                const int32_t down = row == listedControls - 1 ? int32_t(Widget_Back) : index + 1;
                // Across to the first group, whichever group is chosen.
                SetNeighbours(*widget, up, down, kFixedWidgets, kFixedWidgets);
            }
            ++row;
        }
    }

    // The columns start at the page's left margin and end wherever the
    // longest row does: the panel reaches as far on both sides of the centre
    // line, so it stays centred whichever group is shown.
    NMenuUnderlay* panel = BuildMenuUnderlay();
    // Taking the larger distance from the centre keeps the panel centred. With a centre at 512,
    // left 48 and width 900, reach is max(464, 436) = 464, giving a panel 928 wide.
    const float reach = std::fmax(kCentreX - panel->left, panel->left + panel->width - kCentreX);
    panel->SetPosition(MenuAlign_Center, kCentreX, panel->anchorY);
    panel->SetSize(2.0f * reach, panel->height);
    // The constructor and the confirm callbacks pass true; a group choice and a reveal pass false
    // and show the page again.
    if (!initial)
        SetVisible(true);
}

void NDefaultControlGroupsMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString ConfirmResetKey("ConfirmResetControls");
    static const NHashedString ConfirmClearKey("ConfirmClearControls");

    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept: {
        NMenuButton* selected = GetSelectedWidget();
        // The group and control maps are tested before the fixed indices, because list rows are
        // never at those indices.
        if (selected != nullptr && groupMap.exists(selected)) {
            chosenGroup = groupMap[selected];
            BuildPage(false);
        } else if (selected != nullptr && controlMap.exists(selected)) {
            NControlConfig* config = NControlConfig::GetInstance();
            const NHashedString groupName = config->GetGroupName(chosenGroup);
            const NHashedString controlName = config->GetControlName(groupName, controlMap[selected]);
            if (NBaseGame* game = Game())
                OpenPage(game->GetControlBindingsMenu(groupName, controlName));
        } else if (selectedIndex == Widget_Back) {
            NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        } else if (selectedIndex == Widget_Reset) {
            AskAboutBindings(this, ConfirmResetKey, OnResetConfirmed);
        } else if (selectedIndex == Widget_Clear) {
            AskAboutBindings(this, ConfirmClearKey, OnClearConfirmed);
        }
        break;
    }
    // The binding page may have changed bindings before this page shows again, so the row texts
    // are rebuilt.
    case MenuEvent_Revealed:
        // Bindings may have changed meanwhile.
        BuildPage(false);
        break;
    case MenuEvent_Opened:
        SetSelection(Widget_Back);
        break;
    default:
        break;
    }
}

// ============================================================================
// Binding page
// ============================================================================

NDefaultBindingMenu::NDefaultBindingMenu(const NHashedString& group, const NHashedString& control)
    : groupName(group), controlName(control), done(false)
{
    static const NHashedString Section("BindingsMenu");
    static const NHashedString HowToKey("HowTo");

    // The counter lets overlapping binding pages share the capture flag; the destructor turns it
    // off only when the last page goes.
    ++gLiveBindingPages;
    if (NBaseGame* game = Game())
        game->SetBindingCapture(true);
    RestartInput();
    // Escape and back leave it in the capture step.
    noBackClose = true;
    // The factory is public: a group that does not exist is named from the
    // game's strings, and its control is never bound.
    const NControlGroup* found = NControlConfig::GetInstance()->GetGroup(groupName);
    // The control's name is put into the HowTo text before newlines are unescaped, so escapes in
    // the localised string become lines.
    const NString howTo =
        FormatLocalisedWithText(GetMenuString(Section, HowToKey), GetControlDisplayName(found, groupName, controlName));
    AddStockWidget(new NMenuLabel(), howTo.UnescapeNewlines(), MenuAlign_TopCenter, kCentreX, 128.0f, 1.0f);
    BuildMenuUnderlay();
}

NDefaultBindingMenu::~NDefaultBindingMenu()
{
    // With two pages live, destroying one leaves the count at 1, so capture stays on.
    --gLiveBindingPages;
    if (NBaseGame* game = Game())
        game->SetBindingCapture(gLiveBindingPages > 0);
}

void NDefaultBindingMenu::CaptureStep()
{
    // Once the page has acted, later frames before the menu closes must not bind or clear again.
    if (done)
        return;
    NInputHandler* input = NInputHandler::GetInstance();
    NControlConfig* config = NControlConfig::GetInstance();
    bool act = false;
    NDefinedInput captured;
    // Escape and Backspace are tested before capture, so neither key can become a binding through
    // this page.
    if (input->IsKeyPressed(kEscapeScancode)) {
        act = true;
    } else if (input->IsKeyPressed(kBackspaceScancode)) {
        config->ClearControlBindings(groupName, controlName);
        act = true;
    } else if (CaptureNewInput(*input, captured)) {
        // AddBinding first unbinds the input from the group's other controls, except those that
        // share a mutual-input rule with this one.
        config->AddBinding(groupName, controlName, captured);
        act = true;
    }
    if (act) {
        done = true;
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
    }
}

void NDefaultBindingMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    // Capture is polled on every frame event while the page is open.
    if (*code == MenuEvent_Frame)
        CaptureStep();
    else if (*code == MenuEvent_Opened)
        SetSelection(0);
}

// ============================================================================
// Joysticks page
// ============================================================================

NDefaultJoysticksMenu::NDefaultJoysticksMenu()
{
    static const NHashedString Section("JoysticksMenu");
    static const NHashedString BackName("Back");
    static const NHashedString SelectedKey("Selected");
    static const NHashedString NoneKey("None");
    static const NHashedString DevicesKey("Devices");

    RestartInput();
    const NInputHandler* input = NInputHandler::GetInstance();
    NUtilVector<AvailableEnumedJoystick> devices;
    // Copied after RestartInput, so the list matches the devices the handler has just enumerated.
    devices.copyFrom(input->GetJoysticks());
    const int32_t selected = input->GetSelectedIndex();
    const NString selectedText = NString(" ") + GetMenuString(Section, SelectedKey);

    AddStockWidget(new NMenuButton(), GetMenuString(Section, BackName), MenuAlign_BottomLeft, kPageLeft, kBottomRow,
                   1.0f, BackName);
    // The loop runs once past the device list to add the None row, and devices[i] is read only for
    // device rows. Widget 0 is Back, devices are 1 to n and None is n+1.
    for (uint32_t i = 0; i <= devices.count; ++i) {
        const bool none = i == devices.count;
        NString text = none ? GetMenuString(Section, NoneKey) : NString(NameText(devices[i].name));
        // A negative selected index means no device is chosen, so None is marked.
        if ((none && selected < 0) || (!none && int32_t(i) == selected))
            text += selectedText;
        // Subtracting one for Back puts the first device at kDeviceRowTop.
        const float y = kDeviceRowTop + kDeviceRowHeight * float(widgets.count - 1);
        AddStockWidget(new NMenuButton(), text, MenuAlign_TopLeft, kPageLeft, y, 0.5f);
    }
    // The heading is added after the rows so it does not shift the indices HandleNavigation maps
    // to devices.
    AddStockWidget(new NMenuLabel(), GetMenuString(Section, DevicesKey), MenuAlign_TopLeft, kPageLeft, kPageTop, 1.0f);
    BuildMenuUnderlay();
    devices.free();
}

void NDefaultJoysticksMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    if (*code != MenuEvent_Accept)
        return;
    // Index 0 is Back, which only closes; any other row maps to the device index one lower.
    if (selectedIndex > 0) {
        // The None row lies past the device list, which closes every device.
        NInputHandler* input = NInputHandler::GetInstance();
        input->SelectJoystick(selectedIndex - 1);
        // Runs after the new selection so the active input category follows the device now open;
        // the game is then told the chosen name and whether none is chosen.
        NControlConfig::GetInstance()->ForgetClosedPad();
        if (NBaseGame* game = Game())
            game->ChooseController(input->GetSelectedJoystickName(), input->GetSelectedIndex() < 0);
    }
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}
