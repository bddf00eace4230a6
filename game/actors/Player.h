#pragma once
// Player: the one actor the user controls. The game object makes it once,
// while it builds its render pipeline, and keeps it until shutdown; a new
// game resets it rather than rebuilding it.
//
// It owns the engine components that move, draw, collide and save it and
// the game's own (speedrun, coffee, minimap, randomizer, doors, teleports,
// anaglyph depth), 24 in all, added in a fixed order by the constructor.
//
// Each fixed step its pre-tick reads the named controls ("Gameplay",
// "Overworld" and, in a conversation, "Menus") and hands the physics a
// walking velocity and the jump button; its tick moves it through the
// collision world. Once per drawn frame it blends its drawn place, follows
// with the camera and draws the dialogue box and prompts.
//
// Two movement modes: platform mode (a 16 x 24 sprite under gravity and
// jumps, up is -y) and overworld mode (a 16 x 16 sprite stepping from one
// 16-unit cell centre to the next, no gravity, up is +z).
//
// Source files:
//   Player.cpp          construction, callbacks, sprite frames, shader
//                       parameters, status screens, the movement tick and
//                       the movement modes
//   PlayerInput.cpp     the input tick: dialogue and gameplay input
//   PlayerProgress.cpp  progress data, powerups and checkpoints
//   PlayerWorld.cpp     liquids, hazards, death and respawn, the camera,
//                       room hand-off and the region hooks
//
// Main thread only.

#include <cstdint>

#include "engine/collision/ActorEntity.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "game/actors/PlayerState.h"
#include "game/render/GameSprites.h"
#include "game/world/PlayerMovement.h"
#include "game/world/WorldMap.h"
#include "game/world/WorldPlayer.h"

enum DialogAudioCue : int32_t;
class GenericData;
class NBasingComponent;
class NCameraComponent;
class NCollisionBox;
class NCollisionComponent;
class NCollisionInterface;
class NDataComponent;
class NDialogConsumerComponent;
class NPhysicsComponent;
class NPlayerControllerComponent;
class NRenderableComponent;
class NSpatialComponent;
struct NCollisionResult;

class Player : public NActorEntity, public WorldPlayer, private PlayerState {
    DECLARE_RTTI(Player, NActorEntity)
    friend struct PlayerInternal;

public:
    static constexpr uint32_t kGUID = 0x80000001u;
    static constexpr int kTickPriority = 100;
    // The main box's collision mask and half extents per mode.
    static constexpr uint64_t kCollisionMask = 0xFF3FF7FFull;

    // The player as the engine's entity (the world's view of it).
    NActorEntity* GetActor() override { return this; }

    // Movement constants (units, seconds).
    static constexpr float kLandWalkSpeed = PlayerMovement::kLandWalkSpeed;
    static constexpr float kWaterWalkSpeed = PlayerMovement::kWaterWalkSpeed;
    static constexpr float kLandingTime = 0.2f;
    static constexpr float kDropThroughTime = 0.1f;
    static constexpr float kOverworldStepLength = PlayerMovement::kOverworldStepLength;
    static constexpr float kOverworldProbeLength = PlayerMovement::kOverworldProbeLength;
    static constexpr float kOverworldLockout = 0.2f;
    static constexpr float kDemoIdlePlaying = 45.0f;
    static constexpr float kDemoIdlePaused = 15.0f;

    // Builds every component in order, places the Player at the quick-save
    // checkpoint and applies the current movement mode. Cannot fail.
    Player();
    // Destroys the renderables and the collision primitives first, then the
    // components.
    ~Player() override;

