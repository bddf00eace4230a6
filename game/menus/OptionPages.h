#pragma once
// What the game's option pages (game options, audio, CRT, anaglyph) share.
//
// Their two-valued spinners: a spinner shows "< label: value >", both texts fetched
// from the page's section of the game's menu strings ("QuorvaneMenus"), and
// is given its text anew from the new value each time the value flips.
//
//     static const OptionSpinner reverb = {NHashedString("Spinner_Reverb"), NHashedString("Reverb"),
//                                          NHashedString("On"), NHashedString("Off")};
//     AddOptionSpinner(*this, section, reverb, on, 448.0f);
//     ...
//     ShowOptionSpinnerValue(*GetSelectedWidget(), section, reverb, on);
//
// And their way out: accept on Back (widget 0) and back close the page; the
// backdrop of the pages that show the picture behind them; the reset question
// of the CRT and anaglyph pages.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"

class NGameMenu;
class NMenuButton;
class NMenuUnderlay;

typedef void (*NMenuDialogCallback)(void* context);

struct OptionSpinner {
    NHashedString id;  // the widget's id
    NHashedString labelKey;
    NHashedString onKey;  // the value's text while true
    NHashedString offKey;
};

// A text of the game's menu strings; the loc manager's not-found text when missing.
NString GetQuorvaneMenuString(NHashedString section, NHashedString key);
// "< label: value >" for the value.
NString BuildOptionSpinnerText(NHashedString section, const OptionSpinner& spinner, bool value);
// A horizontal spinner centred at (512, y), menu font, text size 1, showing
// the value; appended to the page and answered.
NMenuButton* AddOptionSpinner(NGameMenu& page, NHashedString section, const OptionSpinner& spinner, bool value,
                              float y);
// The spinner's text for the new value.
void ShowOptionSpinnerValue(NMenuButton& widget, NHashedString section, const OptionSpinner& spinner, bool value);

// After the base's handling: accept on widget 0 and back close the page
// backward. The page sets noBackClose, so back closes it once.
void CloseOptionPageOnBack(int code, const NGameMenu& page);

// The backdrop of a page that shows the picture behind it: it follows the
// fade (1 - the menu opacity) while the page comes in forward or leaves
// backward, so the backdrop of the page below fades out and back in; 0 at
// all other times.
void OverrideBackdropWhileShown(float& opacity);

// The question "ConfirmReset" of the page's section, with Cancel and without
// the darkening backdrop; Yes runs reset(page), No and Cancel change nothing.
void AskResetQuestion(NHashedString section, NGameMenu* page, NMenuDialogCallback reset);

// A panel behind slider rows, so their texts read over any picture: around
// the page's widgets from firstWidget on (each row's name, slider and value),
// with room for a value's text to grow, and kept inside the menu space.
NMenuUnderlay* BuildSliderRowsPanel(NGameMenu& page, uint32_t firstWidget);
