#pragma once
// Player: the one player entity, owned by the game object. For now it holds
// what the game object asks of it: its GUID, the key of its saved state; its
// place (a spatial component); its progress data, in which each powerup held
// is a boolean datum "Powerup_%08x" of its id (make << 16 | model); the
// powerup question with the speedrun course's equipment and what the powerups
// give the physics; and the checkpoint save, which records where the
// checkpoint is and writes the save file.
// Movement, drawing, death and the camera come with the player's actors.

#include <cstdint>

#include "engine/entities/Entity.h"
#include "engine/foundation/Handle.h"

class NDataComponent;

class Player : public NEntity {
    DECLARE_RTTI(Player, NEntity)
public:
    static constexpr uint32_t kGUID = 0x80000001u;
    static constexpr uint32_t kDoubleJumpBoots = 0x20002u;
    static constexpr uint32_t kClimbingGloves = 0x30001u;

    // With its GUID, a spatial component and an empty data component.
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
    // own as the resume point (the "_QuickSave" keys); then saves the player
    // and every spawned entity into the save store and writes the save file.
    void SaveCheckpoint(NHandle checkpointEntity, bool quick);

    void GrantPowerup(uint32_t powerupId, bool on);
    // The "Powerup_%08x" datum; on a speedrun course the course equipment
    // decides instead, unless ignoreCourse.
    bool HasPowerup(uint32_t powerupId, bool ignoreCourse);
    // With a physics component: one more jump with the double-jump boots,
    // wall climbing with the climbing gloves.
    void ApplyPowerupsToPhysics();
    // Asks for a jump at the next chance; taken up by the player's movement.
    void QueueRejump() { rejumpQueued = true; }

    bool rejumpQueued = false;
};
