// The game's pause page (see PauseMenu.h).

#include "game/menus/PauseMenu.h"

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/NameComponent.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/TitleMenus.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/menus/RandomizerCriticalPathMenu.h"
#include "game/modes/AreaName.h"
#include "game/modes/RandomizerComponent.h"
#include "game/world/DoorComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/Transition.h"
#include "game/world/WorldHost.h"

namespace {

// Entries 56 units apart around the centre row.
constexpr float kEntryX = 512.0f;
// Rows are counted from this centre row. In a randomized game there are five entries on rows -2 to
// 2. Otherwise Resume, Options and Title take rows -1 to 1, or -1 and 0 when demo mode drops
// Options.
constexpr float kEntryCentreY = 384.0f;
// The footer, top-left at (32, 32), in half-size text.
constexpr float kFooterX = 32.0f;
constexpr float kFooterY = 32.0f;
constexpr float kFooterSize = 0.5f;
// Where the reset to the start puts the player without a "FromIntro".
const NVec2 kOverworldStart(128.0f, 112.0f);

}  // namespace

QuorPauseMenu::QuorPauseMenu()
{
    static const NHashedString MenusFile("Menus");
    static const NHashedString GameMenusFile("QuorvaneMenus");
    static const NHashedString Section("PauseMenu");
    static const NHashedString ResumeName("Resume");
    static const NHashedString OptionsName("Options");
    static const NHashedString DebugResetName("DebugReset");
    static const NHashedString DebugCritPathName("DebugCritPath");
    static const NHashedString TitleName("Title");

    // Whether the player's randomizer is on decides the first row and which entries and footer are
    // added.
    const bool randomized = IsRandomizedGame();
    float row = randomized ? -2.0f : -1.0f;
    NLocMgr* loc = NLocMgr::GetInstance();
    // Each call puts one button on the current row and moves to the next row. The id is also the
    // text's key, and HandleNavigation later matches the selected button by that id.
    const auto addEntry = [&](const NHashedString& file, const NHashedString& id) {
        AddStockWidget(new NMenuButton(), loc->GetString(file, Section, id), MenuAlign_Center, kEntryX,
                       kEntryCentreY + NMenuButton::kRowHeight * row, 1.0f, id);
        row += 1.0f;
    };
    addEntry(MenusFile, ResumeName);
    if (!NEntitiesHost::Get().IsDemoMode())
        addEntry(MenusFile, OptionsName);
    // The footer stays null outside a randomized game, so the filter below then keeps every
    // widget.
    const NMenuButton* footer = nullptr;
    if (randomized) {
        addEntry(GameMenusFile, DebugResetName);
        addEntry(GameMenusFile, DebugCritPathName);
        footer = AddStockWidget(new NMenuLabel(), BuildFooterText(), MenuAlign_TopLeft, kFooterX, kFooterY,
                                kFooterSize);
    }
    addEntry(MenusFile, TitleName);
    // The panel frames the entries, not the footer in the corner.
    NUtilVector<NMenuButton*> entries;
    // The footer label sits in the widget list like any entry, so it is left out here by pointer
    // before the underlay is sized.
    for (uint32_t index = 0; index < widgets.count; ++index) {
        if (widgets[index] != footer)
            entries.push(widgets[index]);
    }
    BuildUnderlay(entries, kStockMarginX, kStockMarginY);
}

bool QuorPauseMenu::IsRandomizedGame()
{
    // With no player, or a player without a randomizer component, the game counts as not
    // randomized.
    Player* player = FindPlayer();
    const RandomizerComponent* randomizer = player != nullptr ? player->GetComponent<RandomizerComponent>() : nullptr;
    return randomizer != nullptr && randomizer->IsEnabled();
}

NString QuorPauseMenu::BuildFooterText()
{
    // Without a player the footer is empty. The overload below also gives an empty text when
    // either component is missing.
    Player* player = FindPlayer();
    if (player == nullptr)
        return NString();
    return BuildFooterText(player->GetComponent<RandomizerComponent>(), player->GetComponent<MinimapComponent>());
}

