#pragma once
// The stock dialogs:
//
//  - NDefaultConfirmationMenu: a question with Yes and No (and, when asked
//    for, Cancel). It opens on No (Cancel when present). Yes and No close it
//    and then call back the page that opened it; Cancel, and back when there
//    is a Cancel, only close it. Without Cancel, back means No.
//  - NDefaultMessageBoxMenu: a message with OK; OK and back close it and run
//    its one callback.
//  - NDefaultTextEntryMenu: the engine's text-entry test page (the console's
//    "uitest"): a title, a text entry, a field-of-view slider row and a bare
//    slider, with Accept (and Cancel). It draws no darkening backdrop.
//
// Callbacks are plain functions of one context pointer and run only when
// both are set. The dialog's close is queued before its callback runs, so a
// callback that opens another page gets it after the dialog has gone; the
// context must stay valid until then.
//
//     NDefaultConfirmationMenu* question =
//         static_cast<NDefaultConfirmationMenu*>(game->GetConfirmationMenu(false));
//     question->SetMessage(text);
//     question->callbackData = this;
//     question->yesCallback = OnQuitConfirmed;
//     NMenuMgr::GetInstance()->OpenMenu(question, MenuNavigation_Forward);
//
// Texts come from the string file "Menus". Main thread only.

#include "engine/foundation/String.h"
#include "engine/menus/GameMenu.h"

class NConfigSlider;
class NMenuLabel;
class NMenuTextEntry;

typedef void (*NMenuDialogCallback)(void* context);

// Asks through the game object's confirmation page (NBaseGame::GetConfirmationMenu):
// the message, the context and the callbacks set, opened forward. A game's
// own page of another class cannot take them: nothing opens (one log line)
// and the answer is false.
bool AskConfirmation(bool withCancel, const NString& message, void* context, NMenuDialogCallback yesCallback,
                     NMenuDialogCallback noCallback = nullptr);

class NDefaultConfirmationMenu : public NGameMenu {
public:
    // Widget indices: the answers, then the message.
    enum { Answer_Yes = 0, Answer_No = 1, Answer_Cancel = 2 };

    explicit NDefaultConfirmationMenu(bool withCancel);

    void HandleNavigation(int* code, void* data) override;
    // Shows the message and fits the panel around it and the answers again.
    void SetMessage(const NString& message);

    NMenuDialogCallback yesCallback;
    NMenuDialogCallback noCallback;
    NMenuLabel* messageLabel;  // one of the widgets
    void* callbackData;
    bool hasCancel;
};

class NDefaultMessageBoxMenu : public NGameMenu {
public:
    NDefaultMessageBoxMenu();

    void HandleNavigation(int* code, void* data) override;
    void SetMessage(const NString& message);

    NMenuDialogCallback okCallback;
    NMenuLabel* messageLabel;  // one of the widgets
    void* callbackData;
};

class NDefaultTextEntryMenu : public NGameMenu {
public:
    explicit NDefaultTextEntryMenu(bool withCancel);

    void HandleNavigation(int* code, void* data) override;
    // No darkening backdrop behind this page.
    void OverrideBackdropOpacity(float& opacity) override { opacity = 0.0f; }
    void SetTitle(const NString& title);

    NMenuLabel* titleLabel;      // one of the widgets; the slider's description shows here
    NMenuTextEntry* textEntry;   // one of the widgets
    NConfigSlider* configSlider; // one of the widgets, bound to "FOV"
    bool hasCancel;
};
