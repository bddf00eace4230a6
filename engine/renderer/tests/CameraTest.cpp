// Cameras: the view and projection matrices element by element, projected
// points, the orthographic view height, pixel snapping, the pitch limit,
// moves and turns, and the lazy rebuild, as tables; the resolution-following
// camera and (on a real GL context) the resolution-following quad told of a
// new resolution through the game object's list.

#include "engine/renderer/Camera.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/ResSensQuad.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/QuadFixture.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/ScopedGameObject.h"

namespace {

// Used for every vector and matrix comparison unless a case passes its own tolerance.
constexpr float kTolerance = 1e-4f;

void ExpectVec(const NVec3& actual, const NVec3& expected, const char* what, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

// Compares all 16 elements in storage order, naming the case and the element on failure.
void ExpectMatrix(const NMatrix& actual, const std::vector<float>& expected, const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[size_t(i)], kTolerance) << what << " element " << i;
}

// The eye of a camera looking along +x with up z: the view holds right . eye,
// -up . eye and forward . eye in elements 12, 13 and 14.
NVec3 EyeOfLevelCamera(NCamera& camera) {
    // For this camera forward, right and up are the x, y and z axes, so the three dot products are
    // the eye's own x, y and z. Negating element 13 undoes the minus it carries.
    const NMatrix view = camera.GetViewMatrix();
    return NVec3(view[14], view[12], -view[13]);
}

// ---- Construction and matrices ----------------------------------------------------------

TEST(Camera, StartsLevelAlongXWithItsMatricesBuilt) {
    // The constructor takes degrees and stores radians: 75 x 0.017453292 is about 1.309.
    NCamera camera(75.0f, 1.5f, 0.01f, 1000.0f);
    ExpectVec(camera.position, NVec3(0, 0, 0), "position");
    ExpectVec(camera.forward, NVec3(1, 0, 0), "forward");
    ExpectVec(camera.right, NVec3(0, 1, 0), "right");
    ExpectVec(camera.up, NVec3(0, 0, 1), "up");
    EXPECT_FLOAT_EQ(camera.fov, 75.0f * 0.017453292f);
    EXPECT_EQ(camera.aspectRatio, 1.5f);
    EXPECT_EQ(camera.nearPlane, 0.01f);
    EXPECT_EQ(camera.farPlane, 1000.0f);
    EXPECT_EQ(camera.fixedAspectRatio, -1.0f);
    EXPECT_FALSE(camera.orthographic);
    EXPECT_FALSE(camera.pixelSnap);
    EXPECT_TRUE(camera.usesGlobalUp);
    // 1.5533431 is 89 x 0.017453292, one degree short of straight up.
    EXPECT_FLOAT_EQ(camera.pitchLimit, 1.5533431f);
    EXPECT_FALSE(camera.matricesDirty);
    // The constructor builds the matrices at once, so the projection already differs from the
    // identity and the flag is clear.
    EXPECT_NE(camera.projectionMatrix[0], 1.0f);  // no longer the identity

    // The field of view is degrees for a perspective camera and the view
    // height for an orthographic one.
    camera.SetFOV(90.0f);
    // 90 degrees becomes pi / 2 = 1.5707963.
    EXPECT_NEAR(camera.fov, 1.5707963f, 1e-6f);
    // In orthographic mode the value is stored as given (100, then 224), with no conversion.
    camera.SetOrthographic(true, 100.0f);
    EXPECT_EQ(camera.fov, 100.0f);
    camera.SetFOV(224.0f);
    EXPECT_EQ(camera.fov, 224.0f);
}

TEST(Camera, ViewAndProjectionMatricesElementByElement) {
    struct Case {
        const char* name;
        std::function<void(NCamera&)> setUp;
        std::vector<float> view;
        std::vector<float> projection;
    };
    // With fov 90, aspect 2, near 1 and far 11, projection element 5 is 1 / tan 45 = 1 and element
    // 0 is 1 / 2. Elements 10 and 14 are -11 / (11 - 1) and -(1 x 11) / 10, both -1.1, and element
    // 11 is -1. The orthographic case is 4 high and 8 wide with near 0 and far 10, giving 2 / 8 =
    // 0.25, 2 / 4 = 0.5 and -1 / 10 = -0.1.
    const Case cases[] = {
        // Looking along +x from (5, 0, 0): screen x is -y, screen y is z and
        // the view looks down -z; the translation is in elements 12-14.
        {"perspective",
         [](NCamera& c) { c.SetPosition(NVec3(5, 0, 0)); },
         {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 1},
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.1f, -1, 0, 0, -1.1f, 0}},
        // Looking along +y from (1, 2, 3): screen x is x.
        {"orthographic",
         [](NCamera& c) {
             // From the eye (1, 2, 3) the translation row is -1, -3 and 2: x and z lie across the
             // screen, and y lies along the view.
             c.SetPosition(NVec3(1, 2, 3));
             c.SetLookDirection(NVec3(0, 5, 0));
             c.SetNearPlane(0.0f);
             c.SetFarPlane(10.0f);
             c.SetOrthographic(true, 4.0f);
         },
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -1, -3, 2, 1},
         {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.1f, 0, 0, 0, 0, 1}},
    };
    // Each case starts from a fresh camera. The combined matrix is checked against view times
    // projection, in that order, through the cached fields.
    for (const Case& c : cases) {
        NCamera camera(90.0f, 2.0f, 1.0f, 11.0f);
        c.setUp(camera);
        ExpectMatrix(camera.GetViewMatrix(), c.view, c.name);
        ExpectMatrix(camera.GetProjectionMatrix(), c.projection, c.name);
        const NMatrix product = MatrixMultiply(camera.viewMatrix, camera.projectionMatrix);
        ExpectMatrix(camera.GetViewProjectionMatrix(), std::vector<float>(product.m, product.m + 16), c.name);
    }
}

