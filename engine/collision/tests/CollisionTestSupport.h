#pragma once
// What the collision tests share: a controller that places primitives, a
// fixture that starts every test with a new, empty collision world and the
// default up vector, shape makers and float comparisons by units in the last
// place.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/collision/CollisionInterface.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/renderer/Camera.h"

namespace qvtest {

// How far the sweep keeps a mover off what it meets.
constexpr float kSkin = NGameOctree::kSkinWidth;

// A test double for the spatial component, which places primitives in the
// game but belongs to the movement code that is built on top of this module:
// it holds a position, rotation and scale, owns nothing, and counts the
// sweep's calls. Optional slide factors replace the sweep's defaults.
class TestController : public NCollisionInterfaceController {
public:
    explicit TestController(const NVec3& at = NVec3()) : position(at) {}

    NVec3 GetPosition() override { return position; }
    NQuaternion GetRotation() override { return rotation; }
    NVec3 GetScale() override { return scale; }
    NRTTIBase* GetCollisionOwner() override { return nullptr; }
    void OnSweepHit(NCollisionResult&) override { ++sweepHits; }
    void GetFrictionFactors(float& horizontal, float& vertical, bool) override
    {
        ++frictionCalls;
        if (setsFactors)
        {
            horizontal = horizontalFactor;
            vertical = verticalFactor;
        }
    }

    NVec3 position;
    NQuaternion rotation;
    NVec3 scale = NVec3(1.0f, 1.0f, 1.0f);
    bool setsFactors = false;
    float horizontalFactor = 0.0f;
    float verticalFactor = 0.0f;
    int sweepHits = 0;
    int frictionCalls = 0;
};

// Every test starts with a new, empty world and the start-up up vector.
class CollisionWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NGameOctree::DestroyInstance();
        savedUp = GlobalUpVector;
        GlobalUpVector = NVec3(0.0f, 0.0f, 1.0f);
    }

    void TearDown() override
    {
        EXPECT_EQ(NGameOctree::GetInstance()->GetPrimitives().count, 0u) << "a test left primitives in the world";
        GlobalUpVector = savedUp;
        NGameOctree::DestroyInstance();
    }

    static NGameOctree* World() { return NGameOctree::GetInstance(); }

private:
    NVec3 savedUp;
};

inline std::unique_ptr<NCollisionBox> MakeBox(NCollisionInterfaceController* controller, const NVec3& halfExtents)
{
    auto box = std::make_unique<NCollisionBox>();
    box->SetController(controller);
    box->SetExtents(halfExtents);
    return box;
}

inline std::unique_ptr<NCollisionSphere> MakeSphere(NCollisionInterfaceController* controller, float radius)
{
    auto sphere = std::make_unique<NCollisionSphere>();
    sphere->SetController(controller);
    sphere->SetRadius(radius);
    return sphere;
}

inline std::unique_ptr<NCollisionPoint> MakePoint(NCollisionInterfaceController* controller)
{
    auto point = std::make_unique<NCollisionPoint>();
    point->SetController(controller);
    return point;
}

// Distance in representable floats; 0 for equal values (and for +0 / -0).
inline int64_t UlpDistance(float a, float b)
{
    auto key = [](float value) {
        int32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits < 0 ? int64_t(INT32_MIN) - int64_t(bits) : int64_t(bits);
    };
    return std::llabs(key(a) - key(b));
}

inline void ExpectWithinUlps(float actual, float expected, const char* what, int64_t ulps = 2)
{
    EXPECT_LE(UlpDistance(actual, expected), ulps) << what << ": " << actual << " against " << expected;
}

inline void ExpectVec3Near(const NVec3& actual, const NVec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace qvtest
