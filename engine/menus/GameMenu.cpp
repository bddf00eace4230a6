// The page base (see GameMenu.h).

#include "engine/menus/GameMenu.h"

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/RendererHost.h"

namespace {

// A squared raw mouse movement above this (pixels squared) drags.
constexpr float kMinDragMovement = 1.0e-6f;
// Config slider rows: the labels stand this far from the track, whose
// width at slider size 1 is this.
constexpr float kSliderLabelGap = 16.0f;
constexpr float kSliderTrackWidth = 448.0f;
// Search distances from -1 to 1 units are the same row or column.
constexpr float kSameLine = 1.0f;
// Next searches by list position, scaled to stand clear of that band.
constexpr float kNextSpacing = 100.0f;

// Takes the byte at shift from each word, multiplies the two and keeps the top 8 bits of the
// 16-bit product, put back at the same shift. The product is at most 255 × 255 = 65025, which >> 8
// is 254, so a channel never spills into its neighbour, and white times white gives 0xFE per
// channel rather than 0xFF.
uint32_t MultiplyChannel(uint32_t a, uint32_t b, int shift)
{
    return ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8) << shift;
}

}  // namespace

// ============================================================================
// Colours
// ============================================================================

uint32_t MultiplyMenuColors(uint32_t a, uint32_t b)
{
    // Alpha at 24, red at 16, green at 8 and blue at 0 are scaled independently; for example
    // 0xFFFFFFFF by 0x80FFFFFF gives 0x7FFEFEFE, since 255 × 128 >> 8 = 127.
    return MultiplyChannel(a, b, 24) | MultiplyChannel(a, b, 16) | MultiplyChannel(a, b, 8) | MultiplyChannel(a, b, 0);
}

NVec4 MenuColorToVector(uint32_t color)
{
    // The word is 0xAARRGGBB but the vector is ordered red, green, blue, alpha; 0x80FF0000 becomes
    // (1, 0, 0, 128 / 255 ≈ 0.502).
    return NVec4(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float((color >> 24) & 0xFF) / 255.0f);
}

NString GetMenuString(NHashedString section, NHashedString key)
{
    static const NHashedString MenusFile("Menus");
    return NLocMgr::GetInstance()->GetString(MenusFile, section, key);
}

void QueueMenuText(const NString& text, float left, float top, float size, float wrapWidth, float wrapHeight,
                   float shadow, uint32_t color)
{
    NFont* font = NMenusHost::Get().GetDefaultMenuFont();
    // The scale below divides by the line height, so a non-positive one is refused along with a
    // missing font, and nothing is queued.
    if (font == nullptr || font->GetLineHeight() <= 0)
        return;
    // Converts menu rows to font scale: size 1 makes a line kRowHeight tall, so a font whose line
    // height equals kRowHeight is drawn at a scale equal to size.
    const float scale = size * NMenuButton::kRowHeight / float(font->GetLineHeight());
    font->QueueShadowedString(text.c_str(), text.Length(), color, color, false, left, top, scale, scale, wrapWidth,
                              wrapHeight, shadow, shadow);
}

NString BuildSpinnerText(const NString& label, const NString& value)
{
    // For example, label Volume and value 5 give "< Volume: 5 >".
    return NString(FormatTempString("< %s: %s >", label.c_str(), value.c_str()));
}

// ============================================================================
// Life cycle and lists
// ============================================================================

NGameMenu::NGameMenu()
    : selectedIndex(-1),
      editingIndex(-1),
      fadeInTime(0.25f),
      fadeOutTime(0.25f),
      transitionSkipCount(0),
      acceptSoundSkipCount(0),
      noBackClose(false),
      skipBackgroundFadeIn(false),
      scrollIn(false),
      dragIndex(-1)
{
}

// Widgets are deleted before underlays; free() then releases the lists themselves after the delete
// helpers have emptied them.
NGameMenu::~NGameMenu()
{
    DeleteButtons();
    DeleteUnderlays();
    widgets.free();
    underlays.free();
}

void NGameMenu::AddButton(NMenuButton* widget)
{
    // A null widget is still appended so later widgets keep their indices; every loop in the page
    // skips null slots.
    if (widget != nullptr)
        widget->ownerMenu = this;
    widgets.push(widget);
}

void NGameMenu::AddUnderlay(NMenuUnderlay* underlay)
{
    underlays.push(underlay);
}

