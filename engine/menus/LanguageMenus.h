#pragma once
// The language and about pages:
//
//  - NDefaultLanguageMenu: English and every language of the language list,
//    each under its own name for itself ("Autoglottonym" of its "Startup"
//    strings), the selected one's greeting ("SplashText") under the list,
//    Help and Back. Choosing a language stores it ("Language"), loads its
//    strings, tells the language listeners, closes every page and brings a
//    title page that was open back in the new language.
//  - NDefaultLanguageHelpMenu: how to start a translation; Export writes the
//    default string files into the user's "English" folder as a template.
//  - NDefaultAboutMenu: an about text and the maker's web address, which the
//    game object is asked to open (NBaseGame::OpenURL only logs it).
//
// Texts come from the string file "Menus". Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/menus/GameMenu.h"

class NMenuLabel;
class NMenuUnderlay;

class NDefaultLanguageMenu : public NGameMenu {
public:
    // Rows of the column, menu units.
    static constexpr float kRowHeight = 36.4f;
    // The last shown index before anything was shown.
    static constexpr int32_t kNothingShown = -10000;

    NDefaultLanguageMenu();
    ~NDefaultLanguageMenu() override;

    void HandleNavigation(int* code, void* data) override;

    NMenuLabel* splashLabel;        // one of the widgets
    NMenuUnderlay* splashUnderlay;  // one of the underlays
    int32_t lastShownIndex;
    // Button id -> the language's folder name; English is the empty name.
    NUtilMap<NString, NHashedString> languageMap;

private:
    // The selected button's language folder; false when no language button is selected.
    bool GetSelectedFolder(NString& folder);
    void ChooseLanguage();
    void UpdateGreeting();
};

class NDefaultLanguageHelpMenu : public NGameMenu {
public:
    NDefaultLanguageHelpMenu();
    ~NDefaultLanguageHelpMenu() override;

    void HandleNavigation(int* code, void* data) override;

    NString helpText;

private:
    void Export();
};

class NDefaultAboutMenu : public NGameMenu {
public:
    NDefaultAboutMenu();
    void HandleNavigation(int* code, void* data) override;
};
