#pragma once
// A test spawner: from ten seconds after it is made, every two seconds it
// throws a "Blob.ydd" entity out of a point 15 units above itself, in a
// uniformly random direction at speed 10, bouncing. Each spawner makes three
// and all spawners together seven in a run. The blobs join the game's
// entity list, which owns them.
//
//     Spawn
//
// No keys; nothing is saved.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/TickMgr.h"

class NSpawnComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NSpawnComponent, NSerialComponent)
public:
    static constexpr int32_t kMaxPerSpawner = 3;
    static constexpr int32_t kMaxInRun = 7;
    static constexpr float kFirstDelay = 10.0f;  // seconds
    static constexpr float kInterval = 2.0f;     // seconds

    NSpawnComponent();
    ~NSpawnComponent() override;

    // "Spawn"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Counts down on the fixed step and spawns when the countdown runs out.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t, float) override {}

    int32_t GetSpawnedCount() const { return spawned; }
    // Blobs made by every spawner of the run; it only grows.
    static int32_t GetRunSpawnCount();

private:
    void Spawn();

    float countdown;  // seconds to the next blob
    int32_t spawned;
};