NMenuUnderlay* NGameMenu::BuildUnderlay(const NUtilVector<NMenuButton*>& listed, float marginX, float marginY)
{
    // The bounds start inside out, min above any coordinate and max below, so the first widget's
    // rectangle replaces them.
    NVec2 min(10000.0f, 10000.0f);
    NVec2 max(-10000.0f, -10000.0f);
    bool any = false;
    for (uint32_t i = 0; i < listed.count; ++i) {
        if (listed[i] == nullptr)
            continue;
        listed[i]->AddToBounds(min, max);
        any = true;
    }
    // A panel is created and appended even with no widget, left at its default position and size.
    NMenuUnderlay* underlay = new NMenuUnderlay();
    // Without a widget the bounds stay inside out; a panel made of them
    // would cover the whole screen.
    if (any) {
        // Centre and size come from the bounds: widgets spanning x 200 to 824 and y 300 to 500,
        // with margins 80 and 64, give a panel centred at (512, 400), 784 by 328 units.
        underlay->SetPosition(MenuAlign_Center, (min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
        underlay->SetSize(max.x - min.x + 2.0f * marginX, max.y - min.y + 2.0f * marginY);
    }
    AddUnderlay(underlay);
    return underlay;
}

NMenuUnderlay* NGameMenu::BuildMenuUnderlay(float marginX, float marginY)
{
    return BuildUnderlay(widgets, marginX, marginY);
}

void NGameMenu::SetSelection(int32_t index)
{
    selectedIndex = index;
    // The index is stored even when it names no widget or a null slot; HasValidSelection then
    // fails, GetSelectedWidget returns null and OnSelected is not called.
    if (HasValidSelection() && widgets[uint32_t(index)] != nullptr)
        widgets[uint32_t(index)]->OnSelected();
}

void NGameMenu::SetVisible(bool visible)
{
    for (uint32_t i = 0; i < widgets.count; ++i) {
        if (widgets[i] != nullptr && widgets[i]->quad != nullptr)
            widgets[i]->quad->visible = visible;
    }
    // When the game does not want underlays, their renderables are left as they are, neither shown
    // nor hidden.
    if (!NMenusHost::Get().GameWantsMenuUnderlays())
        return;
    for (uint32_t i = 0; i < underlays.count; ++i) {
        if (underlays[i] != nullptr && underlays[i]->renderable != nullptr)
            underlays[i]->renderable->visible = visible;
    }
}

void NGameMenu::DeleteButtons()
{
    for (uint32_t i = 0; i < widgets.count; ++i)
        delete widgets[i];
    widgets.setSize(0);
    // Indices no longer name anything, so a pending drag is dropped.
    dragIndex = -1;
}

void NGameMenu::DeleteUnderlays()
{
    for (uint32_t i = 0; i < underlays.count; ++i)
        delete underlays[i];
    underlays.setSize(0);
}

NMenuButton* NGameMenu::AddStockWidget(NMenuButton* widget, const NString& text, int32_t alignment, float x,
                                       float y, float size, NHashedString widgetId)
{
    widget->SetFont(NMenusHost::Get().GetDefaultMenuFont());
    widget->SetText(text);
    widget->SetTextSize(size);
    widget->SetPosition(alignment, x, y);
    // The id defaults to an empty hashed string; pages that act by id, as in the header's example,
    // need one passed.
    widget->id = widgetId;
    AddButton(widget);
    return widget;
}

NConfigSlider* NGameMenu::AddConfigSlider(NHashedString section, NHashedString key, const NString& labelText,
                                          const NString& descriptionText, NMenuLabel* descriptionLabel, float x,
                                          float y, float labelSize, float sliderSize, const char* valueFormat)
{
    NFont* font = NMenusHost::Get().GetDefaultMenuFont();

    NMenuLabel* nameLabel = new NMenuLabel();
    nameLabel->SetFont(font);
    nameLabel->SetTextSize(labelSize);
    // With x 300 and slider size 0.5, the name label's right edge is at 284 and the value label
    // starts at 300 + 224 + 16 = 540; the track's width scales with sliderSize but the gaps do
    // not.
    nameLabel->SetPosition(MenuAlign_MiddleRight, x - kSliderLabelGap, y);
    AddButton(nameLabel);

    NMenuLabel* valueLabel = new NMenuLabel();
    valueLabel->SetFont(font);
    valueLabel->SetTextSize(labelSize);
    valueLabel->SetPosition(MenuAlign_MiddleLeft, x + kSliderTrackWidth * sliderSize + kSliderLabelGap, y);
    AddButton(valueLabel);

    NConfigSlider* slider = new NConfigSlider();
    slider->SetFont(font);
    slider->SetTextSize(sliderSize);
    slider->SetPosition(MenuAlign_MiddleLeft, x, y);
    // The three are appended name, value, slider, so the slider takes the third of the indices
    // used here.
    AddButton(slider);

    slider->SetDescriptionLabel(descriptionLabel);
    slider->SetDescription(descriptionText);
    slider->SetNameLabel(nameLabel);
    slider->SetLabelText(labelText);
    slider->SetValueLabel(valueLabel);
    slider->SetFormat(NString(valueFormat));
    // The host fills all five through the references; they start at 0.
    float step = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    float current = 0.0f;
    NMenusHost::Get().GetConfigRange(section, key, step, minimum, maximum, defaultValue, current);
    slider->minimum = minimum;
    slider->maximum = maximum;
    slider->SetStep(step);
    slider->SetValue(current);
    slider->AddSnapValue(defaultValue);
    // Bound last: every knob movement before this wrote nothing.
    slider->configSection = section;
    slider->configKey = key;
    return slider;
}

NMenuButton* NGameMenu::GetEditedWidget() const
{
    // The same bounds test as HasValidSelection, applied to editingIndex; -1 gives null.
    return editingIndex >= 0 && uint32_t(editingIndex) < widgets.count ? widgets[uint32_t(editingIndex)] : nullptr;
}

uint32_t NGameMenu::GetStateColor(uint32_t index) const
{
    // An index past the list or a null slot shows the inert colour.
    NMenuButton* widget = index < widgets.count ? widgets[index] : nullptr;
    if (widget == nullptr)
        return kColorInert;
    const bool editable = widget->Editable();
    // A label answers false by its class and keeps the field set.
    if (!editable && !widget->Selectable())
        return widget->selectable ? kColorInert : kColorDisabled;
    // While any other widget is edited, every widget that can be chosen dims, even the selected
    // one; for example, with widget 4 edited, widget 2 returns kColorDimmed.
    if (editingIndex >= 0 && uint32_t(editingIndex) != index)
        return kColorDimmed;
    const bool selected = selectedIndex >= 0 && uint32_t(selectedIndex) == index;
    // Plain selectable widgets are white when selected and grey otherwise.
    if (!editable)
        return selected ? kColorSelected : kColorUnselected;
    // Editable widgets are white while selected or edited and pale yellow otherwise, which sets
    // them apart from plain buttons.
    const bool edited = editingIndex >= 0 && uint32_t(editingIndex) == index;
    return edited || selected ? kColorSelected : kColorEditable;
}

// ============================================================================
// Events
// ============================================================================

void NGameMenu::HandleNavigation(int* code, void* data)
{
    // A null code is ignored, since every case reads *code.
    if (code == nullptr)
        return;
    NMenuMgr* menus = NMenuMgr::GetInstance();
    switch (*code) {
    case MenuEvent_Up:
    case MenuEvent_Down:
        // Up and down pass vertical true, so they step a widget draggable along y; left and right
        // step one draggable along x; otherwise both move the selection.
        StepOrMove(*code == MenuEvent_Up ? MenuDirection_Up : MenuDirection_Down, true);
        break;
    case MenuEvent_Left:
    case MenuEvent_Right:
        StepOrMove(*code == MenuEvent_Left ? MenuDirection_Left : MenuDirection_Right, false);
        break;
    case MenuEvent_Next:
        MoveSelection(MenuDirection_Next);
        break;
    case MenuEvent_Accept: {
        // On every accept, whatever is selected, the sound plays or one skip is used up.
        if (acceptSoundSkipCount > 0)
            --acceptSoundSkipCount;
        else
            menus->PlayMenuSound();
        NMenuButton* selected = GetSelectedWidget();
        // editingIndex is set before SetEditing and before EditBegun goes out through the manager,
        // so GetEditedWidget and GetStateColor already treat the widget as edited.
        if (selected != nullptr && selected->Editable()) {
            editingIndex = selectedIndex;
            selected->SetEditing(true);
            int begun = MenuEvent_EditBegun;
            menus->SendMenuEvent(&begun, nullptr);
        }
        break;
    }
    case MenuEvent_Back:
        // For pages without noBackClose, the close is already queued when an overriding page's own
        // code runs after this base call.
        if (!noBackClose)
            menus->CloseMenu(MenuNavigation_Back);
        break;
    case MenuEvent_Mouse:
        if (data != nullptr)
            HandleMouse(*static_cast<const NMenuMouseEvent*>(data));
        break;
    case MenuEvent_Opened:
        // Only a page with no selection yet is given widget 0; a selection set before opening is
        // kept.
        if (selectedIndex == -1) {
            selectedIndex = 0;
            // Widget 0 is told even when it cannot be selected.
            if (widgets.count > 0 && widgets[0] != nullptr)
                widgets[0]->OnSelected();
        }
        SetVisible(true);
        break;
    case MenuEvent_Closing:
    // A covered page hides its quads and a revealed one shows them again, so only the top page's
    // widgets appear.
    case MenuEvent_Covered:
        SetVisible(false);
        break;
    case MenuEvent_Revealed:
        SetVisible(true);
        break;
    case MenuEvent_Frame:
        // Widgets are drawn only on this event, once per manager update.
        DrawWidgets();
        break;
    case MenuEvent_EditEnded:
        // Only an edit the page began is ended; the widget at editingIndex leaves edit mode and
        // the index returns to -1, which ends the dimming.
        if (editingIndex >= 0) {
            menus->PlayMenuSound();
            if (NMenuButton* edited = GetEditedWidget())
                edited->SetEditing(false);
            editingIndex = -1;
        }
        break;
    default:
        break;
    }
}

void NGameMenu::StepOrMove(int direction, bool vertical)
{
    NMenuButton* selected = GetSelectedWidget();
    const bool drags = selected != nullptr && (vertical ? selected->DraggableY() : selected->DraggableX());
    if (drags)
        StepDrag(direction);
    else
        MoveSelection(direction);
}

void NGameMenu::DrawWidgets()
{
    // The manager's menu colour is read once per frame and multiplied into every widget's state
    // colour.
    const uint32_t fade = NMenuMgr::GetInstance()->GetMenuColor();
    for (uint32_t i = 0; i < widgets.count; ++i) {
        NMenuButton* widget = widgets[i];
        if (widget == nullptr)
            continue;
        // The quad shows the state colour itself; its material fades it.
        widget->stateColor = GetStateColor(i);
        widget->Draw(MultiplyMenuColors(widget->stateColor, fade), kMenuColorWhite, false);
    }
}

void NGameMenu::HandleMouse(const NMenuMouseEvent& mouse)
{
    const NUIMapping& ui = NRendererHost::Get().GetUIMapping();
    // Back-buffer pixels become menu units by adding the mapping's pixel offset and scaling; with
    // offset 0 and 0.5 units per pixel, pixel 800 is unit 400. Movements are only scaled, as an
    // offset cancels out in a difference.
    const float x = (mouse.x + ui.pixelOffsetX) * ui.unitsPerPixelX;
    const float y = (mouse.y + ui.pixelOffsetY) * ui.unitsPerPixelY;
    const float moveX = mouse.dx * ui.unitsPerPixelX;
    const float moveY = mouse.dy * ui.unitsPerPixelY;

    // A held button keeps the selection where the press put it, so a drag
    // that wanders over other widgets stays with its own.
    if (mouse.held == 0) {
        // A new press forgets any earlier drag before the widget under the cursor is looked for.
        if (mouse.pressed != 0)
            dragIndex = -1;
        for (uint32_t i = 0; i < widgets.count; ++i) {
            NMenuButton* widget = widgets[i];
            // Edges count as inside; widgets are tested in list order and the first hit wins,
            // through the break below.
            if (widget == nullptr || !widget->Selectable() || x < widget->left || x > widget->left + widget->width ||
                y < widget->top || y > widget->top + widget->height)
                continue;
            // Hovering selects even without a press.
            SetSelection(int32_t(i));
            if (mouse.pressed != 0) {
                int code = -1;
                switch (widget->kind) {
                case MenuButtonKind_Push:
                    code = MenuEvent_Accept;
                    break;
                case MenuButtonKind_HorizontalSpinner:
                    // Spinners turn a click into a step: left of the centre is Left, otherwise
                    // Right; above the centre is Up, otherwise Down.
                    code = widget->left + widget->width * 0.5f > x ? MenuEvent_Left : MenuEvent_Right;
                    break;
                case MenuButtonKind_VerticalSpinner:
                    code = widget->top + widget->height * 0.5f > y ? MenuEvent_Up : MenuEvent_Down;
                    break;
                case MenuButtonKind_Slider:
                    // A slider's knob jumps to the click's x; no event is sent for it.
                    widget->SetDragPos(x);
                    break;
                default:
                    break;
                }
                if (widget->DraggableX() || widget->DraggableY())
                    dragIndex = int32_t(i);
                // Codes go through the manager rather than straight to this page, so an overriding
                // page sees the accept or step as it would one from the keys.
                if (code >= 0)
                    NMenuMgr::GetInstance()->SendMenuEvent(&code, nullptr);
            }
            break;
        }
    }

    // Only the widget the press landed on drags: a press on nothing (or one
    // the page did not see, made while it faded in) moves no slider the
    // keys had selected.
    NMenuButton* selected = GetSelectedWidget();
    const bool draggable = selected != nullptr && (selected->DraggableX() || selected->DraggableY());
    // The squared movement is in raw pixels, while the adjustment below uses menu units.
    const float moved = mouse.dx * mouse.dx + mouse.dy * mouse.dy;
    if (mouse.held != 0 && moved > kMinDragMovement) {
        // Movement drags the selected widget only while the press began on it.
        if (draggable && dragIndex == selectedIndex)
            selected->AdjustDragPos(selected->DraggableX() ? moveX : moveY);
    } else if (mouse.released != 0 && draggable) {
        selected->CommitDragPos();
    }
    if (mouse.released != 0)
        dragIndex = -1;
}

// ============================================================================
// Selection and dragging
// ============================================================================

void NGameMenu::MoveSelection(int direction)
{
    NMenuButton* selected = GetSelectedWidget();
    // With no selection, or a direction outside 0 to 4, nothing moves and no sound plays.
    if (selected == nullptr || direction < 0 || direction >= MenuDirection_Count)
        return;
    // A horizontal spinner uses left and right itself.
    if ((direction == MenuDirection_Left || direction == MenuDirection_Right) &&
        selected->kind == MenuButtonKind_HorizontalSpinner)
        return;

    NMenuMgr* menus = NMenuMgr::GetInstance();
    // A neighbour of -1 means none is set, and the spatial search below runs.
    const int32_t neighbour = selected->neighbours[direction];
    if (neighbour >= 0) {
        // An explicit neighbour need not be selectable; one beyond the list
        // selects nothing, though the move still sounds.
        menus->PlayMenuSound();
        if (uint32_t(neighbour) < widgets.count)
            SetSelection(neighbour);
        return;
    }

    // The nearest widget ahead; failing that, the farthest behind, which
    // wraps the move round to the far end.
    int32_t ahead = -1;
    int32_t behind = -1;
    float aheadDistance = 0.0f;
    float behindDistance = 0.0f;
    // Only the coordinate along the move counts: for up and down, widgets at any x are compared by
    // y alone.
    for (uint32_t i = 0; i < widgets.count; ++i) {
        NMenuButton* widget = widgets[i];
        if (int32_t(i) == selectedIndex || widget == nullptr || !widget->Selectable())
            continue;
        float distance = 0.0f;
        switch (direction) {
        case MenuDirection_Up:
            distance = selected->anchorY - widget->anchorY;
            break;
        case MenuDirection_Down:
            distance = widget->anchorY - selected->anchorY;
            break;
        case MenuDirection_Left:
            distance = selected->anchorX - widget->anchorX;
            break;
        case MenuDirection_Right:
            distance = widget->anchorX - selected->anchorX;
            break;
        default:
            // Next ranks by list position: from widget 2, widget 5 is 300 ahead and widget 0 is
            // 200 behind, so Next picks the next selectable widget later in the list and wraps to
            // the first when none follows.
            distance = float(int32_t(i) - selectedIndex) * kNextSpacing;
            break;
        }
        // Distances within 1 unit are neither ahead nor behind, so up and down skip a widget on
        // the same row. Behind keeps the most negative distance: moving down from y 500 with
        // others at 300 and 400 gives -200 and -100, and the wrap lands at 300, the top.
        if (distance > kSameLine && (ahead < 0 || distance < aheadDistance)) {
            ahead = int32_t(i);
            aheadDistance = distance;
        } else if (distance < -kSameLine && (behind < 0 || distance < behindDistance)) {
            behind = int32_t(i);
            behindDistance = distance;
        }
    }
    const int32_t target = ahead >= 0 ? ahead : behind;
    // With no candidate, as on a page with one selectable widget, the selection stays and no sound
    // plays.
    if (target < 0)
        return;
    menus->PlayMenuSound();
    SetSelection(target);
}

void NGameMenu::StepDrag(int direction)
{
    NMenuButton* selected = GetSelectedWidget();
    if (selected == nullptr || !(selected->DraggableX() || selected->DraggableY()))
        return;
    // Up and left step by -1, down and right by +1; Next steps nothing.
    if (direction == MenuDirection_Up || direction == MenuDirection_Left)
        selected->StepDragPos(-1);
    else if (direction == MenuDirection_Down || direction == MenuDirection_Right)
        selected->StepDragPos(1);
}
