#pragma once
// Two small components of room entities.
//
// HiddenComponent ("Hidden"): the entity shows only while the Player holds
// the mask powerup 0x40001; with "Fully" "true" it is deleted at build time
// without it. Visibility is decided when the entity is built (its render or
// sprite node must come first) and not again: picking up the mask shows
// hidden things the next time their room is built.
//
// BulletComponent ("Bullet"): an emitter. Each "Stream" child fires a bullet
// built from "Bullet.ydd" every Rate seconds, the first after Phase seconds,
// from the emitter's place at Speed units per second in the direction Angle
// (degrees: 0 along +x, 90 up the screen), with Gravity as its acceleration
// along +y and its "Bounces" datum set. The emitter steps once per fixed game
// step. A stream whose Rate is not a positive number never fires, and one step
// fires at most kMaxShotsPerStep shots of a stream, so a tiny Rate cannot
// hold the step up.
//
// Neither saves anything. Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilVector.h"
#include "game/actors/PlayerMovement.h"

class HiddenComponent : public NSerialComponent {
    DECLARE_RTTI(HiddenComponent, NSerialComponent)
public:
    static constexpr uint32_t kMaskPowerup = PlayerMovement::kMask;

    HiddenComponent();
    ~HiddenComponent() override;

    // The base's events, "Fully", then the visibility.
    void ReadDef(const NDefFileNode& node) override;
    // Deletes a fully hidden entity (through its delete component) while the
    // mask is not held.
    void OnPostBuild() override;
    // "Hidden"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The Player exists and holds the mask (the course's equipment on a course).
    static bool PlayerHasMask();
    // Every renderable of the owner shown with the mask, hidden without.
    void RefreshVisibility();

    bool fully = false;
};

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
    void Tick(uint8_t mask, float timeStep) override {}

    // One bullet of the stream from position; false when none could be built.
    bool Fire(const BulletStream& stream, const NVec3& position);

    NUtilVector<BulletStream> streams;
};
