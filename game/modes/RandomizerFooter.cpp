/*
 * Builds the randomizer's footer text. MenuString supplies the localized labels, and
 * GetMapDisplayName resolves the shown map name from the minimap's collection tables, falling back
 * to the world's own map name. The component overload formats these with the seed, the seed hash,
 * the algorithm version and the current room. The Player overload only fetches the two components
 * and forwards them.
 */
#include "game/modes/RandomizerFooter.h"

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StringUtil.h"
#include "game/actors/Player.h"
#include "game/modes/AreaName.h"
#include "game/modes/RandomizerComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/WorldMap.h"

namespace {

NString MenuString(const char* section, const char* key)
{
    // The file name is hashed once in a function-local static, while section and key are hashed on
    // every call.
    static const NHashedString File("QuorvaneMenus");
    return NLocMgr::GetInstance()->GetString(File, NHashedString(section), NHashedString(key));
}

}  // namespace

NString GetMapDisplayName(const MinimapComponent& minimap, const WorldMap& world)
{
    static const NHashedString StringFile("QuorvaneGame");
    static const NHashedString Section("Collections");
    // Stays default-constructed when the current minimap has no collection entry or its collection
    // has no label; the HasString test below then decides whether the fallback is used.
    NHashedString locKey;
    if (minimap.minimapCollections.exists(minimap.currentMinimap)) {
        const NHashedString collection = minimap.minimapCollections[minimap.currentMinimap];
        if (minimap.collectionLabels.exists(collection))
            locKey = minimap.collectionLabels[collection];
    }
    bool localized = false;
    NLocMgr* strings = NLocMgr::GetInstance();
    // The localized out-flag is not read. Whether the string exists picks between the collection
    // title and world.mapName, and FormatAreaName is applied to either.
    const NString name = strings->HasString(StringFile, Section, locKey, localized)
                             ? strings->GetString(StringFile, Section, locKey)
                             : world.mapName;
    return FormatAreaName(name);
}

NString BuildRandomizerFooter(const RandomizerComponent* randomizer, const MinimapComponent* minimap,
                              const WorldMap& world)
{
    // A missing component yields an empty footer rather than a partial one.
    if (randomizer == nullptr || minimap == nullptr)
        return NString();
    // Three lines: the seed in quotes with its hash as eight zero-padded hex digits, then the
    // algorithm version in decimal, then the display name with the room's X and Y.
    return NString(FormatTempString("%s: \"%s\" (%08x)\n%s: %d\n%s: %s {X=%d,Y=%d}",
                                    MenuString("RandomizerMenu", "Seed").c_str(), randomizer->GetSeed().c_str(),
                                    randomizer->GetSeedHash(), MenuString("PauseMenu", "AlgorithmVersion").c_str(),
                                    randomizer->GetAlgorithmVersion(), MenuString("PauseMenu", "CurrentMap").c_str(),
                                    GetMapDisplayName(*minimap, world).c_str(), world.currentRoom.x,
                                    world.currentRoom.y));
}

NString BuildRandomizerFooter(Player* player, const WorldMap& world)
{
    if (player == nullptr)
        return NString();
    // A null result from either lookup reaches the check above and gives the empty footer.
    return BuildRandomizerFooter(player->GetComponent<RandomizerComponent>(), player->GetComponent<MinimapComponent>(),
                                 world);
}
