#pragma once
// Cameras: a position and an orientation turned into the view, projection
// and view-projection matrices that materials and components upload.
//
// A camera is perspective (field of view in degrees, kept in radians) or
// orthographic (the game's 2-D views; the field-of-view field then holds the
// view's height in world units). In orthographic mode it can round its eye to
// whole units so that pixel art does not shimmer. Below its fixed aspect ratio
// the horizontal field of view is held instead of the vertical one (-1: never).
//
// Matrices follow the renderer's convention: row-major, row vectors, the
// translation in elements 12-14, view-projection = view x projection. They are
// rebuilt lazily, on the first read after any change; every setter and move
// marks them dirty (code that writes a field directly sets matricesDirty).
//
// Orientation: forward is the viewing direction; right = U x forward and the
// camera's own up = forward x right are recomputed at each rebuild, U being the
// global up vector (usesGlobalUp) or the camera's own up. The move, pitch, yaw
// and roll operations serve the debug free camera.
//
// NResSensCamera follows the game resolution with its aspect ratio; the main
// camera is one.

#include "engine/foundation/Matrix.h"
#include "engine/foundation/UpVector.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/ResolutionSensitive.h"

class NCamera {
public:
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kDefaultPitchLimit = 1.5533431f;  // 89 degrees

    // Field of view in degrees; the matrices are built at once.
    NCamera(float fovDegrees, float aspect, float nearZ, float farZ);
    virtual ~NCamera();

    void SetPosition(const NVec3& newPosition);
    // Normalised; a zero vector gives a zero forward (and a degenerate view).
    void SetLookDirection(const NVec3& direction);
    void SetUp(const NVec3& newUp);
    void LookAt(const NVec3& target);
    // Perspective: degrees. Orthographic: the view height, stored as given.
    void SetFOV(float value);
    void SetAspectRatio(float aspect);
    void SetFixedAspectRatio(float aspect);
    void SetNearPlane(float nearZ);
    void SetFarPlane(float farZ);
    // The field of view takes the height as given.
    void SetOrthographic(bool on, float viewHeight);
    // Marks the matrices only while orthographic (the only mode that snaps).
    void SetPixelSnap(bool on);

    // Copies, rebuilt first when dirty.
    NMatrix GetViewMatrix();
    NMatrix GetProjectionMatrix();
    NMatrix GetViewProjectionMatrix();
    // A world point through the view-projection, divided by w (unchecked).
    NVec3 Project(const NVec3& point);
    // A projected point back through the inverse view-projection.
    NVec3 Unproject(const NVec3& point);

    // Along forward, right or the camera's own up.
    void MoveForward(float distance);
    void MoveRight(float distance);
    void MoveUp(float distance);
    // Kept perpendicular to the up in use.
    void MoveForwardLevel(float distance);
    void MoveRightLevel(float distance);
    // Along the up in use.
    void MoveUpWorld(float distance);
    void Translate(const NVec3& offset);
    void MoveAlong(const NVec3& direction, float distance);
    // Radians, right-hand rule. A positive pitch turns forward toward the up
    // in use, never beyond pitchLimit from the level plane; yaw turns forward
    // about the up in use; roll turns the camera's own up about forward.
    void Pitch(float angle);
    void Yaw(float angle);
    void Roll(float angle);

    // The up that orients the camera: the global one or its own.
    NVec3 GetUpInUse() const;
    void RebuildMatrices();

    NVec3 position;
    NVec3 forward;  // unit length
    NVec3 right;    // recomputed on every rebuild
    NVec3 up;       // the camera's own up; recomputed on every rebuild
    NMatrix viewMatrix;
    NMatrix projectionMatrix;
    NMatrix viewProjectionMatrix;
    float fov;  // radians (perspective) or view height (orthographic)
    float aspectRatio;
    float nearPlane;
    float farPlane;
    float fixedAspectRatio;
    bool orthographic;
    bool pixelSnap;
    bool usesGlobalUp;
    float pitchLimit;  // radians above or below the level plane
    bool matricesDirty;
};

class NResSensCamera : public NCamera, public NResolutionSensitive {
public:
    NResSensCamera(float fovDegrees, float aspect, float nearZ, float farZ);
    ~NResSensCamera() override;

    // Aspect ratio = width / height; a size without height is ignored.
    void OnResolutionChanged(int gameWidth, int gameHeight) override;
};
