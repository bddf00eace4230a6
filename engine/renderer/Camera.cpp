// Cameras and the resolution-following camera (see Camera.h).

#include "engine/renderer/Camera.h"

#include <cmath>

namespace {

NVec3 Add(const NVec3& a, const NVec3& b) { return NVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
NVec3 Sub(const NVec3& a, const NVec3& b) { return NVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
NVec3 Scale(const NVec3& a, float s) { return NVec3(a.x * s, a.y * s, a.z * s); }
float Dot(const NVec3& a, const NVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
NVec3 Cross(const NVec3& a, const NVec3& b) {
    return NVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero (or invalid) vector normalises to zero.
NVec3 Normalize(const NVec3& v) {
    // !(length > 0) also catches a NaN length; the isfinite test below catches lengths so small
    // that their reciprocal overflows to infinity.
    const float length = std::sqrt(Dot(v, v));
    if (!(length > 0.0f))
        return NVec3();
    const float reciprocal = 1.0f / length;
    if (!std::isfinite(reciprocal))
        return NVec3();
    return Scale(v, reciprocal);
}

// Rotates v about axis by angle in radians, through a rotation matrix applied as a point
// transform.
NVec3 Rotate(const NVec3& v, const NVec3& axis, float angle) {
    return TransformPoint(MatrixRotationAxis(axis, angle), v);
}

NVec3 DivideByW(const NVec4& v) {
    return NVec3(v.x / v.w, v.y / v.w, v.z / v.w);
}

}  // namespace

// ---- NCamera ---------------------------------------------------------------------------

NCamera::NCamera(float fovDegrees, float aspect, float nearZ, float farZ)
    : position(0.0f, 0.0f, 0.0f),
      forward(1.0f, 0.0f, 0.0f),
      right(0.0f, 1.0f, 0.0f),
      up(0.0f, 0.0f, 1.0f),
      fov(fovDegrees * kDegreesToRadians),
      aspectRatio(aspect),
      nearPlane(nearZ),
      farPlane(farZ),
      fixedAspectRatio(-1.0f),
      orthographic(false),
      pixelSnap(false),
      usesGlobalUp(true),
      pitchLimit(kDefaultPitchLimit),
      matricesDirty(true) {
    // Built once here so the matrices are valid before the first getter; right and up are then
    // derived from forward and the up in use, replacing their initializer values.
    RebuildMatrices();
}

NCamera::~NCamera() {}

void NCamera::SetPosition(const NVec3& newPosition) {
    position = newPosition;
    matricesDirty = true;
}

void NCamera::SetLookDirection(const NVec3& direction) {
    forward = Normalize(direction);
    matricesDirty = true;
}

void NCamera::SetUp(const NVec3& newUp) {
    up = Normalize(newUp);
    matricesDirty = true;
}

void NCamera::LookAt(const NVec3& target) {
    forward = Normalize(Sub(target, position));
    matricesDirty = true;
}

void NCamera::SetFOV(float value) {
    // Orthographic mode stores the view height unconverted; perspective converts degrees, so 60
    // becomes about 1.047 radians.
    fov = orthographic ? value : value * kDegreesToRadians;
    matricesDirty = true;
}

void NCamera::SetAspectRatio(float aspect) {
    aspectRatio = aspect;
    matricesDirty = true;
}

void NCamera::SetFixedAspectRatio(float aspect) {
    fixedAspectRatio = aspect;
    matricesDirty = true;
}

void NCamera::SetNearPlane(float nearZ) {
    nearPlane = nearZ;
    matricesDirty = true;
}

void NCamera::SetFarPlane(float farZ) {
    farPlane = farZ;
    matricesDirty = true;
}

void NCamera::SetOrthographic(bool on, float viewHeight) {
    orthographic = on;
    // fov takes viewHeight in either mode, so after orthographic is turned off the field holds
    // that height until SetFOV is called.
    fov = viewHeight;
    matricesDirty = true;
}

void NCamera::SetPixelSnap(bool on) {
    pixelSnap = on;
    // Snapping only moves the orthographic eye, so perspective matrices need no rebuild.
    if (orthographic)
        matricesDirty = true;
}

NMatrix NCamera::GetViewMatrix() {
    if (matricesDirty)
        RebuildMatrices();
    return viewMatrix;
}

NMatrix NCamera::GetProjectionMatrix() {
    if (matricesDirty)
        RebuildMatrices();
    return projectionMatrix;
}

NMatrix NCamera::GetViewProjectionMatrix() {
    if (matricesDirty)
        RebuildMatrices();
    return viewProjectionMatrix;
}

// The row vector (x, y, z, 1) times the view-projection: each component is a
// row of the transposed matrix dotted with the point.
NVec3 NCamera::Project(const NVec3& point) {
    if (matricesDirty)
        RebuildMatrices();
    NVec4 projected(point, 1.0f);
    projected *= MatrixTranspose(viewProjectionMatrix);
    return DivideByW(projected);
}

NVec3 NCamera::Unproject(const NVec3& point) {
    if (matricesDirty)
        RebuildMatrices();
    NVec4 unprojected(point, 1.0f);
    // Uses the inverse of the same transposed matrix that Project multiplies by, so
    // Unproject(Project(p)) gives back p when that matrix is invertible.
    unprojected *= MatrixInverse(MatrixTranspose(viewProjectionMatrix));
    return DivideByW(unprojected);
}

void NCamera::MoveForward(float distance) {
    Translate(Scale(forward, distance));
}

void NCamera::MoveRight(float distance) {
    Translate(Scale(right, distance));
}

void NCamera::MoveUp(float distance) {
    Translate(Scale(up, distance));
}

void NCamera::MoveForwardLevel(float distance) {
    // Example: with up in use (0, 0, 1) and right (0, 1, 0), right x up is (1, 0, 0), so the
    // camera moves level even while it looks up or down.
    Translate(Scale(Normalize(Cross(right, GetUpInUse())), distance));
}

void NCamera::MoveRightLevel(float distance) {
    // Up in use x forward, e.g. (0, 0, 1) x (1, 0, 0) = (0, 1, 0): the level sideways direction,
    // the same formula RebuildMatrices uses for right.
    Translate(Scale(Normalize(Cross(GetUpInUse(), forward)), distance));
}

void NCamera::MoveUpWorld(float distance) {
    Translate(Scale(GetUpInUse(), distance));
}

void NCamera::Translate(const NVec3& offset) {
    position = Add(position, offset);
    matricesDirty = true;
}

void NCamera::MoveAlong(const NVec3& direction, float distance) {
    Translate(Scale(direction, distance));
}

void NCamera::Pitch(float angle) {
    const NVec3 upInUse = GetUpInUse();
    // right is refreshed first, since Yaw and Roll change forward and up without updating it.
    right = Normalize(Cross(upInUse, forward));
    // Turning by -angle about right lifts forward toward the up.
    const NVec3 candidate = Normalize(Rotate(forward, right, -angle));
    // cos(pi/2 - limit) equals sin(limit), the largest |dot(up, forward)| a direction within
    // pitchLimit of the level plane can have; at 89 degrees it is about 0.99985.
    const float limitCosine = std::cos(1.5707963f - pitchLimit);
    // The part of the up in use perpendicular to the candidate; a negative dot with the camera's
    // own up means the candidate has turned past the vertical, so it is refused even when its
    // elevation is inside the limit.
    const NVec3 impliedUp = Cross(Cross(candidate, upInUse), candidate);
    if (std::fabs(Dot(upInUse, candidate)) <= limitCosine && Dot(impliedUp, up) >= 0.0f) {
        forward = candidate;
    } else {
        // Clamp to the limit on the side the candidate went.
        const NVec3 level = Normalize(Cross(right, upInUse));
        // A positive dot means the candidate went above the level plane, hence -pitchLimit,
        // matching the -angle sense of the rotation above.
        const float clampAngle = Dot(upInUse, candidate) > 0.0f ? -pitchLimit : pitchLimit;
        // level is forward flattened onto the level plane; turning it by exactly the limit puts
        // forward on the boundary.
        forward = Normalize(Rotate(level, right, clampAngle));
    }
    matricesDirty = true;
}

void NCamera::Yaw(float angle) {
    forward = Normalize(Rotate(forward, GetUpInUse(), angle));
    matricesDirty = true;
}

void NCamera::Roll(float angle) {
    up = Normalize(Rotate(up, forward, angle));
    matricesDirty = true;
}

NVec3 NCamera::GetUpInUse() const {
    return usesGlobalUp ? GlobalUpVector : up;
}

void NCamera::RebuildMatrices() {
    // Cleared before the rebuild, so getters called right after it do not rebuild again.
    matricesDirty = false;
    const NVec3 upInUse = GetUpInUse();
    // If forward is parallel to the up in use, the cross product is zero and Normalize makes
    // right, and then up, zero vectors.
    right = Normalize(Cross(upInUse, forward));
    up = Normalize(Cross(forward, right));

    NVec3 eye = position;
    if (orthographic && pixelSnap)
        eye = NVec3(std::floor(eye.x + 0.5f), std::floor(eye.y + 0.5f), std::floor(eye.z + 0.5f));
    viewMatrix = MatrixLookAt(eye, forward, right, up);

    if (orthographic) {
        // fov holds the view height here; e.g. 720 with aspect 16/9 gives half extents 360 high
        // and 640 wide.
        const float halfHeight = 0.5f * fov;
        const float halfWidth = halfHeight * aspectRatio;
        projectionMatrix = MatrixOrtho(-halfWidth, halfWidth, halfHeight, -halfHeight, nearPlane, farPlane);
    } else {
        projectionMatrix = MatrixPerspective(fov, aspectRatio, nearPlane, farPlane, fixedAspectRatio);
    }
    // Row vectors: a point goes through the view first, then the projection.
    viewProjectionMatrix = MatrixMultiply(viewMatrix, projectionMatrix);
}

// ---- NResSensCamera -------------------------------------------------------------------------

NResSensCamera::NResSensCamera(float fovDegrees, float aspect, float nearZ, float farZ)
    : NCamera(fovDegrees, aspect, nearZ, farZ), NResolutionSensitive() {}

NResSensCamera::~NResSensCamera() {}

void NResSensCamera::OnResolutionChanged(int gameWidth, int gameHeight) {
    // A window with no height (minimised) would make every matrix infinite.
    if (gameWidth < 1 || gameHeight < 1)
        return;
    // Example: 1280 x 720 gives about 1.778; every other camera setting is left untouched.
    SetAspectRatio(float(gameWidth) / float(gameHeight));
}
