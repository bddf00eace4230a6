// The game object: its accessors and the run wrapper, construction, the
// per-frame and fixed-step work, pause, exit, the reset chain, the entity and
// checkpoint hooks, and shutdown.

#include "game/app/QuorvaneGame.h"

#include <SDL_scancode.h>

#include <cstring>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/collision/CollisionInterface.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/modes/RandomizerComponent.h"
#include "game/render/PipelineGraph.h"
#include "game/world/DoorComponent.h"
#include "game/world/GroupComponent.h"
#include "game/world/MapFormat.h"
#include "game/world/WorldEntity.h"

namespace {

// Demo mode's hashtag at the top right of the back buffer.
const char kDemoHashtag[] = "#MightyLeapQuest";
constexpr uint32_t kDemoHashtagColour = 0x50FFFFFF;
constexpr float kDemoHashtagScale = 0.5f;
constexpr float kDemoHashtagMargin = 6.0f;  // pixels from the right edge
// The idle page that Ctrl+R opens in demo mode counts down this long.
constexpr float kDemoIdleCountdown = 5.99f;

// The ZuvuvEvedo's volume while paused, and otherwise.
constexpr float kPausedVolume = 0.35f;
constexpr float kPlayingVolume = 1.0f;

// World units of one room.
constexpr float kRoomWidth = float(MapFormat::kRoomWidth);
constexpr float kRoomHeight = float(MapFormat::kRoomHeight);

// Where a new game puts the main camera before the field of view sets its distance.
const NVec3 kTitleCameraPosition(-2.35f, 0.0f, 0.0f);
const NVec3 kTitleCameraDirection(1.0f, 0.0f, 0.0f);

// The entity a handle leads to: an entity, a component's owner, or the owner
// of the spatial component that controls a collision primitive.
NRTTIBase* CheckpointSubject(NHandle handle)
{
    NRTTIBase* object = handle.Get();
    if (NCollisionInterface* primitive = Cast<NCollisionInterface>(object)) {
        NCollisionInterfaceController* controller = primitive->GetController();
        return controller != nullptr ? controller->GetCollisionOwner() : nullptr;
    }
    return object;
}

}  // namespace

// ============================================================================
// Accessors, the build banner and the run wrapper
// ============================================================================

QuorvaneGame* QuorvaneGame::GetInstance()
{
    if (QuorvaneGame* game = PeekInstance())
        return game;
    if (NBaseGame::PeekInstance() != nullptr || NCore::IsQuitting())
        return nullptr;
    // A bare core may have answered the foundation's questions before the
    // game existed; the game object takes its place.
    QuorvaneGame* game = new QuorvaneGame();
    NCore::TakeSlot(game);
    return game;
}

QuorvaneGame* QuorvaneGame::PeekInstance()
{
    // The game object is a QuorvaneGame when it was made with this class's
    // hook.
    NBaseGame* game = NBaseGame::PeekInstance();
    return game != nullptr && game->EntersSlotWith(&HandInHosts) ? static_cast<QuorvaneGame*>(game) : nullptr;
}

const NHashedString& QuorvaneGame::ZuvuvEvedoSoundName()
{
    static const NHashedString Name("ZuvuvEvedo");
    return Name;
}

const NHashedString& QuorvaneGame::DialogueBlipName()
{
    static const NHashedString Name("Talky");
    return Name;
}

const char* GetQuorvaneBuildBanner()
{
    return "Quorvane:  _NQEL _FINALRELEASE _PLAT_MAC\r\n";
}

int RunQuorvane(void* instanceHandle, uint64_t previousInstance, const char* commandLine, int32_t showMode)
{
    QuorvaneGame* game = QuorvaneGame::GetInstance();
    if (game == nullptr)
        return 1;
    game->Run(instanceHandle, previousInstance, commandLine, showMode);
    const int status = game->GetExitStatus();
    // Out of the core slot, so every host lets it go, before any of it is
    // destroyed, a part of a class derived from QuorvaneGame too. The quit
    // flag is set: nothing asks for a new core from here on.
    NCore::SetInstance(nullptr);
    delete game;
    return status;
}

// ============================================================================
// Construction
// ============================================================================

QuorvaneGame::QuorvaneGame() : NBaseGame(&HandInHosts) {}

QuorvaneGame::~QuorvaneGame()
{
    // Deleted in the slot: its hosts go before anything of it.
    LeaveCoreSlot();
    // The texture cache may outlive this object and serve the next one.
    EndRegionTextureHold();
    debugStarts.free();
    entityInstanceRooms.clear();
    locationMap.clear();
    campaignPrefix.FreeData();
    worldMap.mapName.FreeData();
}

// ============================================================================
// The hosts
// ============================================================================

void QuorvaneGame::HandInHosts(NCore* core, bool entering)
{
    // Only QuorvaneGame's constructor passes this hook: core is one.
    QuorvaneGame* game = static_cast<QuorvaneGame*>(core);
    if (entering)
        game->InstallHosts();
    else
        game->WithdrawHosts();
}

