// Room activation, as far as campaign and map loading need it before it
// exists: the call is only recorded, one line in QuorvaneGame::roomWorldCalls,
// so that its callers can be followed. Room activation replaces this file.

#include "engine/foundation/StringUtil.h"
#include "game/app/QuorvaneGame.h"

void QuorvaneGame::ActivateRoom()
{
    roomWorldCalls.push(
        NString(FormatTempString("ActivateRoom %d %d", worldMap.currentRoom.x, worldMap.currentRoom.y)));
}