NString QuorPauseMenu::BuildFooterText(const RandomizerComponent* randomizer, const MinimapComponent* minimap)
{
    static const NHashedString GameMenusFile("QuorvaneMenus");
    static const NHashedString RandomizerSection("RandomizerMenu");
    static const NHashedString PauseSection("PauseMenu");
    static const NHashedString SeedKey("Seed");
    static const NHashedString AlgorithmVersionKey("AlgorithmVersion");
    static const NHashedString CurrentMapKey("CurrentMap");

    if (randomizer == nullptr || minimap == nullptr)
        return NString();
    // The world map gives the raw map name, used as a fallback, and the current room coordinates
    // shown on the third line.
    const WorldMap& map = WorldHost::Get().GetWorldMap();
    const NLocMgr* loc = NLocMgr::GetInstance();
    const NString seedLabel = loc->GetString(GameMenusFile, RandomizerSection, SeedKey);
    const NString versionLabel = loc->GetString(GameMenusFile, PauseSection, AlgorithmVersionKey);
    const NString mapLabel = loc->GetString(GameMenusFile, PauseSection, CurrentMapKey);
    const NString mapName = GetMapDisplayName(*minimap, map.mapName);
    // Three lines follow: the seed in quotes with its hash as eight hex digits (a hash of 42
    // prints as 0000002a), the algorithm version as a decimal, then the map name with the room as
    // {X=..,Y=..}.
    return NString(FormatTempString("%s: \"%s\" (%08x)\n%s: %d\n%s: %s {X=%d,Y=%d}", seedLabel.c_str(),
                                    randomizer->GetSeed().c_str(), randomizer->GetSeedHash(), versionLabel.c_str(),
                                    randomizer->GetAlgorithmVersion(), mapLabel.c_str(), mapName.c_str(),
                                    map.currentRoom.x, map.currentRoom.y));
}

NString QuorPauseMenu::GetMapDisplayName(const MinimapComponent& minimap, const NString& mapName)
{
    static const NHashedString StringFile("QuorvaneGame");
    static const NHashedString CollectionsSection("Collections");
    // The current minimap index picks a collection, and that collection's label is the key looked
    // up in the "Collections" section of "QuorvaneGame".
    const NHashedString collection = minimap.minimapCollections[minimap.currentMinimap];
    const NHashedString titleKey = minimap.collectionLabels[collection];
    const NLocMgr* loc = NLocMgr::GetInstance();
    bool localized = false;
    // The localized flag is filled but not read. Only the presence of the string decides between
    // the collection title and the map's own name.
    if (loc->HasString(StringFile, CollectionsSection, titleKey, localized))
        return FormatAreaName(loc->GetString(StringFile, CollectionsSection, titleKey));
    return FormatAreaName(mapName);
}

void QuorPauseMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString DebugResetName("DebugReset");
    static const NHashedString DebugCritPathName("DebugCritPath");

    // The base handler runs first, so the event code and the selection read below are current.
    NGameMenu::HandleNavigation(code, data);
    const NMenuButton* selected = GetSelectedWidget();
    // Only an accept on a selected button goes further. When the shared pause handler takes the id
    // (Resume, Options, or Title with OnTitleConfirmed as the Yes action), it returns true and
    // nothing more is done here.
    if (*code != MenuEvent_Accept || selected == nullptr || AcceptPauseEntry(*this, selected->id, OnTitleConfirmed))
        return;
    if (selected->id == DebugResetName) {
        ResetToOverworldStart();
        // The pause page closes with Back navigation after the move, so play resumes in the
        // overworld.
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
    } else if (selected->id == DebugCritPathName) {
        // The critical path page opens forward over the pause page, so its Back returns here.
        NMenuMgr::GetInstance()->OpenMenu(new RandomizerCriticalPathMenu(), MenuNavigation_Forward);
    }
}

void QuorPauseMenu::OnTitleConfirmed(void* context)
{
    ReturnToTitleScreen(context);
}

NVec2 QuorPauseMenu::FindOverworldStart(const NUtilVector<NEntity*>& entities)
{
    static const NHashedString FromIntroName("FromIntro");
    // This fallback is kept when no listed entity qualifies, including an empty list.
    NVec2 target = kOverworldStart;
    for (uint32_t index = 0; index < entities.count; ++index) {
        NEntity* entity = entities[index];
        // Null entities and entities lacking a name or a spatial component are skipped.
        const NNameComponent* name = entity != nullptr ? entity->GetComponent<NNameComponent>() : nullptr;
        NSpatialComponent* spatial = entity != nullptr ? entity->GetComponent<NSpatialComponent>() : nullptr;
        // The last one in the list wins.
        if (name != nullptr && spatial != nullptr && name->GetName() == FromIntroName) {
            const NVec3& position = spatial->GetCurrentState().position;
            target = NVec2(position.x, position.y);
        }
    }
    return target;
}

void QuorPauseMenu::ResetToOverworldStart()
{
    static const NString OverworldMap("Overworld Map");
    WorldHost& world = WorldHost::Get();
    // Nothing changes when there is no player.
    if (FindPlayer() == nullptr)
        return;
    // A door's wipe paused mid-way would carry the Player on behind the door
    // once play resumes. A room's scroll ends here, before the move clears
    // the room: ended later, it would spawn the entities it held back for
    // its room into the overworld.
    DoorTransition::Abandon();
    // Any scroll running on the transition channel is stopped before the room changes.
    NSubroutineMgr::GetInstance()->StopChannel(Transition::ChannelName());
    world.EnterMapRoom(OverworldMap, RoomCoords{0, 0});
    // This runs after EnterMapRoom, so the entities searched for "FromIntro" are those listed for
    // the overworld's first room.
    world.PlacePlayer(FindOverworldStart(NEntitiesHost::Get().GetListedEntities()), false);
}