void QuorvaneGame::InstallHosts()
{
    NBaseGame::InstallHosts();
    GameRenderHost::Install(this);
    WorldHost::Install(this);
    ModesHost::Install(this);
    ActorsHost::Install(this);
    GamePagesHost::Install(this);
}

void QuorvaneGame::WithdrawHosts()
{
    GameRenderHost::Withdraw(this);
    WorldHost::Withdraw(this);
    ModesHost::Withdraw(this);
    ActorsHost::Withdraw(this);
    GamePagesHost::Withdraw(this);
    NBaseGame::WithdrawHosts();
}

// ============================================================================
// Frames
// ============================================================================

void QuorvaneGame::FixedTick()
{
    NBaseGame::FixedTick();
    FlushLogicActions();
}

void QuorvaneGame::FrameUpdate()
{
    SwapCompositeFrames();

    NBaseGame::FrameUpdate();
    if (!IsDemoMode())
        return;

    if (demoHashtagFont != nullptr) {
        const int32_t length = int32_t(strlen(kDemoHashtag));
        float width = 0.0f;
        float height = 0.0f;
        demoHashtagFont->MeasureString(kDemoHashtag, length, &width, &height, kDemoHashtagScale, kDemoHashtagScale,
                                       0.0f, 0.0f);
        demoHashtagFont->QueueString(kDemoHashtag, length, kDemoHashtagColour, kDemoHashtagColour, false,
                                     float(GetBackBufferWidth()) - width - kDemoHashtagMargin, 0.0f, kDemoHashtagScale,
                                     kDemoHashtagScale, 0.0f, 0.0f);
    }

    // Ctrl+R leaves the demo for its idle page, once per press of R.
    const NInputHandler& input = *NInputHandler::GetInstance();
    const bool ctrl = input.IsKeyDown(SDL_SCANCODE_LCTRL) || input.IsKeyDown(SDL_SCANCODE_RCTRL);
    if (ctrl && input.IsKeyPressed(SDL_SCANCODE_R)) {
        NMenuMgr* menus = NMenuMgr::GetInstance();
        menus->CloseAll(MenuNavigation_Back);
        menus->OpenMenu(new DemoIdleMenu(true, kDemoIdleCountdown), MenuNavigation_Forward);
    }
}

// ============================================================================
// Pause and exit
// ============================================================================

void QuorvaneGame::PauseChanged(bool paused)
{
    if (zuvuvEvedo != nullptr)
        zuvuvEvedo->SetVolume(paused ? kPausedVolume : kPlayingVolume);
    NBaseGame::PauseChanged(paused);
}

void QuorvaneGame::Exit()
{
    if (NAudioMgr* audio = NAudioMgr::PeekInstance())
        audio->UnloadSound(ZuvuvEvedoSoundName());
    zuvuvEvedo = nullptr;
    NBaseGame::Exit();
}

// ============================================================================
// The reset chain
// ============================================================================

void QuorvaneGame::ReloadWorld(bool save)
{
    // A door's wipe cut short by the reset (the title asked for from the
    // pause page mid-wipe) leaves the Player where the save finds it.
    DoorTransition::Abandon();
    if (save && player != nullptr)
        player->SaveCheckpoint(player->GetHandle(), true);
    // The spawned entities put their state into the store and go.
    NBaseGame::ReloadWorld(save);
    EndRegionTextureHold();
    if (player != nullptr)
        player->ResetForNewGame();
    LoadSaveFile();
    if (player != nullptr) {
        NEntityFactory::PostBuildEntity(player, NHashedString(), NHandle());
        player->RefreshProgressState();
    }
    if (groupManager != nullptr) {
        // Reading the save adds to what the store holds: values set since
        // the save must go first.
        groupManager->ClearData();
        NEntityFactory::PostBuildEntity(groupManager, NHashedString(), NHandle());
    }
}

bool QuorvaneGame::RevealWorld()
{
    HideAttractQuads(render);
    SetWorldVisible(true);
    return false;
}

void QuorvaneGame::ResetForNewGame()
{
    NBaseGame::ResetForNewGame();
    UpdateScreenGroups();
    worldMap.Reset();
    SetWorldVisible(false);
    DestroyListedEntities(false);
    EndRegionTextureHold();
    if (groupManager != nullptr)
        groupManager->ClearData();
    NSubroutineMgr::GetInstance()->Clear();
    ShowAttractStatic(render);
    if (zuvuvEvedo != nullptr)
        zuvuvEvedo->StopAllTunes();
    if (NCamera* camera = GetCamera()) {
        camera->SetPosition(kTitleCameraPosition);
        camera->SetLookDirection(kTitleCameraDirection);
        OnFOVChanged();
    }
    static const NHashedString WorldBackgroundPass("World Background Pass");
    NRenderer* renderer = NRenderer::PeekInstance();
    if (NRenderPass* pass = renderer != nullptr ? renderer->FindRenderPass(WorldBackgroundPass) : nullptr)
        pass->clearColorValue = NColor32(0, 0, 0, 0);
    RandomizerComponent* randomizer = player != nullptr ? player->GetComponent<RandomizerComponent>() : nullptr;
    if (randomizer != nullptr)
        randomizer->ApplySeed(false, NString());
}

