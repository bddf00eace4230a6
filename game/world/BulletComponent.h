#pragma once
// BulletComponent ("Bullet"): an emitter. Each "Stream" child fires a bullet
// built from "Bullet.ydd" every Rate seconds, the first after Phase seconds,
// from the emitter's place at Speed units per second in the direction Angle
// (degrees: 0 along +x, 90 up the screen), with Gravity as its acceleration
// along +y and its "Bounces" datum set. The emitter steps once per fixed game
// step. A stream whose Rate is not a positive number never fires, and one step
// fires at most kMaxShotsPerStep shots of a stream, so a tiny Rate cannot
// hold the step up.
//
// It saves nothing. Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

struct BulletStream {
    float timer = 0.0f;    // seconds until the next shot
    float rate = 0.0f;     // seconds between shots
    float phase = 0.0f;    // seconds before the first shot
    float speed = 0.0f;    // units per second
    float angle = 0.0f;    // degrees
    float gravity = 0.0f;  // units per second squared along +y
    int32_t bounces = 0;
};

class BulletComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(BulletComponent, NSerialComponent)
public:
    static constexpr uint32_t kMaxShotsPerStep = 64;

    BulletComponent();
    ~BulletComponent() override;

    // The base's events, then one stream per "Stream" child, in order.
    void ReadDef(const NDefFileNode& node) override;
    // "Bullet"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The emitter step, in the fixed game step only.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t, float) override {}

    // One bullet of the stream from position; false when none could be built.
    bool Fire(const BulletStream& stream, const NVec3& position);

    NUtilVector<BulletStream> streams;
};
