#pragma once
// RandomizerMenu: the choice at the start of every new game between the
// designed item layout ("Original"), a randomized one ("Random"), and rolling
// a new seed ("Seed"). The seed stands in an editable entry beside the Seed
// button, so a known seed can be typed or pasted to replay its layout.
//
// The creator sets the callback and its user data after construction and
// opens the page; Original and Random close the page, then hand the callback
// (user data, randomized, the entry's text as shown or typed). The close is
// queued first, so a page the callback opens lands on top once this one is
// gone. Back closes the page without a choice. Lines under the rows say
// that Random plays the seed shown and that Accept on the seed starts
// typing one. Texts: "QuorvaneMenus", section "RandomizerMenu".
//
//     RandomizerMenu* menu = new RandomizerMenu();
//     menu->userData = this;
//     menu->callback = OnRandomizerChosen;
//     NMenuMgr::GetInstance()->OpenMenu(menu, MenuNavigation_Forward);
//
// Main thread only.

#include "engine/foundation/String.h"
#include "engine/menus/GameMenu.h"

class NMenuTextEntry;

typedef void (*RandomizerMenuCallback)(void* userData, bool randomized, const NString& seedText);

class RandomizerMenu : public NGameMenu {
public:
    // Widget indices.
    enum { Widget_Original = 0, Widget_Random = 1, Widget_Seed = 2, Widget_SeedEntry = 3, Widget_Help = 4 };
    // The capitals without vowels.
    static constexpr const char* kSeedAlphabet = "BCDFGHJKLMNPQRSTVWXYZ";
    static constexpr int kSeedAlphabetLength = 21;

    // The widgets with a new seed in the entry; no callback, no user data.
    RandomizerMenu();
    ~RandomizerMenu() override;

    void HandleNavigation(int* code, void* data) override;

    // Four letters, a space and four letters of the alphabet, from rand.
    static NString MakeSeedText();
    // The same from another source of rand's values.
    static NString MakeSeedText(int (*random)());
    // The letter for one of rand's values (0 .. 2^31 - 1).
    static char SeedLetter(int randomValue);

    RandomizerMenuCallback callback = nullptr;
    // Owned by the widget list.
    NMenuTextEntry* seedEntry = nullptr;
    void* userData = nullptr;
};
