#pragma once
// Doors and the door transition.
//
// DoorComponent plays both sides. On the entrant (the Player) it looks for a
// door at its owner's place with its probe primitive, remembers the door it
// faces, draws the "Enter" prompt over it and enters it on request. On a door
// entity ("Door" node) it marks the door and carries its "OnFrobbed" event,
// which a door definition fills with "teleport Other" beside a "Teleport"
// node: the command's self is then the door component, whose entity holds the
// target, and Other is the entrant. Nothing is saved.
//
// DoorTransition hides a change of room or map behind a 0.6-second wipe: the
// wipe comes in (offset -2 to 0 by 0.25 s), covers the picture (the room is
// swapped at the first step at or after 0.3 s) and goes out (0 to 2 from 0.35
// s). A transition stopped early still swaps in Deinit, then the held-back
// entities spawn and the Player shows again. The swap is room travel's
// (RoomTravel::SwapRoom), with only the named instances spawned behind the
// wipe.
//
// Main thread only.

#include <cstdint>

#include "engine/entities/CachedControlString.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/shell/Subroutine.h"

class NEntity;

// Vetoes of either side, asked with the owner and the other party; an unset
// one passes.
typedef bool (*DoorCheckCallback)(NEntity* owner, NHandle otherParty);
typedef void (*DoorEnteredCallback)(NEntity* owner, NHandle entrant);

class DoorComponent : public NSerialComponent {
    DECLARE_RTTI(DoorComponent, NSerialComponent)
public:
    // Every filter bit but 0x812.
    static constexpr uint32_t kDefaultProbeMask = 0xFFFFF7EDu;

    DoorComponent();
    ~DoorComponent() override;

    // "Door"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    virtual void SetCanEnterCallback(DoorCheckCallback callback) { canEnter = callback; }
    virtual DoorCheckCallback GetCanEnterCallback() const { return canEnter; }
    virtual void SetCanBeEnteredCallback(DoorCheckCallback callback) { canBeEntered = callback; }
    virtual DoorCheckCallback GetCanBeEnteredCallback() const { return canBeEntered; }
    virtual void SetEnteredCallback(DoorEnteredCallback callback) { entered = callback; }
    virtual DoorEnteredCallback GetEnteredCallback() const { return entered; }

    // The facing door becomes what FindFacingDoor finds.
    void UpdateFacingDoor();
    // The entity of the first primitive the probe overlaps at the owner's
    // place, when it is a door and both sides let the owner in; later
    // overlaps are never tried. The owner needs collision, spatial and
    // facing components.
    NHandle FindFacingDoor();
    // Enters the facing door (its OnEntered with the owner); true when the
    // facing door still names an object.
    bool EnterDoor();
    // Queues the "Enter" control's prompt 24 units above the facing door in
    // the 256 x 224 frame, with the in-game font.
    void DrawEnterPrompt();
    bool CanEnter(NHandle door);
    bool CanBeEnteredBy(NHandle entrant);
    // The entered hook, then "OnFrobbed" (self this component, other the
    // entrant's entity).
    void OnEntered(NHandle entrant);

    NHandle GetFacingDoor() const { return facingDoor; }

    // The owner's primitive that looks for doors, and its filter mask.
    NHashedString probeName;
    uint32_t probeMask = kDefaultProbeMask;

private:
    NHandle facingDoor;
    NCachedControlString promptText;
    DoorCheckCallback canEnter = nullptr;
    DoorCheckCallback canBeEntered = nullptr;
    DoorEnteredCallback entered = nullptr;
};

class DoorTransition : public NTimedSubroutine {
public:
    static constexpr float kDuration = 0.6f;      // seconds
    static constexpr float kSwapTime = 0.3f;      // seconds
    static constexpr float kParkedOffset = 100.0f;
    static const NHashedString& ChannelName();    // "Door Transition"

    DoorTransition(const NHashedString& map, int32_t roomX, int32_t roomY, const NHashedString& entity, bool save);

    // Shows the wipe quad, parked.
    void Init() override;
    // Hides and parks the wipe, swaps the room when no step did, spawns the
    // held-back entities and shows the Player again; abandoned, it only
    // hides the wipe and shows the Player.
    void Deinit() override;
    bool Update(float time, float dt) override;

    // The room swap at the first step at or after kSwapTime, and the wipe
    // offset for time t.
    void Step(float time);
    // -2 .. 0 while the wipe comes in, 0 while it covers, 0 .. 2 going out.
    static float WipeOffsetAt(float time);

    // The wipe quad's visible flag and the second component of its
    // material's "Offset". The offset is kept here as well, so that it can
    // be read back without the quad.
    static void ShowWipe(bool visible);
    static void SetWipeOffset(float offset);
    static float GetWipeOffset();
    static bool IsWipeShown();

    // Ends the wipe in flight, if one is, where the Player stands: the room
    // does not swap and nothing spawns. The world's reset (to the title, at
    // exit) saves the room the Player is in, and a wipe left running would
    // swap rooms and save again inside the reset.
    static void Abandon();

    NHashedString map;
    int32_t roomX;
    int32_t roomY;
    NHashedString entity;
    bool save;
    float previousStepTime = -1.0f;
    bool abandoned = false;
};
