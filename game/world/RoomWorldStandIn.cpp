// Campaign loading and room activation, as far as the game object needs them
// before the room world exists: each call is only recorded, one line in
// QuorvaneGame::roomWorldCalls, so that its callers can be followed. The
// room world replaces this file.

#include "engine/foundation/StringUtil.h"
#include "game/app/QuorvaneGame.h"

void QuorvaneGame::LoadCampaign(const NString& campaignFile, bool useQuickSavePosition, bool enter)
{
    roomWorldCalls.push(NString(FormatTempString("LoadCampaign %s %d %d", campaignFile.c_str(),
                                                 int(useQuickSavePosition), int(enter))));
}

void QuorvaneGame::LoadMap(const NString& mapName)
{
    roomWorldCalls.push(NString(FormatTempString("LoadMap %s", mapName.c_str())));
}

void QuorvaneGame::ActivateRoom()
{
    roomWorldCalls.push(
        NString(FormatTempString("ActivateRoom %d %d", worldMap.currentRoom.x, worldMap.currentRoom.y)));
}

void QuorvaneGame::SpawnEntityInstances(bool namedOnly)
{
    roomWorldCalls.push(NString(FormatTempString("SpawnEntityInstances %d", int(namedOnly))));
}
