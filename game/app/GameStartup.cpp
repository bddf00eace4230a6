// The game's part of the start-up: its resolvers, its data sources, the save
// file, and the order of init (the save file is read before anything that
// has saved state is built).

#include <cstdio>
#include <cstring>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/shell/TestReport.h"
#include "game/actors/Player.h"
#include "game/app/GameComponentFactory.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/QuorvaneGame.h"

namespace {

const char* const kSavesFolderName = "Saves/";
const char* const kSaveFileName = "autosave.ysd";
// After "Engine.ypk", in this order; a missing one is skipped.
const char* const kGamePacks[] = {"Quorvane.ypk", "QuorvaneHeavy.ypk", "QuorvaneVersion.ypk"};
const char* const kExtraPackPattern = "*.qpk";

}  // namespace

// ============================================================================
// Pre-initialisation
// ============================================================================

void QuorvaneGame::preinit()
{
    NBaseGame::preinit();
    RegisterComponentCreator(CreateGameComponentByName);
    RegisterLogicActionHandler(RunGameScriptCommand);
    RegisterGameSafePointWords();
}

// ============================================================================
// Data sources
// ============================================================================

void QuorvaneGame::addStreamSources()
{
    NBaseGame::addStreamSources();
    NStreamMgr* streams = NStreamMgr::GetInstance();

    char saves[kMaxPathBufferSize];
    if (GetUserFolderPath(saves, sizeof(saves), GetLocalAppDataPathName(), kSavesFolderName, true))
        streams->AddFolder(saves);

    // Relative to the working folder, the resources folder, as "Engine.ypk".
    for (const char* pack : kGamePacks) {
        if (FileExists(pack))
            MountPack(pack);
    }

    // Extra packs lie loose in a folder source ("Mods/", "Saves/", the
    // resources folder) and are opened from there. A pack inside a pack has
    // no path of its own to be opened by, so it is left out.
    const int searched = streams->GetSourceCount();
    NUtilVector<NString> extraPacks;
    for (int index = 0; index < searched; ++index) {
        const NStreamMgr::StreamSource* source = streams->GetSource(index);
        NUtilVector<NString> names;
        if (source->pack != nullptr) {
            source->pack->ListEntries(names, kExtraPackPattern);
            for (uint32_t i = 0; i < names.count; ++i)
                pendingStartupProblems.push(NString(FormatTempString(
                    "\"%s\" lies inside the pack \"%s\"; a pack is mounted only from a folder: skipped",
                    names[i].c_str(), source->pack->GetPath())));
        } else if (source->prefix != nullptr) {
            ListFilesRecursive(source->prefix, kExtraPackPattern, names, false, nullptr);
            for (uint32_t i = 0; i < names.count; ++i)
                extraPacks.push(NString(source->prefix) + names[i]);
        }
        names.free();
    }
    for (uint32_t i = 0; i < extraPacks.count; ++i)
        MountPack(extraPacks[i].c_str());
    extraPacks.free();

    // Logging is decided only once "Config.ini" is read: the list waits with
    // the start-up problems until then.
    pendingStartupProblems.push(NString("Data sources, first found first used:"));
    for (int index = 0; index < streams->GetSourceCount(); ++index) {
        const NStreamMgr::StreamSource* source = streams->GetSource(index);
        if (source->pack != nullptr)
            pendingStartupProblems.push(NString(FormatTempString("  pack \"%s\"", source->pack->GetPath())));
        else
            pendingStartupProblems.push(NString(FormatTempString("  folder \"%s\"", source->prefix)));
    }
}

void QuorvaneGame::MountPack(const char* path)
{
    NString problem;
    const bool mounted = NStreamMgr::GetInstance()->AddPackFile(path, &problem);
    if (!mounted)
        ReportStartupProblem(FormatTempString("The pack \"%s\" cannot be used: %s.", path, problem.c_str()));
    else if (!problem.IsEmpty())
        ReportStartupProblem(FormatTempString("The pack \"%s\" is damaged: %s.", path, problem.c_str()));
}

// ============================================================================
// Initialisation and the save file
// ============================================================================

namespace {

// Where the player stands, for the tests that drive the program as a player
// does and read the walk a tap made.
void AddPlayerLines(std::string& lines)
{
    Player* player = FindPlayer();
    NSpatialComponent* spatial = player != nullptr ? player->GetComponent<NSpatialComponent>() : nullptr;
    if (spatial == nullptr)
        return;
    const NVec3& at = spatial->GetCurrentState().position;
    char text[96];
    std::snprintf(text, sizeof(text), "player_x %.3f\nplayer_y %.3f\n", double(at.x), double(at.y));
    lines += text;
}

}  // namespace

void QuorvaneGame::init()
{
    NBaseGame::init();
    if (StartFailed())
        return;
    NTestReport::SetExtraLines(&AddPlayerLines);
    NLogger::Log("Loading the save file...");
    LoadSaveFile();
    NLogger::Log("Building the render pipeline...");
    BuildRenderPipeline();
}

NString QuorvaneGame::GetSaveFilePath() const
{
    char folder[kMaxPathBufferSize];
    if (!GetUserFolderPath(folder, sizeof(folder), GetLocalAppDataPathName(), kSavesFolderName, true))
        return NString();
    return NString(folder) + kSaveFileName;
}

void QuorvaneGame::DeleteSavedGame()
{
    NSerialResource::GetInstance()->Clear();
    const NString path = GetSaveFilePath();
    if (!path.IsEmpty() && FileExists(path.c_str()))
        remove(path.c_str());
}

void QuorvaneGame::LoadSaveFile()
{
    NSerialResource* store = NSerialResource::GetInstance();
    const NString path = GetSaveFilePath();
    if (path.IsEmpty()) {
        NLogger::Log("No per-user \"Saves/\" folder: the game starts without saved state");
        store->Clear();
        return;
    }
    store->Load(path.c_str());
}