    // ==== Tick passes (Player.cpp) ===========================================
    // The input tick: only in the fixed step.
    void PreTick(uint8_t mask, float timeStep) override;
    // Fixed step: movement and bookkeeping; per frame: interpolation,
    // camera, dialogue box and prompts.
    void Tick(uint8_t mask, float timeStep) override;
    // "wvpMat", "uvMat" and the anaglyph values; others go to the parent.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // ==== Movement (Player.cpp) ==============================================
    // Scale, up vector, jump table, box and sheet of the current mode.
    void ApplyMovementMode();
    // The land or water row of the jump table (platform mode only), with the
    // fall speed carried 65 % of the way to the same share of the new cap.
    void ApplyLandWaterPhysics();
    // Overworld stepping; always leaves move zero.
    void UpdateOverworldStep(uint8_t mask, NVec3& move, float dt);
    // The sprite cell (u, v) the frame rules give for the current state.
    NVec2 GetAnimationFrame();
    void OpenStatusScreen();
    void OpenFullMapStatusScreen();
    // Asks for a jump at the next chance, taken up by the input tick.
    void QueueRejump() { rejumpQueued = true; }

    // What the rest of the game reads of its state.
    PlayerSprite* GetSprite() const { return sprite; }
    bool IsAlive() const { return alive; }
    // In play from now on: Kill acts again (a placement entering play).
    void EnterPlay() override { alive = true; }
    // Seconds left of the dying; 0 while not dying.
    float GetDeathTimer() const { return deathTimer; }
    // Engine clock at the last write of the save file; -1 before the first.
    float GetLastSaveTime() const { return lastSaveTime; }

    bool IsInTransition() const override;
    bool IsIntroSplashRunning() const;
    bool IsInputBlocked() const;

    // The collision type of a room collision line (CollisionLineDef), or -1
    // for any other primitive; tests may answer it for their own lines.
    static int32_t (*collisionLineTypeQuery)(const NCollisionInterface* primitive);

    // ==== Callbacks ==========================================================
    static void OnSweepHit(NEntity* owner, const NCollisionResult& hit);
    static void OnJump(NEntity* owner, int32_t jumpIndex);
    static void OnLand(NEntity* owner, const NCollisionResult& contact, bool hard);
    static void OnUnground(NEntity* owner);
    static void OnWallHug(NEntity* owner, const NCollisionResult& contact);
    static bool CanWallHugOn(NEntity* owner, const NCollisionResult& contact);
    static void OnHealthDepleted(NEntity* owner, NHandle source);
    static void OnDialogClosed(NEntity* owner);
    static void OnCarriedMoved(NEntity* owner, NEntity* base);

    // ==== Progress data, powerups and checkpoints (PlayerProgress.cpp) ======
    // Every key of the progress lives in the data component: the powerups
    // ("Powerup_%08x" of make << 16 | model), the respawn checkpoint and its
    // "_QuickSave" twin (the resume point), play time, deaths and flags.

    static constexpr uint32_t kDoubleJumpBoots = PlayerMovement::kDoubleJumpBoots;
    static constexpr uint32_t kClimbingGloves = PlayerMovement::kClimbingGloves;
    static constexpr uint32_t kTier1Powerup = 0x70001u;
    static constexpr uint32_t kTier2Powerup = 0x80002u;

    NDataComponent* GetDataComponent();

    // Checkpoint sets: quick picks the "_QuickSave" resume point. Setters
    // create their key; getters answer the default (128, 112; room (0, 0);
    // the null name) for a missing key or one whose value is not finite.
    void SetCheckpointPosition(bool quick, const NVec2& position);
    NVec2 GetCheckpointPosition(bool quick);
    void SetCheckpointRoom(int32_t roomX, int32_t roomY, bool quick);
    // (x, y) as the two components.
    void GetCheckpointRoom(bool quick, int32_t& roomX, int32_t& roomY);
    void SetCheckpointMap(const NHashedString& map, bool quick);
    NHashedString GetCheckpointMap(bool quick);
    void SetCheckpointCampaign(const NHashedString& campaign, bool quick);
    NHashedString GetCheckpointCampaign(bool quick);
    // The whole set at a place of the current room of the game's campaign
    // and map.
    void SetCheckpointInCurrentRoom(bool quick, const NVec2& position);
    // Whether the respawn checkpoint was set on a speedrun course (a race
    // sets one at the start).
    void SetCheckpointOnCourse(bool onCourse);
    bool GetCheckpointOnCourse();
    // Off the course, a respawn checkpoint the course set is the course's
    // alone: the resume point (where the player last came in) takes its
    // place.
    void LeaveCourseCheckpoint();

