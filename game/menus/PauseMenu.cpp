// The game's pause page (see PauseMenu.h).

#include "game/menus/PauseMenu.h"

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/foundation/LocMgr.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/TitleMenus.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerCriticalPathMenu.h"

namespace {

// Entries 56 units apart around the centre row.
constexpr float kEntryX = 512.0f;
constexpr float kEntryCentreY = 384.0f;
// Where the reset to the start puts the player without a "FromIntro".
const NVec2 kOverworldStart(128.0f, 112.0f);

bool IsDemoMode()
{
    const NBaseGame* game = NBaseGame::PeekInstance();
    return game != nullptr && game->demoMode;
}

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

    const bool randomized = IsRandomizedGame();
    float row = randomized ? -2.0f : -1.0f;
    NLocMgr* loc = NLocMgr::GetInstance();
    const auto addEntry = [&](const NHashedString& file, const NHashedString& id) {
        AddStockWidget(new NMenuButton(), loc->GetString(file, Section, id), MenuAlign_Center, kEntryX,
                       kEntryCentreY + NMenuButton::kRowHeight * row, 1.0f, id);
        row += 1.0f;
    };
    addEntry(MenusFile, ResumeName);
    if (!IsDemoMode())
        addEntry(MenusFile, OptionsName);
    if (randomized) {
        addEntry(GameMenusFile, DebugResetName);
        addEntry(GameMenusFile, DebugCritPathName);
    }
    addEntry(MenusFile, TitleName);
    BuildMenuUnderlay();
}

bool QuorPauseMenu::IsRandomizedGame()
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    Player* player = game != nullptr ? game->player : nullptr;
    const RandomizerComponent* randomizer = player != nullptr ? player->GetComponent<RandomizerComponent>() : nullptr;
    return randomizer != nullptr && randomizer->IsEnabled();
}

void QuorPauseMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString DebugResetName("DebugReset");
    static const NHashedString DebugCritPathName("DebugCritPath");

    NGameMenu::HandleNavigation(code, data);
    const NMenuButton* selected = GetSelectedWidget();
    if (*code != MenuEvent_Accept || selected == nullptr || AcceptPauseEntry(*this, selected->id, OnTitleConfirmed))
        return;
    if (selected->id == DebugResetName) {
        ResetToOverworldStart();
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
    } else if (selected->id == DebugCritPathName) {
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
    NVec2 target = kOverworldStart;
    for (uint32_t index = 0; index < entities.count; ++index) {
        NEntity* entity = entities[index];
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
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (game == nullptr || game->player == nullptr)
        return;
    game->EnterMapRoom(OverworldMap, RoomCoords{0, 0});
    game->PlacePlayer(FindOverworldStart(game->GetListedEntities()), false);
}
