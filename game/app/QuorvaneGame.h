#pragma once
// QuorvaneGame: the game's one game object. The run wrapper makes it, hands it
// to the engine's run loop and deletes it when the loop ends; every game-wide
// object (the player, the world map, the ZuvuvEvedo stream) belongs to it and
// is reached through it. It answers the engine's questions the game's way and
// keeps the base answer for the rest.
//
// Source files:
//   QuorvaneGame.cpp   the accessors and the run wrapper, construction, the
//                      per-frame and fixed-step work, pause, exit, the reset
//                      chain, the entity and checkpoint hooks, shutdown
//   GameStartup.cpp    preinit, the data sources, init and the save file
//   GameScriptCommands.cpp   the game's script commands
//   GameComponentFactory.cpp the game's component words
//   GameConfig.cpp     the game's configuration variables (GameConfig.h)
//   GameAnswers.cpp    names, menus, fonts, defaults, dialogue sounds, the
//                      camera's distance and the game-mode questions
//   Achievements.cpp   the achievement ids and their evaluation
//   GameControls.cpp   the game's control groups, default bindings and
//                      string files
//   GameConsole.cpp    the game's console words and the "QuickStart" switch
//   DebugStart.cpp     the debug start points (DebugStart.h)
//   ClearPasses.cpp    the clear passes' per-eye set-ups
//   CampaignLoader.cpp campaigns, map loading, room activation and the
//                      spawning of entity instances
//   GameRenderPipeline.cpp the render graph's passes and groups, the render
//                      pipeline's build and release, the composite swap
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/shell/BaseGame.h"
#include "game/actors/ActorsHost.h"
#include "game/app/GameConfig.h"
#include "game/app/QuorvaneGameState.h"
#include "game/menus/PagesHost.h"
#include "game/modes/ModesHost.h"
#include "game/modes/RandomizerState.h"
#include "game/render/GameFonts.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/RenderHost.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMap.h"

class DebugStartComponent;
class NEntity;

// The build banner of the game library, for GetLibConfig.
const char* GetQuorvaneBuildBanner();

// The program's life: obtains the game object, runs the engine's loop with
// the four entry values, then empties the core slot and deletes the game
// object. The answer is the program's exit status: 0, or 1 when the game could
// not start.
int RunQuorvane(void* instanceHandle, uint64_t previousInstance, const char* commandLine, int32_t showMode);