    // The player with quick: the resume point from the safe spot, when it is
    // newer than the last save, then the save; else nothing. The player
    // without quick: the resume point at its own place, then the save. Any
    // other entity: its place and the current room as the respawn point,
    // then the player's own save. A handle naming nothing saves nothing.
    // The save writes the player, the group manager and every listed entity
    // into the store, and the store to "Saves/autosave.ysd"; only a save
    // that reached the file moves the last save time.
    void SaveCheckpoint(NHandle checkpointEntity, bool quick) override;
    // Unless forced, only in a safe region while grounded or on the
    // overworld.
    void RecordSafeSpot(bool force);

    // Every key to its default: 14 powerups off, both checkpoint sets, play
    // time, deaths, the entered code and the two tiers.
    void ResetProgressData();
    // The progress reset and the player's own state for a new game.
    void ResetForNewGame();
    // After the saved state was read: the data hooks, powerups, the entered
    // code and the tier flags.
    void RefreshProgressState();

    // The "Powerup_%08x" datum; on a speedrun course the course's equipment
    // answers instead, unless ignoreCourse: then what the player owns.
    bool HasPowerup(uint32_t powerupId, bool ignoreCourse) override;
    // Sets the datum, re-applies the powerups and gives back one jump.
    void GrantPowerup(uint32_t powerupId, bool on);
    // The 14 powerups granted together, in their fixed order.
    void GrantAllPowerups(bool on);
    // Adds to the collectable counts the data already holds.
    void GrantAllCollectables();
    // Jumps 1, or 2 with the double-jump boots (jumps left grow with it);
    // wall hugging with the climbing gloves.
    void ApplyPowerupsToPhysics() override;

    void SetDeathsCount(int32_t deaths);
    int32_t GetDeathsCount();
    // The longest play time kept, 999:59:59: a saved time past it (or not a
    // number, or below 0) is held in range when the save is read.
    static constexpr float kMaxPlayTime = 3599999.0f;
    void SetPlayTime(float seconds);
    float GetPlayTime();
    void SetEnteredCode(bool entered);
    bool GetEnteredCode();
    // The title screen's secret code entered: in the data now and kept
    // through the reset of a new game.
    void RecordEnteredCode()
    {
        enteredCode = true;
        SetEnteredCode(true);
    }

    // The data component's hooks: the speedrun course answers first; the
    // get-hook also answers the minimap keys "smcubes_loc_coll",
    // "smcubes_loc_total" and "loc_title".
    static bool DataHasHook(NHandle owner, NHashedString name);
    static bool DataGetHook(NHandle owner, NHashedString name, GenericData& out);
    static bool DataSetHook(NHandle owner, NHashedString name, const GenericData& value);
    static bool DataAddHook(NHandle owner, NHashedString name, const GenericData& value);
    static bool DataSubtractHook(NHandle owner, NHashedString name, const GenericData& value);
    // A collection title centred in 24 characters: (24 - length) / 2 spaces
    // in front, none for a long title.
    static NString CentreCollectionTitle(const NString& title);

    // ==== End of the progress data ==========================================

    // ==== Liquids, hazards, death and respawn (PlayerWorld.cpp) ==============
    static constexpr float kDeathTime = 0.6f;
    static constexpr uint32_t kSwimmingSuit = PlayerMovement::kSwimmingSuit;
    static constexpr uint32_t kToxicSuit = PlayerMovement::kToxicSuit;

