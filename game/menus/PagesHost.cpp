// The game pages' host (see PagesHost.h).

#include "game/menus/PagesHost.h"

#include "engine/foundation/Core.h"

GamePagesHost* GamePagesHost::PeekInstance()
{
    return dynamic_cast<GamePagesHost*>(NCore::PeekInstance());
}