TEST(Camera, ProjectsPointsToTheEdgesOfTheView) {
    struct Case {
        const char* name;
        NVec3 point;
        NVec3 projected;
    };
    // Perspective: 90 degrees, aspect 2, near 1, far 11, at (5, 0, 0) along +x.
    const Case perspective[] = {
        {"near centre", {6, 0, 0}, {0, 0, 0}},
        {"far centre", {16, 0, 0}, {0, 0, 1}},
        {"top edge", {7, 0, 2}, {0, 1, 0.55f}},
        {"right edge", {7, -4, 0}, {1, 0, 0.55f}},
        {"bottom left", {7, 4, -2}, {-1, -1, 0.55f}},
    };
    // The points at x 7 are two units in front of the eye, where a 90 degree view is 2 high and,
    // at aspect 2, 4 wide each way. Their depth 0.55 is (1.1 x 2 - 1.1) / 2, and the near and far
    // points (distance 1 and 11) land on 0 and 1.
    NCamera camera(90.0f, 2.0f, 1.0f, 11.0f);
    camera.SetPosition(NVec3(5, 0, 0));
    for (const Case& c : perspective) {
        ExpectVec(camera.Project(c.point), c.projected, c.name);
        // Unproject must give back the original point to within 1e-3.
        ExpectVec(camera.Unproject(camera.Project(c.point)), c.point, c.name, 1e-3f);
    }

    // Orthographic of height 224 and aspect 256/224: 256 x 224 world units
    // around the eye, whatever the distance.
    const Case orthographic[] = {
        {"centre", {105, 50, 20}, {0, 0, 0.05f}},
        {"top right", {105, 50 - 128, 20 + 112}, {1, 1, 0.05f}},
        {"bottom left", {150, 50 + 128, 20 - 112}, {-1, -1, 0.5f}},
        {"inside", {105, 50 - 64, 20 + 56}, {0.5f, 0.5f, 0.05f}},
    };
    // Near 0 and far 100 make depth the distance over 100: with the eye at x 100, x 105 gives 0.05
    // and x 150 gives 0.5. Across the view -y is screen right, so y 50 - 128 reaches x 1.
    NCamera flat(60.0f, 256.0f / 224.0f, 0.0f, 100.0f);
    flat.SetOrthographic(true, 224.0f);
    flat.SetPosition(NVec3(100, 50, 20));
    for (const Case& c : orthographic)
        ExpectVec(flat.Project(c.point), c.projected, c.name);
}