    // Only in play and not already dying: the death timer, one more death,
    // the death sound; the liquid flags cleared.
    void Kill();
    // When the death timer ran out: back at the respawn checkpoint, its room
    // activated only when it is not the current one, then saved.
    void Respawn();
    // In liquid from the tile under the player, then the effects (no splash).
    void RefreshLiquidState() override;
    // The in-water flag from the liquid and region flags (the jump table
    // follows it, with a splash when allowed); kills a player in liquid
    // without the swimming suit, or in toxic liquid without the toxic suit.
    void RefreshLiquidEffects(bool splashAllowed, bool dive);
    // The sound and the "Splash.ydd" effect of diving in or climbing out.
    void Splash(bool dive);
    // Under water: a bubble every 0.5 to 2.5 s where the tile above holds
    // liquid (or, in an underwater region, nothing or a one-way platform).
    void UpdateBubbles(float dt);
    // Lifts the player by lift and sweeps it down by drop: on a hit it
    // stands there (platform mode only).
    void SnapToGround(float lift, float drop) override;
    // The camera straight to its target, without catching up.
    void SnapCamera() override;
    // After the player was put somewhere: the touch-only things its box
    // overlaps there are touched, as walking in would have (a pickup under a
    // respawn); arrived by a link, a teleport pad is not (it would send the
    // player straight back).
    void TouchWhatItStandsIn(bool arrivedByLink) override;

    // ==== Camera and room hand-off (PlayerWorld.cpp) =========================
    // The camera follows within a dead zone of 12 x 28 (12 x 12 on the
    // overworld) and never shows outside the region. With catch-up the dead
    // zone widens to the player's distance, so the camera waits for the
    // player to come back; outCatchUp (when given) tells whether it still
    // waits.
    NVec3 GetCameraTarget(bool catchUp, bool* outCatchUp) override;
    // Platform mode, after each step and after being carried: leaving the
    // region through one of its bounds hands the player to the next room.
    void CheckRoomEdges();
    // target: the neighbouring room at (offsetX, offsetY) from the current
    // one; position and velocity in the new room's frame. A door link starts
    // the "Door Transition", any other link the "Room Transition".
    void HandOffToRoom(RoomCoords target, int32_t offsetX, int32_t offsetY, const NVec3& position,
                       const NVec3& velocity, const RoomEdgeLink& link, bool save);
    // Close to a region's side bound after a placement: a forced walk inward.
    void StartEdgeAutoWalk() override;
    // Whether the hand-off to the room at (offsetX, offsetY) from the current
    // one through the link is refused: the map has no such room (the fall
    // would never end, and its save could not be resumed), or it is the way
    // back out of the map just arrived in while the direction that brought
    // the player here is still held.
    bool IsRoomEdgeClosed(RoomCoords target, int32_t offsetX, int32_t offsetY, const RoomEdgeLink& link);
    // A closed edge holds like a wall on the axes the player crossed in the
    // last step; a fall into a room the map lacks is a fall into a pit.
    void HoldAtClosedEdge(bool acrossX, bool acrossY, bool intoPit);
    // After an arrival through a link into another map or at a named spot:
    // the side of the room edge the player left by (-1, 0 or 1 per axis).
    void SetArrivalDirection(int32_t offsetX, int32_t offsetY);
    // (128, 112) minus the point, both moved by the whole rooms that bring
    // the reference position (the one before the last hand-off, or the
    // current one) into 0 .. 256 by 0 .. 224; (0, 0) when not enabled.
    NVec2 GetRoomWrapOffset(const NVec2& point, bool useHandOffPosition, bool enabled) override;
    // value moved by whole spans into [0, span]: up while below 0, down
    // while above span (256 stays 256, 512 gives 256, -256 gives 0); a
    // value that is not finite gives 0.
    static float WrapIntoSpan(float value, float span);

    // ==== Region hooks (PlayerWorld.cpp) =====================================
    static constexpr float kMusicDelay = 0.35f;

