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

class NDataComponent;

class Player : public NEntity {
    DECLARE_RTTI(Player, NEntity)
public:
    static constexpr uint32_t kGUID = 0x80000001u;

    // With its GUID, a spatial, a physics and an empty data component, and a
    // script component (campaigns run their start script on it).
    Player();
    ~Player() override;

    NDataComponent* GetDataComponent();
    // Re-applies the progress data after it was read; nothing depends on it yet.
    void RefreshProgressState();
    // Forgets the progress held in memory, so that a save read next starts
    // from nothing.
    void ResetForNewGame();
    // Records the checkpoint entity's place and room as the respawn point
    // ("CheckpointPositionX" ...) unless it is the player, and the player's
    // own as the resume point (the "_QuickSave" keys); then saves the player,
    // the group manager and every spawned entity into the save store and
    // writes the save file.
    void SaveCheckpoint(NHandle checkpointEntity, bool quick);

    // The respawn checkpoint's place (the "_QuickSave" resume point when
    // quick); a missing coordinate reads 128 or 112, the room's middle.
    void SetCheckpointPosition(bool quick, const NVec2& position);
    NVec2 GetCheckpointPosition(bool quick);

    // Sets or clears the datum, then re-applies the powerups to the physics.
    void GrantPowerup(uint32_t powerupId, bool on);
    // The "Powerup_%08x" datum; on a speedrun course the course equipment
    // decides instead, unless ignoreCourse.
    bool HasPowerup(uint32_t powerupId, bool ignoreCourse);
    // Every powerup that is granted together, in their fixed order.
    void GrantAllPowerups(bool on);
    // Adds to the collectable counts the data already holds.
    void GrantAllCollectables();
    // Allowed jumps 1, or 2 with the double-jump boots (the jumps left grow
    // with it); wall climbing with the climbing gloves.
    void ApplyPowerupsToPhysics();
    // Asks for a jump at the next chance; taken up by the player's movement.
    void QueueRejump() { rejumpQueued = true; }

    // Acts only while alive; for now it counts the deaths asked for.
    void Kill();

    // ==== Until the player's actors and the room world =======================
    // Each does the least its callers rely on and appends its call to
    // standInCalls ("SnapToGround 4 12"), so that callers can be followed.

    // Keeps the mode; the up vector and sprite sheet come with movement.
    void SetOverworldMode(bool on);
    // Forgets the progress data.
    void ResetProgressData();
    // Puts the player on the ground below it; without a collision world
    // there is none, and only the drawn history is snapped.
    void SnapToGround(float lift, float drop);
    // The walk-in from a region's edge, the camera and the water need the
    // room world's activation; until it exists they have nothing to do.
    void StartEdgeAutoWalk();
    void SnapCamera();
    void RefreshLiquidState();
    // The camera's rest in the room: without a dead zone and a region to
    // clamp to, the room's middle at the 2-D cameras' depth.
    NVec3 GetCameraTarget(bool widen, bool* outMoved);
    // (128, 112) minus the point shifted by the whole rooms that bring the
    // player's position (the one stored before the room change, or the
    // current one) into the room; (0, 0) when not enabled.
    NVec2 GetRoomWrapOffset(const NVec2& point, bool useStoredPosition, bool enabled);

    // Room activation's hooks: the region's music, sprite sheet, safety,
    // water, speedrun course and minimap. They only record their calls
    // ("SetUnderwaterRegion 1 0") until the player's actors exist.
    void SetBGMusicTune(const NString& tuneName);
    void SetSpriteSheet(const NString& sheetName);
    void SetSafeRegion(bool safe);
    void SetUnderwaterRegion(bool underwater, bool toxic);
    void SetSpeedrunRegion(bool onCourse, bool timerActive, const NHashedString& courseName);
    void LoadMinimapForMap(bool build, const NString& minimapName);
    // Seconds left in which one-way platforms let the player drop through;
    // a drop request sets 0.1 and the input tick counts it down.
    float GetDropThroughTimer() const { return dropThroughTimer; }
    float dropThroughTimer = 0.0f;

    static constexpr uint32_t kDoubleJumpBoots = 0x20002u;
    static constexpr uint32_t kClimbingGloves = 0x30001u;

    bool overworldMode = false;
    // Set once a campaign is entered; Kill acts only while it is set.
    bool alive = false;
    // The Kill calls that acted.
    int32_t killCount = 0;
    NUtilVector<NString> standInCalls;
    // Where the player stood before the last room change (the room-edge
    // hand-off stores it).
    NVec3 storedPosition;
    bool rejumpQueued = false;
};
