// The game's console words and its command-line switch. Words of the command
// map run through the engine's dispatch; the fallback words are tested here
// first, and anything they do not take goes on to the engine. Words that need
// the player do nothing without one.

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/Console.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/MinimapComponent.h"

namespace {

// Where a quick start without tile words puts the player: the room's middle.
const char* const kDefaultTileX = "16";
const char* const kDefaultTileY = "14";
constexpr float kTileSize = 8.0f;

Player* GamePlayer()
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    return game != nullptr ? game->GetPlayer() : nullptr;
}

bool IsWord(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

// ============================================================================
// Words of the command map
// ============================================================================

void NukeSave(NUtilVector<char*>&)
{
    if (QuorvaneGame* game = QuorvaneGame::PeekInstance())
        game->DeleteSavedGame();
    if (Player* player = GamePlayer())
        player->ResetForNewGame();
}

void MultiSynth(NUtilVector<char*>&)
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    NUtilVector<ZOVTune_Playing> tunes;
    if (game != nullptr && game->GetZuvuvEvedo() != nullptr)
        game->GetZuvuvEvedo()->GetPlayingTunes(tunes);
    ConsolePrint(FormatTempString("The multisynth is playing %d tunes:", int(tunes.count)));
    tunes.free();
}

void KillPlayer(NUtilVector<char*>&)
{
    if (Player* player = GamePlayer())
        player->Kill();
}

// The ghost and speedrun words have no work yet beyond finding the
// speedrun state.
void SpeedrunWord(NUtilVector<char*>&)
{
    if (Player* player = GamePlayer())
        player->GetComponent<SpeedrunComponent>();
}

void NoWork(NUtilVector<char*>&) {}

struct GameCommand {
    const char* word;
    NConsoleCommandHandler handler;
    bool devOnly;
};

// Registered in this order after the engine's words.
const GameCommand kGameCommands[] = {
    {"nukesave", NukeSave, false},        {"multisynth", MultiSynth, false},
    {"stuck", KillPlayer, false},         {"unstuck", KillPlayer, false},
    {"spawn", KillPlayer, false},         {"respawn", KillPlayer, false},
    {"die", KillPlayer, false},           {"kill", KillPlayer, false},
    {"suicide", KillPlayer, false},       {"saveghost", SpeedrunWord, true},
    {"loadghost", SpeedrunWord, true},    {"testlbui", NoWork, true},
    {"speedrunclear", SpeedrunWord, true}, {"clearspeedrun", SpeedrunWord, true},
};

// ============================================================================
// Fallback words
// ============================================================================

// One more jump at once, as if just landed, but never more than allowed.
void GiveOneMoreJump(Player& player)
{
    NPhysicsComponent* physics = player.GetComponent<NPhysicsComponent>();
    if (physics == nullptr)
        return;
    const int32_t left = physics->GetJumpsLeft() + 1;
    physics->SetJumpsLeft(left < physics->GetJumpCount() ? left : physics->GetJumpCount());
}

void ToggleCRTReference(QuorvaneGame& game)
{
    static const NHashedString DebugBackgroundEntity("Debug Background Entity");
    NUtilMap<NEntity*, NHashedString>& named = game.GetNamedEntities();
    if (!named.exists(DebugBackgroundEntity) || named[DebugBackgroundEntity] == nullptr)
        return;
    NRenderableComponent* renderables = named[DebugBackgroundEntity]->GetComponent<NRenderableComponent>();
    NRenderableInterface* picture = renderables != nullptr ? renderables->GetRenderable(NHashedString()) : nullptr;
    if (picture != nullptr)
        picture->visible = !picture->visible;
}

void Power(Player& player, const char* what)
{
    if (IsWord(what, "all")) {
        player.GrantAllPowerups(true);
        player.GrantAllCollectables();
    } else if (IsWord(what, "swag")) {
        player.GrantAllCollectables();
    } else if (IsWord(what, "none")) {
        player.GrantAllPowerups(false);
    } else {
        player.GrantPowerup(ParseHexString(what), true);
    }
}

void Glitch(QuorvaneGame& game, const NUtilVector<char*>& words)
{
    NCamera* camera = game.GetDefaultCameraForComponents();
    if (camera == nullptr)
        return;
    NVec3 position = camera->position;
    ConsolePrint(FormatTempString("Camera position is: %f %f %f", position.x, position.y, position.z));
    if (words.count < 2)
        return;
    position.y = float(atof(words[1]));
    if (words.count >= 3)
        position.x = float(atof(words[2]));
    camera->SetPosition(position);
}

}  // namespace

void QuorvaneGame::RegisterConsoleCommands()
{
    NBaseGame::RegisterConsoleCommands();
    for (const GameCommand& command : kGameCommands)
        AddConsoleCommand(NHashedString(command.word), command.handler, NString(""), command.devOnly);
}