    // What room travel publishes, read as it is published: a region's
    // values through the region hooks below, in their order (music, sprite
    // sheet, safety, water, speedrun course, minimap); a map's mode through
    // the overworld switch.
    void ReadRegion(const RoomTravel& travel) override;
    void ReadMapMode(const RoomTravel& travel) override;
    // Another tune stops the playing one and starts 0.35 s later; the same
    // tune goes on playing.
    void SetBGMusicTune(const NString& tuneName);
    // An image as the alternate sheet; the empty name the mode's own sheet.
    void SetSpriteSheet(const NString& sheetName);
    void SetSafeRegion(bool safe);
    void SetUnderwaterRegion(bool underwater, bool toxic);
    void SetSpeedrunRegion(bool onCourse, bool timerActive, const NHashedString& courseName);
    // The map's minimap from "Minimaps.ydd" (the last matching entry), or
    // none; the build flag is not used.
    void LoadMinimapForMap(bool build, const NString& minimapName);
    // Sets the mode and, when it changed, applies it.
    void SetOverworldMode(bool on);
    // Seconds left in which one-way platforms let the player drop through;
    // a drop request sets 0.1 and the input tick counts it down.
    float GetDropThroughTimer() const override { return dropThroughTimer; }
    // Starts the region's tune once, when the delay runs out.
    void UpdateMusicDelay(float dt);

public:
    // The movement and region state of a new game (ResetForNewGame).
    void ResetMovementState();

private:
    // The parts of the input tick and the two tick passes.
    void HandleDialogueInput(NDialogConsumerComponent& consumer);
    void HandleGameplayInput(float dt);
    // The gameplay input's steps, in their order: the frob, door, status
    // and map keys (true when the jump is blocked this step: a door entered
    // or an automatic walk before its last quarter); the walking input (x, y
    // in -1..1, with the automatic walk and the wall hold); the walk cycle
    // and facing; crouch, jump and drop-through (true for a jump this step);
    // the move and jump handed to the physics.
    bool HandleInteractionInput(bool mapHasMinimap);
    NVec2 ReadMovementInput(float dt);
    void UpdateWalkAnimation(const NVec2& input, float dt);
    bool HandleJumpInput(bool altDownJump, bool jumpBlocked, float dt);
    void ApplyMovementInput(const NVec2& input, bool jumpPressed, float dt);
    void ResetIdle();
    void FixedStep(float dt);
    void FrameStep(float dt);
    // The region edge test at the end of an overworld step.
    void CheckOverworldEdges();
    // Past the region's bounds at position on the overworld: the room offset
    // and the edge's link; false inside the region.
    bool FindOverworldExit(const NVec3& position, int32_t& offsetX, int32_t& offsetY, RoomEdgeLink& link);
    // Whether an overworld step to that cell centre would meet a closed edge.
    bool IsOverworldStepClosed(const NVec2& to);
    // The door component's entering and prompt; the coffee boost.
    bool EnterDoor();
    void DrawEnterPrompt();
    void ApplyCoffeeBoost(NVec3& move);

};

// The player, or null: the world's one way of finding it (FindWorldPlayer).
Player* FindPlayer();

// Creates a game entity from the definition, builds its components and runs
// its post-build with the context handle; null when the entity factory
// refuses it. The Player's effects (landing puff, splash, bubble) are then
// listed with the game and placed at (x, y).
NEntity* SpawnPlayerEffect(const char* definitionName, float x, float y);

// The priorities of the Player's songs, all in one table: where two songs
// claim the same channel the higher one owns it, so the room's music stays
// under every effect.
enum PlayerSoundPriority : int {
    PLAYER_SOUND_MUSIC = 1,
    PLAYER_SOUND_LANDING = 80,
    PLAYER_SOUND_SPLASH = 80,
    PLAYER_SOUND_WALL_HUG = 90,
    PLAYER_SOUND_JUMP = 100,
    PLAYER_SOUND_AIR_JUMP = 105,
    PLAYER_SOUND_DEATH = 110,
    PLAYER_SOUND_FOOTSTEPS = 120,
};

// A sound effect of the Player: the song loaded anew at the priority and
// played on the game's ZuvuvEvedo stream; a song no source holds plays
// nothing.
void PlayPlayerSound(const char* fileName, PlayerSoundPriority priority);
// A ghost sample of the Player (forced or not) when it has a speedrun
// component.
void RecordPlayerGhostSample(Player& player, bool force);
// The game object's dialogue sound for the cue; nothing without one.
void PlayDialogCue(DialogAudioCue cue);
// Whether the consumer exists and shows a text.
bool DialogOpen(NDialogConsumerComponent* consumer);
