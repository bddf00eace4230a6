#pragma once
// Player: the one player entity, owned by the game object. For now it holds
// what the game object asks of it: its GUID, the key of its saved state; its
// place (a spatial component) and its jumping (a physics component); its
// progress data, in which each powerup held is a boolean datum
// "Powerup_%08x" of its id (make << 16 | model); the powerup question with
// the speedrun course's equipment; the checkpoint save, which records where
// the checkpoint is and writes the save file; and the alive flag. Movement,
// drawing, death and the camera come with the player's actors: until then the
// operations of those (Kill, SnapToGround, SnapCamera ...) do the least their
// callers rely on.

#include <cstdint>

#include "engine/entities/Entity.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class GenericData;
class NDataComponent;

class Player : public NEntity {
    DECLARE_RTTI(Player, NEntity)
public:
    static constexpr uint32_t kGUID = 0x80000001u;

    // With its GUID, a spatial, a physics and an empty data component, and a
    // script component (campaigns run their start script on it).
    Player();
    ~Player() override;

    // Asks for a jump at the next chance; taken up by the player's movement.
    void QueueRejump() { rejumpQueued = true; }

    // ==== Progress data, powerups and checkpoints (PlayerProgress.cpp) ======
    // Every key of the progress lives in the data component: the powerups
    // ("Powerup_%08x" of make << 16 | model), the respawn checkpoint and its
    // "_QuickSave" twin (the resume point), play time, deaths and flags.

    static constexpr uint32_t kDoubleJumpBoots = 0x20002u;
    static constexpr uint32_t kClimbingGloves = 0x30001u;
    static constexpr uint32_t kTier1Powerup = 0x70001u;
    static constexpr uint32_t kTier2Powerup = 0x80002u;

    // The last place the player stood safely, with the engine clock then.
    struct SafeSpot {
        NVec2 position;
        NHashedString campaign;
        NHashedString map;
        int32_t roomX = 0;
        int32_t roomY = 0;
        float time = -1000.0f;
    };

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

    // The player with quick: the resume point from the safe spot, when it is
    // newer than the last save, then the save; else nothing. The player
    // without quick: the resume point at its own place, then the save. Any
    // other entity: its place and the current room as the respawn point,
    // then the player's own save. A handle naming nothing saves nothing.
    // The save writes the player, the group manager and every listed entity
    // into the store, and the store to "Saves/autosave.ysd"; only a save
    // that reached the file moves the last save time.
    void SaveCheckpoint(NHandle checkpointEntity, bool quick);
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

    // The "Powerup_%08x" datum; on a speedrun course the course may answer
    // instead, unless ignoreCourse.
    bool HasPowerup(uint32_t powerupId, bool ignoreCourse);
    // Sets the datum, re-applies the powerups and gives back one jump.
    void GrantPowerup(uint32_t powerupId, bool on);
    // The 14 powerups granted together, in their fixed order.
    void GrantAllPowerups(bool on);
    // Adds to the collectable counts the data already holds.
    void GrantAllCollectables();
    // Jumps 1, or 2 with the double-jump boots (jumps left grow with it);
    // wall hugging with the climbing gloves.
    void ApplyPowerupsToPhysics();

    void SetDeathsCount(int32_t deaths);
    int32_t GetDeathsCount();
    void SetPlayTime(float seconds);
    float GetPlayTime();
    void SetEnteredCode(bool entered);
    bool GetEnteredCode();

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

    SafeSpot safeSpot;
    // Engine clock at the last write of the save file; -1 before the first.
    float lastSaveTime = -1.0f;
    // Set by the title screen when its secret input code is entered.
    bool enteredCode = false;
    // The room the player is in counts as safe to resume from.
    bool safeRegion = false;
    // ==== End of the progress data ==========================================

    // Acts only while alive; for now it counts the deaths asked for.
    void Kill();

    // ==== Until the player's actors and the room world =======================
    // Each does the least its callers rely on and appends its call to
    // standInCalls ("SnapToGround 4 12"), so that callers can be followed.

    // Keeps the mode; the up vector and sprite sheet come with movement.
    void SetOverworldMode(bool on);
    // Puts the player on the ground below it; without a collision world
    // there is none, and only the drawn history is snapped.
    void SnapToGround(float lift, float drop);
    // The walk-in from a region's edge, the camera and the water need the
    // room world's activation; until it exists they have nothing to do.
    void StartEdgeAutoWalk();
    void SnapCamera();
    void RefreshLiquidState();

    bool overworldMode = false;
    // Set once a campaign is entered; Kill acts only while it is set.
    bool alive = false;
    // The Kill calls that acted.
    int32_t killCount = 0;
    NUtilVector<NString> standInCalls;
    bool rejumpQueued = false;
};