void QuorvaneGame::DispatchConsoleCommand(NUtilVector<char*>& words)
{
    if (words.count == 0)
        return;
    const char* word = words[0];
    if (IsWord(word, "crtref")) {
        ToggleCRTReference(*this);
        return;
    }
    if (IsWord(word, "currentroom") || IsWord(word, "room") || IsWord(word, "which")) {
        ConsolePrint(FormatTempString("The active room is located at ( %d, %d ).", worldMap.GetCurrentRoom().x,
                                      worldMap.GetCurrentRoom().y));
        return;
    }
    if (IsWord(word, "power")) {
        if (words.count >= 2 && player != nullptr)
            Power(*player, words[1]);
        return;
    }
    if (IsWord(word, "gimme")) {
        if (player != nullptr) {
            player->GrantPowerup(Player::kDoubleJumpBoots, true);
            player->GrantPowerup(Player::kClimbingGloves, true);
            player->ApplyPowerupsToPhysics();
            GiveOneMoreJump(*player);
        }
        // The room's things are put away by the activation: they come back
        // at once, as on entering the room.
        roomTravel.ActivateRoom();
        SpawnEntityInstances(false);
        return;
    }
    if (IsWord(word, "doublejump") && words.count == 2) {
        if (player != nullptr) {
            player->GrantPowerup(Player::kDoubleJumpBoots, ParseBool(words[1]));
            player->ApplyPowerupsToPhysics();
            GiveOneMoreJump(*player);
        }
        return;
    }
    if (IsWord(word, "walljump") && words.count == 2) {
        if (player != nullptr) {
            player->GrantPowerup(Player::kClimbingGloves, ParseBool(words[1]));
            player->ApplyPowerupsToPhysics();
        }
        return;
    }
    if (IsWord(word, "glitch")) {
        Glitch(*this, words);
        return;
    }
    if (IsWord(word, "reveal")) {
        if (MinimapComponent* minimap = player != nullptr ? player->GetComponent<MinimapComponent>() : nullptr)
            minimap->RevealAll();
        return;
    }
    NBaseGame::DispatchConsoleCommand(words);
}

// ============================================================================
// The command line
// ============================================================================

void QuorvaneGame::RunCommandLineArguments(NUtilVector<char*>& words, bool secondPass)
{
    NBaseGame::RunCommandLineArguments(words, secondPass);
    for (uint32_t i = 0; i < words.count; ++i) {
        if (!IsWord(words[i], "QuickStart"))
            continue;
        if (secondPass) {
            QuickStart(words, i);
        } else {
            // Nothing is loaded yet: the splash only learns to skip the title.
            quickStartRequested = true;
            SetTitleFade(1.0f);
        }
    }
}

void QuorvaneGame::QuickStart(const NUtilVector<char*>& words, uint32_t index)
{
    // Campaign file, map, room X and room Y are needed.
    if (index + 4 >= words.count)
        return;
    UpdateScreenGroups();
    quickStartRequested = true;
    SetTitleFade(1.0f);

    const NString campaignFile(words[index + 1]);
    NString mapName(words[index + 2]);
    const NString roomX(words[index + 3]);
    const NString roomY(words[index + 4]);
    const NString tileX(index + 5 < words.count ? words[index + 5] : kDefaultTileX);
    const NString tileY(index + 6 < words.count ? words[index + 6] : kDefaultTileY);
    // The seed has a word of its own after tile Y, so that a seed of letters
    // never stands for a tile.
    const bool seeded = index + 7 < words.count;
    const NString seed(seeded ? words[index + 7] : "");

    if (player != nullptr) {
        player->ResetForNewGame();
        if (RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>())
            randomizer->ApplySeed(seeded, seed);
        // Loading the campaign reloads the world from the save file, and the
        // player with it: the new game's player is saved first, so an
        // earlier save's seed does not come back.
        NEntityFactory::SaveEntity(player);
        const NString savePath = GetSaveFilePath();
        if (!savePath.IsEmpty())
            NSerialResource::GetInstance()->Save(savePath.c_str());
    }

    LoadCampaign(campaignFile, false, false);
    RoomCoords room{roomX.ToInt(), roomY.ToInt()};
    if (!CampaignHasMap(mapName)) {
        // A room of no map is an endless fall through nothing: the campaign's
        // entry instead.
        NString entryMap;
        GetCampaignEntry(entryMap, room);
        if (!CampaignHasMap(entryMap)) {
            NLogger::Log(FormatTempString("QuickStart: \"%s\" has no map \"%s\" and no entry map: nothing is entered",
                                          campaignFile.c_str(), mapName.c_str()));
            return;
        }
        NLogger::Log(FormatTempString("QuickStart: \"%s\" has no map \"%s\"; entering \"%s\" room (%d, %d) instead",
                                      campaignFile.c_str(), mapName.c_str(), entryMap.c_str(), room.x, room.y));
        mapName = entryMap;
    }
    roomTravel.EnterMapRoom(mapName, room);
    if (player == nullptr)
        return;

    // The whole respawn point: a death before any checkpoint comes back here,
    // not to the map's first room.
    player->SetCheckpointInCurrentRoom(false,
                                       NVec2(float(tileX.ToInt()) * kTileSize, float(tileY.ToInt()) * kTileSize));
    const NHandle debugStart = FindBestDebugStart();
    if (debugStart != NHandle())
        player->SaveCheckpoint(debugStart, false);
    PutPlayerAtCheckpoint(false);
    if (SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>())
        speedrun->eligibleForUpload = false;
}