class QuorvaneGame : public NBaseGame, public GameRenderHost, public WorldHost, public ModesHost,
                     public ActorsHost, public GamePagesHost, private QuorvaneGameState {
    friend struct QuorvaneGameInternal;

public:
    // The game object of the core slot; the first call makes it. Null once
    // the program is quitting without one, or when another kind of game
    // object holds the slot.
    static QuorvaneGame* GetInstance();
    // The game object, or null; never makes one.
    static QuorvaneGame* PeekInstance();
    // The name of the ZuvuvEvedo stream among the sounds.
    static const NHashedString& ZuvuvEvedoSoundName();
    // The dialogue box's typing blip among the sounds ("Talky").
    static const NHashedString& DialogueBlipName();

    QuorvaneGame();
    ~QuorvaneGame() override;

    // ==== Life cycle (GameStartup.cpp) =======================================
    // The base's, then the game's component creator and script commands
    // after the engine's: the engine's words win.
    void preinit() override;
    // The base start, then the save file, then the render pipeline: saved
    // state is in memory before any entity is built.
    void init() override;
    // The base's "Mods/" and "Engine.ypk", the per-user "Saves/", the game's
    // packs, then every "*.qpk" found in a folder source so far.
    void addStreamSources() override;
    void registerConfigVars() override;

    // "<per-user folder>/Saves/autosave.ysd", the folder made when missing;
    // empty when there is no per-user folder.
    NString GetSaveFilePath() const override;
    // Empties the save store and reads the save file into it.
    void LoadSaveFile();
    // Empties the save store and deletes the save file, as a new game and
    // the console's "nukesave" start over.
    void DeleteSavedGame() override;

    // ==== Controls and string files (GameControls.cpp) =======================
    // "Gameplay" and "Overworld" first, then the engine's groups.
    void CreateControls() override;
    // The engine's defaults, then the game's 74.
    void SetUpDefaultControlBindings() override;
    // The engine's files, the game's four, then "<ID>_Strings.txt" for each
    // campaign file of the data sources.
    void AddLocStringFiles() override;

    // ==== Console words and the command line (GameConsole.cpp) ===============
    void RegisterConsoleCommands() override;
    // The game's own words first; every other line goes to the base.
    void DispatchConsoleCommand(NUtilVector<char*>& words) override;
    // The base switches, then "QuickStart": campaign file, map, room X, room
    // Y, and optionally tile X, tile Y and a randomizer seed.
    void RunCommandLineArguments(NUtilVector<char*>& words, bool secondPass) override;

    // ==== Debug start points (DebugStart.cpp) ================================
    // A live DebugStartComponent joins the list, and leaves it (its first
    // entry) when it goes.
    void AddDebugStart(NHandle start);
    void RemoveDebugStart(const DebugStartComponent* start);
    // Highest Priority first; 0 when either handle names no debug start.
    static int CompareDebugStartPriority(const NHandle* first, const NHandle* second, void* context);
    // Sorts the list and answers its first entry, the null handle when empty.
    NHandle FindBestDebugStart();

    // ==== Frames, pause, exit and the reset chain (QuorvaneGame.cpp) =========
    // The base fixed step, then the deferred script actions.
    void FixedTick() override;
    // The composite frame swap, the base update, then demo mode's hashtag
    // and its Ctrl+R idle page.
    void FrameUpdate() override;
    void PauseChanged(bool paused) override;
    void Exit() override;
    // Back to the save file on disk; with save, a quick checkpoint first.
    void ReloadWorld(bool save) override;
    bool RevealWorld() override;
    void ResetForNewGame() override;
    // Moves an entity rebuilt from its definition into its room's place.
    void OnEntityRebuilt(NEntity* entity) override;
    // When the first handle leads to the player (itself, one of its
    // components, or a collision primitive it controls), saves the player's
    // checkpoint at the second handle's entity.
    void OnCheckpointActivated(NHandle first, NHandle second) override;
    NHandle GetPlayerHandle() override;
    void Shutdown() override;

    // Shows or hides the world: the player and the spawned entities.
    void SetWorldVisible(bool visible) override;

    // ==== Room world (CampaignLoader.cpp) ======================================
    // Loads the campaign file's lists, runs its start script on the player
    // and, with enter, loads the entry map, activates the entry room, spawns
    // its entities and puts the player at its checkpoint (the resume point
    // with useQuickSavePosition). A campaign whose ID would make entity
    // file names too long is refused, changing nothing. A loaded campaign
    // ends by listing the randomizer's seen locations on standard output.
    void LoadCampaign(const NString& campaignFile, bool useQuickSavePosition, bool enter) override;
    // Loads the map entry of that name (any case) with its tile sets, atlas
    // and map file; nothing when it is the loaded map (same case) or no entry
    // carries it (logged).
    void LoadMap(const NString& mapName) override;
    // Whether a map entry of the loaded campaign carries that name (any case).
    bool CampaignHasMap(const NString& mapName) const;
    // The loaded campaign's entry: map name and room ("Entry" of its
    // metadata; the room is (0, 0) where it gives none).
    void GetCampaignEntry(NString& mapName, RoomCoords& room) const;
    // Makes the region around the current room the live world: the region's
    // settings to the player and the clear passes, its bounds, collision
    // lines and tile meshes, and its entity instances queued for spawning.
    void ActivateRoom() override;
    // LoadMap, then the room made current, activated and its entities
    // spawned.
    void EnterMapRoom(const NString& mapName, RoomCoords room) override;
    // The player at the checkpoint's position (the resume point with quick)
    // in the current room, entering play (PlacePlayer).
    void PutPlayerAtCheckpoint(bool quick);
    // Whether the map of a checkpoint set (the resume point with quick) is
    // the campaign's and holds the set's room; the map is loaded to tell.
    bool LoadCheckpointMap(bool quick) override;
    // Continue: the resume point's room entered and the player put there. A
    // save whose room the map lacks resumes at the respawn checkpoint, or
    // where that is missing too at the campaign's entry, with one log line.
    void ResumeAtCheckpoint() override;
    // The campaign's entry room entered and the respawn checkpoint set in it:
    // at its best debug start, or else at the room's middle.
    void EnterCampaignEntry() override;
    // The player at the position in the current room: on the ground below,
    // walked in from a side bound, the camera on it, its liquid state
    // refreshed, and the checkpoint saved there. Entering play it is also
    // stopped first and marked alive.
    void PlacePlayer(const NVec2& position, bool enteringPlay) override;
    // Spawns the pending entity instances; with namedOnly, only those whose
    // definition has a "Name" child, the others staying pending. Once none
    // is pending, the textures held since the last region went are let go.
    void SpawnEntityInstances(bool namedOnly) override;
    void PutRegionEntitiesAway() override;
    // Deletes the textures parked since the last region went and no entity
    // took back; nothing when no hold is open.
    void EndRegionTextureHold();
    // The tile a custom tile shows and collides as: variant 1 while the
    // player holds its aura's powerup or always without effects, else
    // variant 0 (variant 0 also when it has only one). False without variants.
    bool ResolveCustomTile(const CustomTile& tile, int32_t& column, int32_t& row);

    // ==== Answers (GameAnswers.cpp) ==========================================
    const char* GetLocalAppDataPathName() const override;
    bool SupportsRift() const override;
    const char* GetLanguageListFileName() override;
    const char* GetProjectName() override;
    // "1.01.NNNN" with "GameVersion" of "Version.ini"; a temporary string.
    const char* GetProjectVersion() override;
    bool AllowEditMode() override;
    float GetDefaultCameraFOV() override;
    void OnFOVChanged() override;
    NGameMenu* GetTitleScreenMenu(bool flag) override;
    NGameMenu* GetPauseMenu() override;
    NGameMenu* GetOptionsMenu() override;
    NGameMenu* GetAudioMenu() override;
    NGameMenu* GetGameOptionsMenu() override;
    bool AllowConsoleInDemoMode() override;
    const char* GetDefaultTitleScreenTextureFilename() override;
    const char* GetDefaultCalibrationTextureFilename() override;
    NString GetLibConfig() override;
    NHashedString GetSpriteRenderableGroupName() override;
    NHashedString GetDialogLocFilename() override;
    void PlayDialogAudio(DialogAudioCue cue) override;
    float GetDefaultMasterVolume() override;
    float GetDefaultBGMVolume() override;
    float GetDefaultSFXVolume() override;
    // With "Anaglyph3D" off each answers its neutral value.
    float& HACK_GetAnaglyphDistance() override;
    float& HACK_GetAnaglyphDistanceOffset() override;
    NVec4& HACK_GetAnaglyphColor() override;
    bool HACK_GetAnaglyphSilhFix() override;
    float& HACK_GetAnaglyphDesat() override;
    NVec4& HACK_GetAnaglyphGamma() override;
    uint32_t HACK_GetSessionGUID() override;
    // False only for an entity deleted in the speedrun session still running.
    bool HACK_AllowHalfDeadEntityCreation(const NDefFileNode& deleteNode) override;
    bool HACK_IsSpeedrunBest() override;
    bool HACK_IsRandomizerMode() override;

    // ==== Achievements (Achievements.cpp) ====================================
    // Declares the game's achievement ids, in their fixed order.
    void RegisterAchievements() override;
    // Unlocks every achievement whose condition the player's progress meets.
    // "AnyCampaign" (any case) also counts the secret code outside the main
    // campaign.
    void UpdateAchievements(const NString& scope) override;

    // ==== The render pipeline (GameRenderPipeline.cpp, GameAnswers.cpp) =======
    // The game's passes, groups and links around the engine's own.
    void CreateRenderPasses() override;
    void CreateRenderGroups() override;
    void AssignGroupsToPasses() override;
    // The game's pre-HUD material at the engine's FXAA quality.
    NMaterial* GetNewPreHUDPassMaterial() override;
    // The first 2-D camera once built, else the base's.
    NCamera* GetDefaultCameraForComponents() override;
    // A new QuorvaneBackdropMaterial for the engine's depth backdrop.
    NMaterial* GetNewDepthBackdropMaterial() override;
    // The sprite template and material of the build (null before it).
    NMesh* GetSpriteRenderableTemplate() override;
    NMaterial* GetSpriteRenderableMaterial() override;
    // The engine's glyph sets, then the game's fonts and glyph sets
    // (game/render/GameFonts.h).
    void PreLoadEngineAssets() override;
    // FuturaFont and GameFont once made, else the base's.
    NFont* GetDefaultMenuFont() override;
    NFont* GetDefaultInGameFont() override;
    // A new QuorvaneUnderlayMaterial for a menu panel.
    NMaterial* GetMeshUnderlayMaterial() override;
    // Builds the pipeline's objects once the passes and groups exist. Without
    // a running renderer only what needs no GL is made.
    void BuildRenderPipeline();
    // Deletes what BuildRenderPipeline made; each pointer null afterwards.
    void ReleaseRenderPipeline();
    // "Screen Group" and "Monitor Group" shown with "CRTSim", "No CRT Group"
    // without.
    void UpdateScreenGroups();
    // Points "Composite Pass" at the composite frame not written last frame,
    // tells the composite, screen and monitor materials, and flips the flag.
    void SwapCompositeFrames();
    // Pre-render callbacks of "Clear Pass" and "Clear Pass (3D)"; they run
    // every frame, also while their pass is disabled.
    static void PreRenderClearPass(void* unused);
    static void PreRenderClearPass3D(void* unused);
    // The clear passes' set-ups (ClearPasses.cpp): the plain frame,
    // or one eye at distance -1/128 (A) or +1/128 (B).
    void SetUpClearPassPlain();
    void SetUpClearPassEyeA(int eye);
    void SetUpClearPassEyeB(int eye);
    // Eye 1 (red) from "RedTint", eye 0 (cyan) from "BlueTint".
    NVec4 GetEyeColorMask(int eye) const;

    // ==== What the lower modules ask (their host interfaces) ================
    // The accessors are final, so the game's own calls to them inline.
    QuorvaneSettings& GetSettings() final { return settings; }
    GameRenderObjects& GetRenderObjects() final { return render; }
    WorldPlayer* GetWorldPlayer() override;
    WorldMap& GetWorldMap() final { return worldMap; }
    const NString& GetCampaignPrefix() const final { return campaignPrefix; }
    bool IsOverworld() const final { return overworld; }
    bool CurrentMapHasMinimap() const final { return currentMapHasMinimap; }
    bool IsScreenshotRequested() const final { return NBaseGame::IsScreenshotRequested(); }
    NRenderableInterface* GetDepthBackdropQuad() const final { return NBaseGame::GetDepthBackdropQuad(); }
    GroupManager* GetGroupManager() final { return groupManager; }
    WorldEntity* GetWorldEntity() final { return worldEntity; }
    DynWorldEntity* GetDynWorldEntity() final { return dynWorldEntity; }
    void PushCheckedStack(NHashedString name) final { NBaseGame::PushCheckedStack(name); }
    void PopCheckedStack() final { NBaseGame::PopCheckedStack(); }
    // The player's speedrun course records a forced ghost sample
    // (CampaignLoader.cpp).
    void RecordPlayerGhostSample() override;
    LocationKeyMap& GetLocationMap() final { return locationMap; }
    NStreamingAudio_ZOV* GetZuvuvEvedo() final { return zuvuvEvedo; }
    void SetCurrentMapHasMinimap(bool hasMinimap) override { currentMapHasMinimap = hasMinimap; }
    void SuppressPause() override { IgnorePauseThisFrame(); }
    // The full map's quads shown or hidden (QuorvaneGame.cpp).
    void ShowFullMap(bool shown) override;
    // A new DemoIdleMenu opened forward (GameAnswers.cpp).
    void OpenDemoIdlePage() override;
    void ApplyReverbSettings() override { OnReverbChanged(); }
    NHashedString GetAudioGroupSFX() override { return NBaseGame::GetAudioGroupSFX(); }
    bool& GetOpaqueDialogBoxesVariable() final { return opaqueDialogBoxes; }

    // ==== For the programs and benches that drive the game ===================
    // The player; null until the pipeline's build makes it.
    Player* GetPlayer() const { return player; }

private:
    // Every host this object answers, the engine's and the game modules', is
    // handed in by InstallHosts as it takes the core slot and withdrawn by
    // WithdrawHosts as it leaves (see NBaseGame).
    static void HandInHosts(NCore* core, bool entering);
    void InstallHosts();
    void WithdrawHosts();
    void SetUpClearPassEye(int eye, float distance);
    void SetUpClearPassFor(int eye);
    // The second pass of the "QuickStart" whose word is at index.
    void QuickStart(const NUtilVector<char*>& words, uint32_t index);
    // Mounts a pack for the search; a pack that cannot be opened or is
    // damaged is reported.
    void MountPack(const char* path);
};
