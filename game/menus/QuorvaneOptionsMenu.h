#pragma once
// QuorvaneOptionsMenu: the game's options top page, the stock options
// column with the game's entries (Game, CRT, Anaglyph, Video, Audio,
// Controls, Language, Credits; Back last, no About). Made by
// QuorvaneGame::GetOptionsMenu, which builds its buttons before handing it
// out. Texts come from the string files "Menus" and "QuorvaneMenus". Main
// thread only.

#include "engine/foundation/HashedString.h"
#include "engine/menus/OptionsMenus.h"

class QuorvaneOptionsMenu : public NDefaultOptionsMenu {
public:
    void FillSubMenuList(NUtilVector<NSubMenuDatum>& list) override;
    // The stock ids first; then "CRT", "Anaglyph" and "Credits" open their
    // page (answering false, as for an unknown id).
    bool OpenSubMenu(NHashedString id) override;
};
