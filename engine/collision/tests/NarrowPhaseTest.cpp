// Narrow-phase piece tests: one table of paths against single pieces. In the
// rows marked exact, times and normals must match within 2 ulps, and each
// position component within 2 ulps of the largest coordinate it is computed
// from: a contact near 0 reached from x = 4 carries the rounding of 4 (its
// own ulps would be far finer than any float path can give). Other rows are
// checked to 1e-5.

#include "engine/collision/NarrowPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/collision/tests/CollisionTestSupport.h"

namespace {

using qvtest::ExpectVec3Near;
using qvtest::ExpectWithinUlps;

using qvtest::kSkin;

// The wall along x = 0 facing +x, from y = -5 to 5.
const NExpandedCollision kWall = NExpandedCollision::Segment(NVec3(0, -5, 0), NVec3(0, 5, 0));
const NExpandedCollision kUnitSphere = NExpandedCollision::Sphere(NVec3(0, 0, 0), 1.0f);
// Axis along z from -1 to 1, radius 1.
const NExpandedCollision kUnitCylinder = NExpandedCollision::Cylinder(NVec3(0, 0, -1), NVec3(0, 0, 1), 1.0f);
// Faces +z.
const NExpandedCollision kTriangle = NExpandedCollision::Triangle(NVec3(0, 0, 0), NVec3(1, 0, 0), NVec3(0, 1, 0));

// Within 2 ulps of the largest magnitude among the value and the path's
// coordinates on that axis.
void ExpectWithinPathUlps(float actual, float expected, float start, float end, const char* what)
{
    const float scale = std::fmax(std::fabs(expected), std::fmax(std::fabs(start), std::fabs(end)));
    const float ulp = std::nextafter(scale, INFINITY) - scale;
    EXPECT_LE(std::fabs(actual - expected), 2.0f * ulp) << what << ": " << actual << " against " << expected;
}

NExpandedCollision OfType(uint32_t type, const NExpandedCollision& shape)
{
    NExpandedCollision piece = shape;
    piece.type = type;
    return piece;
}

struct PieceCase {
    const char* name;
    NExpandedCollision piece;
    NVec3 start;
    NVec3 end;
    bool hits;
    bool exact = false;  // compare within 2 ulps (else to 1e-5)
    float time = 0.0f;
    NVec3 position = NVec3();
    NVec3 normal = NVec3();
};

const PieceCase kCases[] = {
    {"sphere head-on", kUnitSphere, NVec3(-3, 0, 0), NVec3(3, 0, 0), true, true, 0.33083335f,
     NVec3(-1.015f, 0, 0), NVec3(-1, 0, 0)},
    {"slanted into a wall", kWall, NVec3(4, 0, 0), NVec3(-4, 2, 0), true, true, 0.498125f,
     NVec3(0.015f, 0.99625f, 0), NVec3(1, 0, 0)},
    {"wall from behind", kWall, NVec3(-4, 0, 0), NVec3(4, 0, 0), false},
    {"start inside a sphere", kUnitSphere, NVec3(0.5f, 0, 0), NVec3(3, 0, 0), false},
    {"start inside a sphere moving in", kUnitSphere, NVec3(0.5f, 0, 0), NVec3(-3, 0, 0), false},
    {"sphere behind the start", kUnitSphere, NVec3(3, 0, 0), NVec3(6, 0, 0), false},
    {"start inside a cylinder", kUnitCylinder, NVec3(0.2f, 0, 0), NVec3(5, 0, 0), false},
    {"parallel to a wall", kWall, NVec3(1, -1, 0), NVec3(1, 1, 0), false},
    {"parallel to a triangle", kTriangle, NVec3(-1, 0.2f, 1), NVec3(2, 0.2f, 1), false},
    {"zero-length path at a sphere", kUnitSphere, NVec3(-3, 0, 0), NVec3(-3, 0, 0), false},
    {"zero-length path at a wall", kWall, NVec3(0.01f, 0, 0), NVec3(0.01f, 0, 0), false},
    {"ends more than the skin before a wall", kWall, NVec3(1, 0, 0), NVec3(0.02f, 0, 0), false},
    // 0.985 / 0.99, to float precision.
    {"ends within the skin of a wall", kWall, NVec3(1, 0, 0), NVec3(0.01f, 0, 0), true, true, 0.99494949f,
     NVec3(0.015f, 0, 0), NVec3(1, 0, 0)},
    {"starts within the skin of a wall", kWall, NVec3(0.01f, 0, 0), NVec3(-1, 0, 0), true, false, 0.0f,
     NVec3(0.01f, 0, 0), NVec3(1, 0, 0)},
    {"cylinder side", kUnitCylinder, NVec3(-3, 0, 0), NVec3(3, 0, 0), true, false, 0.33083335f,
     NVec3(-1.015f, 0, 0), NVec3(-1, 0, 0)},
    {"cylinder past its end", kUnitCylinder, NVec3(-3, 0, 1.5f), NVec3(3, 0, 1.5f), false},
    {"cylinder before its start", kUnitCylinder, NVec3(-3, 0, -1.5f), NVec3(3, 0, -1.5f), false},
    {"triangle from above", kTriangle, NVec3(0.2f, 0.2f, 1), NVec3(0.2f, 0.2f, -1), true, false, 0.4925f,
     NVec3(0.2f, 0.2f, 0.015f), NVec3(0, 0, 1)},
    {"triangle from below", kTriangle, NVec3(0.2f, 0.2f, -1), NVec3(0.2f, 0.2f, 1), false},
    {"triangle edge", kTriangle, NVec3(0.5f, 0, 1), NVec3(0.5f, 0, -1), true, false, 0.4925f,
     NVec3(0.5f, 0, 0.015f), NVec3(0, 0, 1)},
    {"just outside a triangle edge", kTriangle, NVec3(0.5f, -0.001f, 1), NVec3(0.5f, -0.001f, -1), false},
    // The raw contact (0, 5.1) lies past V1, the backed-off point (0.015, 4.95) inside.
    {"segment end grazed", kWall, NVec3(0.05f, 4.6f, 0), NVec3(-0.05f, 5.6f, 0), true, false, 0.35f,
     NVec3(0.015f, 4.95f, 0), NVec3(1, 0, 0)},
    {"segment end missed", kWall, NVec3(1, 6, 0), NVec3(-1, 6, 0), false},
    {"segment before its start", kWall, NVec3(1, -6, 0), NVec3(-1, -6, 0), false},
    {"type 4", OfType(4, kWall), NVec3(4, 0, 0), NVec3(-4, 0, 0), false},
    {"type 0", OfType(0, kUnitSphere), NVec3(-3, 0, 0), NVec3(3, 0, 0), false},
};

TEST(NarrowPhaseTest, PathsAgainstSinglePieces)
{
    for (const PieceCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        NCollisionResult result;
        const bool hit = TimeOfImpact(c.piece, result, c.start, c.end, kSkin);
        ASSERT_EQ(hit, c.hits);
        if (!hit)
            continue;
        if (c.exact)
        {
            ExpectWithinUlps(result.time, c.time, "time");
            ExpectWithinPathUlps(result.position.x, c.position.x, c.start.x, c.end.x, "position x");
            ExpectWithinPathUlps(result.position.y, c.position.y, c.start.y, c.end.y, "position y");
            ExpectWithinPathUlps(result.position.z, c.position.z, c.start.z, c.end.z, "position z");
            ExpectWithinUlps(result.normal.x, c.normal.x, "normal x");
            ExpectWithinUlps(result.normal.y, c.normal.y, "normal y");
            ExpectWithinUlps(result.normal.z, c.normal.z, "normal z");
        }
        else
        {
            EXPECT_NEAR(result.time, c.time, 1e-5f);
            ExpectVec3Near(result.position, c.position, 1e-5f, "position");
            ExpectVec3Near(result.normal, c.normal, 1e-5f, "normal");
        }
        // The tests fill in neither the primitive nor the surface normal.
        EXPECT_EQ(result.other, nullptr);
        ExpectVec3Near(result.surfaceNormal, NVec3(), 0.0f, "surface normal");
    }
}

TEST(NarrowPhaseTest, BackOffNeverGoesBelowZeroAndKeepsTimesWithoutApproach)
{
    // Moving along the plane: the time stands.
    float time = 0.5f;
    EXPECT_TRUE(BackOffBySkin(NVec3(0, 0, 0), NVec3(0, 1, 0), NVec3(0, 0.5f, 0), NVec3(1, 0, 0), time, kSkin));
    EXPECT_EQ(time, 0.5f);
    // A zero normal: the time stands, and past 1 it misses.
    time = 1.5f;
    EXPECT_FALSE(BackOffBySkin(NVec3(0, 0, 0), NVec3(1, 0, 0), NVec3(1.5f, 0, 0), NVec3(), time, kSkin));
    EXPECT_EQ(time, 1.5f);
    // Already inside the skin: 0.
    time = 0.01f;
    EXPECT_TRUE(BackOffBySkin(NVec3(0.01f, 0, 0), NVec3(-1, 0, 0), NVec3(0, 0, 0), NVec3(1, 0, 0), time, kSkin));
    EXPECT_EQ(time, 0.0f);
}

}  // namespace
