#pragma once
// Doors and the door transition.
//
// DoorComponent marks a door entity and carries its "OnFrobbed" event (a
// door definition pairs it with a "Teleport" node and a "teleport Other"
// action). For now it is only that: finding the door the player faces, the
// enter prompt and the entering itself come with the doors.
//
// DoorTransition hides a change of room behind a 0.6-second wipe and swaps
// the room at 0.3 s; a transition stopped early still arrives. The wipe's
// quad comes with the render graph.
//
// SwapRoom puts the player in another room: the room becomes current, the
// player stands at the room's middle or on the named entity (a checkpoint
// there when save is set), and the game is saved with that spot as the
// quick-save point. Loading another map, activating the room and spawning
// its entities come with the map loader.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/shell/Subroutine.h"

class DoorComponent : public NSerialComponent {
    DECLARE_RTTI(DoorComponent, NSerialComponent)
public:
    DoorComponent();
    ~DoorComponent() override;

    // "Door"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
};

// namedOnly: only the entities with a name spawn now (the door transition
// spawns the rest when the wipe is gone).
void SwapRoom(const NHashedString& map, int32_t roomX, int32_t roomY, const NHashedString& entity, bool save,
              bool namedOnly);

class DoorTransition : public NTimedSubroutine {
public:
    static constexpr float kDuration = 0.6f;      // seconds
    static constexpr float kSwapTime = 0.3f;      // seconds
    static const NHashedString& ChannelName();    // "Door Transition"

    DoorTransition(const NHashedString& map, int32_t roomX, int32_t roomY, const NHashedString& entity, bool save);

    void Init() override;
    // Swaps the room when the step that reaches kSwapTime did not.
    void Deinit() override;
    bool Update(float time, float dt) override;

    // The room swap at the first step at or after kSwapTime.
    void Step(float time);

    NHashedString map;
    int32_t roomX;
    int32_t roomY;
    NHashedString entity;
    bool save;
    float previousStepTime = -1.0f;
};