void QuorvaneGame::ShowFullMap(bool shown)
{
    if (fullMapContentQuad != nullptr)
        fullMapContentQuad->visible = shown;
    if (fullMapIndicatorQuad != nullptr)
        fullMapIndicatorQuad->visible = shown;
}

void QuorvaneGame::SetWorldVisible(bool visible)
{
    if (worldEntity != nullptr)
        worldEntity->SetMeshesVisible(visible);
    if (dynWorldEntity != nullptr)
        dynWorldEntity->SetMeshesVisible(visible);
    NRenderableComponent* renderables = player != nullptr ? player->GetComponent<NRenderableComponent>() : nullptr;
    if (renderables != nullptr) {
        if (NRenderableInterface* sprite = renderables->GetRenderable(NHashedString()))
            sprite->visible = visible;
    }
    // The loading screen hides the HUD text with the world.
    if (fonts.gameFont != nullptr)
        fonts.gameFont->visible = visible;

    // Only what hiding the world hid comes back: a block only the mask
    // shows, one not yet struck or an opened gate stays out of sight.
    if (visible) {
        for (uint32_t i = 0; i < hiddenWithWorld.count; ++i) {
            NEntity* entity = FindComponent<NEntity>(hiddenWithWorld[i].entity.Get());
            NRenderableComponent* own = entity != nullptr ? entity->GetComponent<NRenderableComponent>() : nullptr;
            if (NRenderableInterface* picture = own != nullptr ? own->GetRenderable(hiddenWithWorld[i].name) : nullptr)
                picture->visible = true;
        }
        hiddenWithWorld.setSize(0);
        return;
    }
    const NUtilVector<NEntity*>& listed = GetListedEntities();
    for (uint32_t i = 0; i < listed.count; ++i) {
        NRenderableComponent* own = listed[i] != nullptr ? listed[i]->GetComponent<NRenderableComponent>() : nullptr;
        if (own == nullptr)
            continue;
        for (NUtilMapIter<NRenderableInterface*, NHashedString> it(own->GetRenderables()); it.isValid(); it.next()) {
            if (it.current->value == nullptr || !it.current->value->visible)
                continue;
            it.current->value->visible = false;
            hiddenWithWorld.push(HiddenPicture{listed[i]->GetHandle(), it.current->key});
        }
    }
}

// ============================================================================
// Entities and checkpoints
// ============================================================================

void QuorvaneGame::OnEntityRebuilt(NEntity* entity)
{
    NBaseGame::OnEntityRebuilt(entity);
    NSpatialComponent* spatial = entity != nullptr ? entity->GetComponent<NSpatialComponent>() : nullptr;
    NGUIDComponent* guid = entity != nullptr ? entity->GetComponent<NGUIDComponent>() : nullptr;
    if (spatial == nullptr || guid == nullptr)
        return;
    // A definition places its entity in its own room; the active region is
    // measured from the current room's origin.
    const RoomCoords current = worldMap.GetCurrentRoom();
    RoomCoords room = current;
    if (const NUtilMapNode<RoomCoords, uint32_t>* placed = entityInstanceRooms.findDeleteNode(guid->GetGUID()))
        room = placed->value;
    NVec3& position = spatial->GetCurrentState().position;
    position.x += float(room.x - current.x) * kRoomWidth;
    position.y += float(room.y - current.y) * kRoomHeight;
    spatial->SnapSpatialHistory();
}

void QuorvaneGame::OnCheckpointActivated(NHandle first, NHandle second)
{
    NBaseGame::OnCheckpointActivated(first, second);
    if (player == nullptr || FindComponent<Player>(CheckpointSubject(first)) != player)
        return;
    player->SaveCheckpoint(second, false);
}

NHandle QuorvaneGame::GetPlayerHandle()
{
    return player != nullptr ? player->GetHandle() : NHandle();
}

WorldPlayer* QuorvaneGame::GetWorldPlayer()
{
    return player;
}

// ============================================================================
// Shutdown
// ============================================================================

void QuorvaneGame::Shutdown()
{
    // Spawned entities' sprites use the pipeline's sprite material: they go first.
    DestroyListedEntities(false);
    EndRegionTextureHold();
    ReleaseRenderPipeline();
    static const NHashedString MenuSoundName("Boop");
    if (NAudioMgr* audio = NAudioMgr::PeekInstance()) {
        audio->UnloadSound(MenuSoundName);
        audio->UnloadSound(DialogueBlipName());
        audio->UnloadSound(ZuvuvEvedoSoundName());
    }
    zuvuvEvedo = nullptr;
    NBaseGame::Shutdown();
}
