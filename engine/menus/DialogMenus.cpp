// The stock dialogs (see DialogMenus.h).

#include "engine/menus/DialogMenus.h"

#include "engine/foundation/Log.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/MenusHost.h"
#include "engine/menus/TextEntry.h"

namespace {

// The dialogs' answer row and message, menu units.
constexpr float kAnswerRowY = 440.0f;
constexpr float kMessageY = 328.0f;
constexpr float kMessageSize = 0.75f;

void RunCallback(NMenuDialogCallback callback, void* context)
{
    // Both must be non-null, so a dialog whose callbackData was left null runs none of its
    // callbacks, even set ones.
    if (callback != nullptr && context != nullptr)
        callback(context);
}

void CloseDialog()
{
    // Closes with back navigation, the same call the page base makes for a back event it does not
    // block.
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

// A page's panel fitted around all of its widgets again.
void RebuildUnderlay(NGameMenu& page)
{
    // The old panel must go first: BuildMenuUnderlay appends, so without the delete the page would
    // keep one panel per call, the stale one sized for the previous text.
    page.DeleteUnderlays();
    page.BuildMenuUnderlay();
}

}  // namespace

// ============================================================================
// Confirmation
// ============================================================================

bool AskConfirmation(bool withCancel, const NString& message, void* context, NMenuDialogCallback yesCallback,
                     NMenuDialogCallback noCallback)
{
    // The page the game object hands out is checked by class, since the fields set below exist
    // only on NDefaultConfirmationMenu.
    NGameMenu* page = NMenusHost::Get().GetConfirmationMenu(withCancel);
    NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(page);
    if (question == nullptr) {
        NLogger::Log("A confirmation page of an unknown class was handed out; the question is not asked");
        delete page;
        return false;
    }
    question->SetMessage(message);
    question->callbackData = context;
    question->yesCallback = yesCallback;
    question->noCallback = noCallback;
    // The true return only means the question was opened; the answer arrives later through
    // yesCallback or noCallback once the player picks.
    NMenuMgr::GetInstance()->OpenMenu(question, MenuNavigation_Forward);
    return true;
}

// Creation order fixes the widget indices that HandleNavigation compares against: Yes is 0, No 1,
// Cancel 2 when present, and the message label comes last (2 without Cancel, 3 with it).
// Reordering these calls would part Answer_Yes, Answer_No and Answer_Cancel from their buttons.
NDefaultConfirmationMenu::NDefaultConfirmationMenu(bool withCancel)
    : yesCallback(nullptr), noCallback(nullptr), messageLabel(nullptr), callbackData(nullptr), hasCancel(withCancel)
{
    static const NHashedString Section("ConfirmationMenu");
    static const NHashedString YesKey("Yes");
    static const NHashedString NoKey("No");
    static const NHashedString CancelKey("Cancel");

    // The answer row sits at y 440; with Cancel the three buttons stand at 256, 512 and 768, 256
    // units apart around the centre 512, and without it Yes and No stand at 320 and 704, 192 units
    // either side.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, YesKey), MenuAlign_Center, hasCancel ? 256.0f : 320.0f,
                   kAnswerRowY, 1.0f);
    AddStockWidget(new NMenuButton(), GetMenuString(Section, NoKey), MenuAlign_Center, hasCancel ? 512.0f : 704.0f,
                   kAnswerRowY, 1.0f);
    if (hasCancel)
        AddStockWidget(new NMenuButton(), GetMenuString(Section, CancelKey), MenuAlign_Center, 768.0f, kAnswerRowY,
                       1.0f);
    // The label starts empty at size 0.75 and is filled by SetMessage; the cast holds because
    // AddStockWidget returns the widget it was given.
    messageLabel = static_cast<NMenuLabel*>(
        AddStockWidget(new NMenuLabel(), NString(), MenuAlign_Center, kCentreX, kMessageY, kMessageSize));
    // This first panel fits the buttons and the still-empty label; SetMessage replaces it once the
    // text is known.
    BuildMenuUnderlay();
}

void NDefaultConfirmationMenu::SetMessage(const NString& message)
{
    messageLabel->SetText(message);
    // A line too long for the menu space is written smaller, so the panel
    // round it stays on screen in a 4:3 window too.
    messageLabel->SetTextSize(kMessageSize);
    // The size is reset to 0.75 before measuring, so a shrink made for an earlier, longer message
    // does not carry over. room is 2 × (512 − 80) = 864 units, the width inside the stock margins;
    // a message measuring 1080 units wide is set to 0.75 × 864 / 1080 = 0.6.
    const float room = 2.0f * (kCentreX - kStockMarginX);
    if (messageLabel->width > room)
        messageLabel->SetTextSize(kMessageSize * room / messageLabel->width);
    // The panel is rebuilt after the final size, so its bounds take in the label's new width.
    RebuildUnderlay(*this);
}

void NDefaultConfirmationMenu::HandleNavigation(int* code, void* data)
{
    // The base runs first: on accept it plays the sound, on back it queues the close (noBackClose
    // is false here), and on open it selects widget 0 and shows the quads.
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept:
        // The mouse or keys can put selectedIndex on any selectable widget, so each answer is
        // matched by index and anything else falls through without closing.
        if (selectedIndex == Answer_Yes) {
            CloseDialog();
            RunCallback(yesCallback, callbackData);
        } else if (selectedIndex == Answer_No) {
            CloseDialog();
            RunCallback(noCallback, callbackData);
        } else if (selectedIndex == Answer_Cancel && hasCancel) {
            CloseDialog();
        }
        break;
    case MenuEvent_Back:
        // The base has queued the close; with a Cancel, back means Cancel.
        if (!hasCancel)
            RunCallback(noCallback, callbackData);
        break;
    case MenuEvent_Opened:
        // This replaces the base's choice of widget 0 (Yes), so an accept pressed right after
        // opening answers No or cancels rather than answering Yes.
        SetSelection(hasCancel ? Answer_Cancel : Answer_No);
        break;
    default:
        break;
    }
}

