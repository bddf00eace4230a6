// The menu closer (see HackMenuCloser.h).

#include "game/menus/HackMenuCloser.h"

#include "engine/menus/MenuMgr.h"

HackMenuCloser::HackMenuCloser()
{
    duration = kDuration;
    usesGameTime = false;
}

void HackMenuCloser::Deinit()
{
    NTimedSubroutine::Deinit();
    // The subroutines outlive the menu manager at shutdown: none is made anew.
    if (NMenuMgr* menus = NMenuMgr::PeekInstance())
        menus->CloseAll(MenuNavigation_Forward);
}