TEST(Camera, PixelSnapRoundsTheOrthographicEyeOnly) {
    struct Case {
        NVec3 position;
        bool orthographic;
        bool snap;
        NVec3 eye;
    };
    // The eye is rounded to the nearest whole number with halves going up: 3.5 to 4, -2.5 to -2,
    // 7.5 to 8, while -0.6 goes to -1 and 3.49 to 3.
    const Case cases[] = {
        {{10.4f, 3.5f, 0}, true, true, {10, 4, 0}},
        {{10.6f, 3.49f, 0}, true, true, {11, 3, 0}},
        {{-2.5f, -0.6f, 7.5f}, true, true, {-2, -1, 8}},
        {{10.4f, 3.5f, 0}, false, true, {10.4f, 3.5f, 0}},   // perspective does not round
        {{10.4f, 3.5f, 0}, true, false, {10.4f, 3.5f, 0}},   // snapping off
    };
    for (const Case& c : cases) {
        NCamera camera(90.0f, 1.0f, 0.1f, 100.0f);
        if (c.orthographic)
            camera.SetOrthographic(true, 224.0f);
        camera.SetPixelSnap(c.snap);
        camera.SetPosition(c.position);
        ExpectVec(EyeOfLevelCamera(camera), c.eye, "eye");
        // Only the matrix's eye is rounded; the position field keeps the value that was set.
        ExpectVec(camera.position, c.position, "position is kept");
    }

    // Switching snapping marks the matrices only where it matters.
    NCamera perspective(90.0f, 1.0f, 0.1f, 100.0f);
    perspective.SetPixelSnap(true);
    EXPECT_FALSE(perspective.matricesDirty);
    NCamera orthographic(90.0f, 1.0f, 0.1f, 100.0f);
    orthographic.SetOrthographic(true, 224.0f);
    // The read clears the flag SetOrthographic raised, so the true that follows comes from
    // SetPixelSnap alone.
    orthographic.GetViewMatrix();
    orthographic.SetPixelSnap(true);
    EXPECT_TRUE(orthographic.matricesDirty);
}