// ============================================================================
// Message box
// ============================================================================

NDefaultMessageBoxMenu::NDefaultMessageBoxMenu() : okCallback(nullptr), messageLabel(nullptr), callbackData(nullptr)
{
    static const NHashedString Section("ConfirmationMenu");
    static const NHashedString OKKey("OK");

    // OK is widget 0 at y 496, size 0.65, and the message label is widget 1 at size 0.5;
    // HandleNavigation and the opening selection rely on OK being index 0.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, OKKey), MenuAlign_Center, kCentreX, 496.0f, 0.65f);
    messageLabel = static_cast<NMenuLabel*>(
        AddStockWidget(new NMenuLabel(), NString(), MenuAlign_Center, kCentreX, kMessageY, 0.5f));
    BuildMenuUnderlay();
}

void NDefaultMessageBoxMenu::SetMessage(const NString& message)
{
    // Unlike the confirmation dialog, the text is not shrunk to fit; only the panel is refitted
    // around it.
    messageLabel->SetText(message);
    RebuildUnderlay(*this);
}

void NDefaultMessageBoxMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept:
        // Only OK answers; an accept on the label's index does nothing.
        if (selectedIndex == 0) {
            CloseDialog();
            RunCallback(okCallback, callbackData);
        }
        break;
    case MenuEvent_Back:
        // The base has already queued the close because noBackClose stays false, so back, like OK,
        // closes before the callback runs.
        RunCallback(okCallback, callbackData);
        break;
    case MenuEvent_Opened:
        SetSelection(0);
        break;
    default:
        break;
    }
}

// ============================================================================
// Text entry test page
// ============================================================================

NDefaultTextEntryMenu::NDefaultTextEntryMenu(bool withCancel)
    : titleLabel(nullptr), textEntry(nullptr), configSlider(nullptr), hasCancel(withCancel)
{
    static const NHashedString Section("TextEntryMenu");
    static const NHashedString AcceptName("Accept");
    static const NHashedString CancelName("Cancel");
    static const NHashedString AudioSection("AudioMenu");
    static const NHashedString VolumeSFXKey("VolumeSFX");
    static const NHashedString VolumeSFXDescKey("VolumeSFXDesc");
    static const NHashedString FOVKey("FOV");

    // With noBackClose set, the base never closes this page on back; HandleNavigation closes it on
    // back only when Cancel exists, so without Cancel the Accept button is the only way out.
    noBackClose = true;
    // Accept is widget 0 and Cancel, when present, widget 1; without Cancel, Accept moves to the
    // centre column. The ids are set, but HandleNavigation matches by index.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, AcceptName), MenuAlign_Center,
                   hasCancel ? 256.0f : kCentreX, kAnswerRowY, 1.0f, AcceptName);
    if (hasCancel)
        AddStockWidget(new NMenuButton(), GetMenuString(Section, CancelName), MenuAlign_Center, 768.0f, kAnswerRowY,
                       1.0f, CancelName);
    // The title label is also the slider's description label, so the description shows here in
    // place of the title while the slider is selected.
    titleLabel = static_cast<NMenuLabel*>(
        AddStockWidget(new NMenuLabel(), NString(), MenuAlign_Center, kCentreX, 216.0f, 0.75f));
    textEntry = static_cast<NMenuTextEntry*>(
        AddStockWidget(new NMenuTextEntry(), NString("Text Entry"), MenuAlign_Center, kCentreX, kMessageY, 1.0f));
    // The unsectioned "FOV": the camera's field of view, in whole degrees.
    configSlider = AddConfigSlider(NHashedString(), FOVKey, GetMenuString(AudioSection, VolumeSFXKey),
                                   GetMenuString(AudioSection, VolumeSFXDescKey), titleLabel, 256.0f, 384.0f, 1.0f,
                                   1.0f, "%.0f");
    // Unbound: it moves and writes nothing.
    AddStockWidget(new NConfigSlider(), NString(), MenuAlign_Center, kCentreX, 664.0f, 1.0f);
    // The slider row puts its name label's right edge at 256 − 16 = 240 and its value label at 256
    // + 448 + 16 = 720, at y 384; the panel spans every widget down to the bare slider at y 664.
    BuildMenuUnderlay();
}

void NDefaultTextEntryMenu::SetTitle(const NString& title)
{
    // Only the text changes; the panel is not refitted, unlike the dialogs' SetMessage.
    titleLabel->SetText(title);
}

void NDefaultTextEntryMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept:
        // What was typed goes nowhere: the page only shows the widgets at work.
        if (selectedIndex == 0 || (hasCancel && selectedIndex == 1))
            CloseDialog();
        break;
    case MenuEvent_Back:
        // Without Cancel, back does nothing, since noBackClose stops the base from closing the
        // page too.
        if (hasCancel)
            CloseDialog();
        break;
    default:
        break;
    }
}
