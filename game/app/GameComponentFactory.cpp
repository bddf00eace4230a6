// The game's definition words and their component classes.

#include "game/app/GameComponentFactory.h"

#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/WordTable.h"
#include "game/actors/NPCComponent.h"
#include "game/actors/PopComponent.h"
#include "game/actors/PowerupComponent.h"
#include "game/app/DebugStart.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/BulletComponent.h"
#include "game/world/DoorComponent.h"
#include "game/world/GroupComponent.h"
#include "game/world/HiddenComponent.h"
#include "game/world/TeleportComponent.h"

namespace {

NUtilMap<NClassComponentCreator, NHashedString>& GameTable()
{
    // A function-local static, so the table exists on first use whatever the order of static
    // initialisation.
    static NUtilMap<NClassComponentCreator, NHashedString> table;
    return table;
}

// One word a line. A class named by two words is one component that reads
// both nodes.
const NWordEntry<NClassComponentCreator> kGameComponentWords[] = {
    {"Start", &CreateComponentOfClass<DebugStartComponent>},
    {"DebugStart", &CreateComponentOfClass<DebugStartComponent>},
    {"Teleport", &CreateComponentOfClass<TeleportComponent>},
    {"Door", &CreateComponentOfClass<DoorComponent>},
    {"Hidden", &CreateComponentOfClass<HiddenComponent>},
    {"Powerup", &CreateComponentOfClass<PowerupComponent>},
    {"Bullet", &CreateComponentOfClass<BulletComponent>},
    {"Group", &CreateComponentOfClass<GroupComponent>},
    {"NPC", &CreateComponentOfClass<NPCComponent>},
    {"Pop", &CreateComponentOfClass<PopComponent>},
    {"Anaglyph", &CreateComponentOfClass<AnaglyphComponent>},
    {"Speedrun", &CreateComponentOfClass<SpeedrunComponent>},
};

}  // namespace

void BuildGameComponentTable()
{
    // Both "Start" and "DebugStart" map to the DebugStartComponent creator, so either word in a
    // definition yields the same component class.
    FillWordTable(GameTable(), kGameComponentWords);
}

NDefinedComponent* CreateGameComponentByName(NEntity* entity, const NHashedString& word)
{
    // The table is filled on every lookup, so a lookup made before any explicit build still finds
    // the game's words.
    BuildGameComponentTable();
    const NClassComponentCreator creator = FindInWordTable(GameTable(), word);
    // An unknown word gives a null creator and so a null result; otherwise the creator is called
    // with the entity as given.
    return creator != nullptr ? creator(entity) : nullptr;
}