TEST(Camera, FixedAspectRatioKeepsTheHorizontalViewOfNarrowScreens) {
    // 1 / tan 30 degrees, about 1.732: the vertical scale of a 60 degree view.
    const float verticalScale = 1.0f / std::tan(0.5f * 60.0f * 0.017453292f);
    // -1 keeps the vertical field of view for every aspect.
    for (float aspect : {0.5f, 1.0f, 4.0f / 3.0f, 2.0f}) {
        NCamera camera(60.0f, aspect, 0.1f, 100.0f);
        const NMatrix projection = camera.GetProjectionMatrix();
        EXPECT_NEAR(projection[5], verticalScale, kTolerance) << aspect;
        // Without a fixed aspect, element 0 is the vertical scale over the aspect, e.g. 1.732 / 2
        // = 0.866.
        EXPECT_NEAR(projection[0], verticalScale / aspect, kTolerance) << aspect;
    }
    // Below a fixed 4:3 the horizontal view of 4:3 is kept.
    NCamera wide(60.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    NCamera narrow(60.0f, 1.0f, 0.1f, 100.0f);
    narrow.SetFixedAspectRatio(4.0f / 3.0f);
    // At aspect 1 the narrow camera takes the horizontal scale of 4:3, 1.732 / (4 / 3), about
    // 1.299, so its vertical scale must drop below 1.732.
    EXPECT_NEAR(narrow.GetProjectionMatrix()[0], wide.GetProjectionMatrix()[0], kTolerance);
    EXPECT_LT(narrow.GetProjectionMatrix()[5], verticalScale);
    // Above it the vertical view stays.
    NCamera wider(60.0f, 2.0f, 0.1f, 100.0f);
    wider.SetFixedAspectRatio(4.0f / 3.0f);
    // At aspect 2 the screen is wider than the fixed 4:3, and the vertical scale stays at 1.732.
    EXPECT_NEAR(wider.GetProjectionMatrix()[5], verticalScale, kTolerance);
}

// ---- Turning and moving ------------------------------------------------------------------

TEST(Camera, PitchStopsOneDegreeShortOfTheUpAxis) {
    struct Case {
        const char* name;
        std::vector<float> pitches;  // with a matrix read after each
        NVec3 forward;
    };
    // Forward is (cos p, 0, sin p) for the resulting pitch p. 1.5 gives (0.0707, 0, 0.9975), and
    // 1.562 passes the 89 degree limit and gives cos 89 = 0.0175. 1.0 twice would reach 2.0 and is
    // clamped the same way. 0.5 then -0.75 ends at -0.25, so the limit applies to the sum, not to
    // each step.
    const Case cases[] = {
        {"1.5 accepted", {1.5f}, {0.0707372f, 0, 0.9974950f}},
        {"-1.5 accepted", {-1.5f}, {0.0707372f, 0, -0.9974950f}},
        {"1.562 clamped to 89 degrees", {1.562f}, {0.0174524f, 0, 0.9998477f}},
        {"-1.562 clamped to -89 degrees", {-1.562f}, {0.0174524f, 0, -0.9998477f}},
        // Going over the top would flip the up: clamped instead.
        {"1.0 twice", {1.0f, 1.0f}, {0.0174524f, 0, 0.9998477f}},
        {"0.5 then -0.75", {0.5f, -0.75f}, {0.9689124f, 0, -0.2474040f}},
    };
    for (const Case& c : cases) {
        NCamera camera(90.0f, 1.0f, 0.1f, 100.0f);
        for (float angle : c.pitches) {
            camera.Pitch(angle);
            // Each pitch marks the matrices, and the read that follows rebuilds them before the
            // next pitch.
            EXPECT_TRUE(camera.matricesDirty) << c.name;
            camera.GetViewMatrix();
        }
        ExpectVec(camera.forward, c.forward, c.name);
    }

    // The limit is the camera's own: a smaller one clamps sooner.
    NCamera limited(90.0f, 1.0f, 0.1f, 100.0f);
    limited.pitchLimit = 0.5f;
    limited.Pitch(1.0f);
    // With the limit at 0.5, a pitch of 1.0 stops at 0.5 radians.
    ExpectVec(limited.forward, NVec3(std::cos(0.5f), 0, std::sin(0.5f)), "limit 0.5");
}

TEST(Camera, MovesAndTurnsFollowTheirAxes) {
    struct Case {
        const char* name;
        std::function<void(NCamera&)> act;
        NVec3 position;
        NVec3 forward;
        NVec3 up;
    };
    const float c5 = std::cos(0.5f);
    const float s5 = std::sin(0.5f);
    // Each case starts level at the origin, with forward x, right y and up z; c5 and s5 give the
    // forward after a 0.5 radian pitch. MoveForward follows the tilted forward to (2 cos 0.5, 0, 2
    // sin 0.5). The Level moves stay in the ground plane, and MoveUpWorld goes along z whatever
    // the pitch.
    const Case cases[] = {
        {"move forward", [](NCamera& c) { c.MoveForward(2); }, {2, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"move right", [](NCamera& c) { c.MoveRight(3); }, {0, 3, 0}, {1, 0, 0}, {0, 0, 1}},
        {"move up", [](NCamera& c) { c.MoveUp(-1); }, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}},
        {"translate and move along",
         [](NCamera& c) {
             c.Translate(NVec3(1, 2, 3));
             c.MoveAlong(NVec3(0, 1, 0), 4);
         },
         {1, 6, 3}, {1, 0, 0}, {0, 0, 1}},
        {"pitched forward", [](NCamera& c) { c.Pitch(0.5f); c.MoveForward(2); }, {2 * c5, 0, 2 * s5},
         {c5, 0, s5}, {0, 0, 1}},
        {"pitched forward level", [](NCamera& c) { c.Pitch(0.5f); c.MoveForwardLevel(2); }, {2, 0, 0},
         {c5, 0, s5}, {0, 0, 1}},
        {"pitched right level", [](NCamera& c) { c.Pitch(0.5f); c.MoveRightLevel(2); }, {0, 2, 0},
         {c5, 0, s5}, {0, 0, 1}},
        {"pitched up world", [](NCamera& c) { c.Pitch(0.5f); c.MoveUpWorld(4); }, {0, 0, 4}, {c5, 0, s5},
         {0, 0, 1}},
        // Right-hand turns: yaw about the up in use, roll about forward.
        {"yaw", [](NCamera& c) { c.Yaw(1.5707963f); }, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"roll", [](NCamera& c) { c.Roll(1.5707963f); }, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {"look at", [](NCamera& c) { c.SetPosition(NVec3(1, 1, 1)); c.LookAt(NVec3(1, 1, 5)); }, {1, 1, 1},
         {0, 0, 1}, {0, 0, 1}},
        {"zero look direction", [](NCamera& c) { c.SetLookDirection(NVec3()); }, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        NCamera camera(90.0f, 1.0f, 0.1f, 100.0f);
        c.act(camera);
        // Each action marks the matrices. No matrix is read, so the fields are checked as the
        // action left them.
        EXPECT_TRUE(camera.matricesDirty) << c.name;
        ExpectVec(camera.position, c.position, c.name);
        ExpectVec(camera.forward, c.forward, c.name);
        ExpectVec(camera.up, c.up, c.name);
    }
}

TEST(Camera, OwnUpOrGlobalUpOrientsTheBasis) {
    // The splash's set-up: its own up (1, 0, 0), looking down -z.
    NCamera camera(90.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    // An own up: usesGlobalUp is off and the up is given as (2, 0, 0), which the basis reduces to
    // (1, 0, 0).
    camera.usesGlobalUp = false;
    camera.SetUp(NVec3(2, 0, 0));
    camera.SetLookDirection(NVec3(0, 0, -1));
    camera.GetViewMatrix();
    // right = up x forward = (1, 0, 0) x (0, 0, -1) = (0, 1, 0), and up = forward x right = (0, 0,
    // -1) x (0, 1, 0) = (1, 0, 0).
    ExpectVec(camera.right, NVec3(0, 1, 0), "right = up x forward");
    ExpectVec(camera.up, NVec3(1, 0, 0), "up = forward x right");
    // A point 0.1 along x at distance 1 in a 90 degree view lands at screen y 0.1, at the same
    // depth as the centre point at that distance.
    ExpectVec(camera.Project(NVec3(0.1f, 0, -1)), NVec3(0, 0.1f, camera.Project(NVec3(0, 0, -1)).z), "x is up");

    // The global up vector is read at every rebuild.
    NCamera level(90.0f, 1.0f, 0.1f, 100.0f);
    const NVec3 savedUp = GlobalUpVector;
    // GlobalUpVector is shared by every camera, so it is restored right after the rebuild, before
    // the checks.
    GlobalUpVector = NVec3(0, -1, 0);
    level.SetLookDirection(NVec3(0, 0, 1));
    level.GetViewMatrix();
    GlobalUpVector = savedUp;
    // right = (0, -1, 0) x (0, 0, 1) = (-1, 0, 0).
    ExpectVec(level.right, NVec3(-1, 0, 0), "right from the global up");
    ExpectVec(level.up, NVec3(0, -1, 0), "up from the global up");
}

TEST(Camera, MatricesAreRebuiltOnTheFirstReadAfterAChange) {
    NCamera camera(90.0f, 1.0f, 0.1f, 100.0f);
    camera.SetPosition(NVec3(3, 0, 0));
    EXPECT_TRUE(camera.matricesDirty);
    // The stored matrix keeps the old eye until a getter rebuilds it.
    EXPECT_EQ(camera.viewMatrix[14], 0.0f);  // not yet
    EXPECT_EQ(camera.GetViewMatrix()[14], 3.0f);
    EXPECT_FALSE(camera.matricesDirty);

    // A field written directly waits until the flag is set.
    camera.position = NVec3(7, 0, 0);
    // The view's last row is (0, 0, 3, 1), so element 14 of view x projection is 3 x element 10
    // plus element 14 of the projection: the eye at 3, not 7, is still in use.
    EXPECT_FLOAT_EQ(camera.GetViewProjectionMatrix()[14],
                    camera.projectionMatrix[14] + 3.0f * camera.projectionMatrix[10]);
    camera.matricesDirty = true;
    EXPECT_EQ(camera.GetViewMatrix()[14], 7.0f);

    // The projection is read before each change so the flag starts clear. Each setter must raise
    // it, SetUp even when the up is already in place.
    for (const auto& change : std::vector<std::function<void(NCamera&)>>{
             [](NCamera& c) { c.SetAspectRatio(2.0f); }, [](NCamera& c) { c.SetFixedAspectRatio(1.0f); },
             [](NCamera& c) { c.SetNearPlane(1.0f); }, [](NCamera& c) { c.SetFarPlane(10.0f); },
             [](NCamera& c) { c.SetFOV(45.0f); }, [](NCamera& c) { c.SetUp(NVec3(0, 0, 1)); }}) {
        camera.GetProjectionMatrix();
        change(camera);
        EXPECT_TRUE(camera.matricesDirty);
    }
}

// ---- Following the resolution --------------------------------------------------------------

TEST(ResSensCamera, TakesTheAspectOfEachNewResolution) {
    const ScopedGameObject gameObject;
    NBaseGame* game = gameObject.get();
    ASSERT_NE(game, nullptr);
    // The count is taken first so the test holds whatever else is already on the game's list.
    const uint32_t listed = game->resolutionSensitiveObjects.count;
    {
        NResSensCamera camera(75.0f, 4.0f / 3.0f, 0.01f, 1000.0f);
        // Constructing the camera adds one entry to the list, and leaving the block removes it
        // again.
        ASSERT_EQ(game->resolutionSensitiveObjects.count, listed + 1);
        camera.GetViewProjectionMatrix();
        // Every listed object is told of the new size, as the game would tell them.
        for (uint32_t i = 0; i < game->resolutionSensitiveObjects.count; ++i)
            game->resolutionSensitiveObjects[i]->OnResolutionChanged(1920, 1080);
        // 1920 / 1080 = 1.7777778.
        EXPECT_FLOAT_EQ(camera.aspectRatio, 1.7777778f);
        EXPECT_TRUE(camera.matricesDirty);
        // Element 0 is element 5 over the aspect, so multiplying it by 1.7777778 gives element 5
        // back.
        EXPECT_NEAR(camera.GetProjectionMatrix()[0] * 1.7777778f, camera.projectionMatrix[5], kTolerance);
        // A minimised window has no height: the aspect stays.
        camera.OnResolutionChanged(1920, 0);
        EXPECT_FLOAT_EQ(camera.aspectRatio, 1.7777778f);
        EXPECT_TRUE(std::isfinite(camera.GetViewProjectionMatrix()[0]));
    }
    EXPECT_EQ(game->resolutionSensitiveObjects.count, listed);
}

class ResSensQuadTest : public GLTest {
protected:
    // The effect files are mounted once for the suite. Teardown runs in the reverse order: the
    // shader manager first, then the mounts, then the GL set-up.
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        quadfixture::MountEffects();
    }
    static void TearDownTestSuite() {
        NShaderMgr::DestroyInstance();
        quadfixture::UnmountEffects();
        GLTest::TearDownTestSuite();
    }
};

// Answers "wvpMat" with the identity: the quad stays in clip space.
class IdentityOwner : public NShaderParamInformant {
public:
    // Only "wvpMat" is answered here, with a default NMatrix; every other name goes to the base
    // informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString wvpName("wvpMat");
        if (mapping->name == wvpName) {
            mapping->SetMatrix(NMatrix());
            return true;
        }
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }
};

// Four vertices of three floats each: the first 12 floats of the position stream, or an empty
// vector when the stream cannot be mapped.
std::vector<float> Positions(NResSensQuad& quad) {
    std::vector<float> values;
    const int stream = quad.streamSet->FindStream(STREAM_USAGE_POSITION);
    float* data = static_cast<float*>(quad.streamSet->LockStream(stream, false));
    if (data != nullptr) {
        values.assign(data, data + 12);
        quad.streamSet->UnlockStream(stream);
    }
    return values;
}

TEST_F(ResSensQuadTest, RebuildsTheFullScreenQuadOnEveryResolutionChange) {
    const ScopedGameObject gameObject;
    NBaseGame* game = gameObject.get();
    ASSERT_NE(game, nullptr);
    // The back buffer is 320 x 240 before the quads are built; both sizes are reset to 0 at the
    // end.
    NBaseGameTestAccess::SetBackBufferWidth(*game, 320);
    game->backBufferHeight = 240;
    const uint32_t listed = game->resolutionSensitiveObjects.count;
    // Corners from the bottom left, counter-clockwise: (-1, -1), (1, -1), (1, 1), (-1, 1), at z 0.
    const std::vector<float> fullScreen = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    {
        NResSensQuad quad;
        // The second quad uses the actual back buffer with factors 0.5, yet its positions equal
        // the plain quad's.
        NResSensQuad backBufferQuad(true, 0.5f, 0.5f);
        EXPECT_EQ(quad.widthFactor, 1.0f);
        EXPECT_EQ(quad.heightFactor, 1.0f);
        EXPECT_FALSE(quad.useActualBackBuffer);
        EXPECT_TRUE(backBufferQuad.useActualBackBuffer);
        ASSERT_NE(quad.streamSet, nullptr);
        EXPECT_EQ(Positions(quad), fullScreen);
        EXPECT_EQ(Positions(backBufferQuad), fullScreen);

        // Spoil the buffers; the change must bring new ones with the quad.
        for (NResSensQuad* spoiled : {&quad, &backBufferQuad}) {
            float* data = static_cast<float*>(spoiled->streamSet->LockStream(0, false));
            ASSERT_NE(data, nullptr);
            for (int i = 0; i < 12; ++i)
                data[i] = 0.0f;
            spoiled->streamSet->UnlockStream(0);
        }
        for (uint32_t i = 0; i < game->resolutionSensitiveObjects.count; ++i)
            game->resolutionSensitiveObjects[i]->OnResolutionChanged(1280, 720);
        EXPECT_EQ(Positions(quad), fullScreen);
        EXPECT_EQ(Positions(backBufferQuad), fullScreen);
        ASSERT_NE(quad.indexBuffer, nullptr);
        // Six indices: two triangles over the four corners.
        EXPECT_EQ(quad.indexBuffer->indexCount, 6);

        // And it covers the whole back buffer.
        NRenderer* r = renderer();
        NRenderPass* pass = r->CreateRenderPass(NHashedString("Quad Pass"));
        pass->clearColor = true;
        pass->clearColorValue = NColor32(0, 0, 0, 255);
        r->CreateRenderGroup(NHashedString("Quad Group"));
        r->AddGroupToPass(NHashedString("Quad Group"), NHashedString("Quad Pass"));
        quadfixture::TintMaterial material(NVec4(0.0f, 0.0f, 1.0f, 1.0f));
        IdentityOwner identity;
        quad.material = &material;
        // The identity owner supplies "wvpMat", so the clip-space corners reach the screen
        // unchanged.
        quad.SetParentInformant(&identity);
        r->AddToRenderGroup(&quad, NHashedString("Quad Group"));
        r->SetBackBuffer();
        r->RenderStage(NHashedString());
        // The pixels tested are the corners (0, 0) to (63, 47) and the centre (32, 24).
        for (const auto& corner : {std::pair<int, int>{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}})
            EXPECT_EQ(quadfixture::BackBufferPixel(corner.first, corner.second), quadfixture::kBlue)
                << corner.first << ", " << corner.second;
        // The quad leaves every group and drops its informant before the passes and groups are
        // destroyed and before the material and the owner leave scope.
        r->RemoveFromAllRenderGroups(&quad);
        quad.SetParentInformant(nullptr);
        r->DestroyAllRenderPasses();
        r->DestroyAllRenderGroups();
        quad.material = nullptr;
    }
    // Destroying both quads takes their two entries off the list again.
    EXPECT_EQ(game->resolutionSensitiveObjects.count, listed);
    NBaseGameTestAccess::SetBackBufferWidth(*game, 0);
    game->backBufferHeight = 0;
    // Any GL error from the rebuilds or the draw fails the test here.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
