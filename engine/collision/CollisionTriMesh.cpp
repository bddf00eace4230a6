// Triangle-mesh collision primitive (see CollisionTriMesh.h).

#include "engine/collision/CollisionTriMesh.h"

#include <cmath>
#include <new>

#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/M3D.h"

using namespace collision;

namespace {

// Grows bounds to take in point, axis by axis; from an inverted box (min above max) the first
// point becomes the whole box.
void Include(CollisionBounds& bounds, const NVec3& point)
{
    bounds.min = NVec3(fminf(bounds.min.x, point.x), fminf(bounds.min.y, point.y), fminf(bounds.min.z, point.z));
    bounds.max = NVec3(fmaxf(bounds.max.x, point.x), fmaxf(bounds.max.y, point.y), fmaxf(bounds.max.z, point.z));
}

}  // namespace

NCollisionTriMesh::~NCollisionTriMesh()
{
    FreeMesh();
}

// Leaves null arrays and zero counts behind, so the loader and the destructor can both call it
// without deleting an array twice.
void NCollisionTriMesh::FreeMesh()
{
    delete[] vertices;
    delete[] indices;
    vertices = nullptr;
    indices = nullptr;
    vertexCount = 0;
    indexCount = 0;
}

NMatrix NCollisionTriMesh::GetPlacedRotation()
{
    // Without a controller the identity is returned, so callers can always transform by the
    // result.
    NCollisionInterfaceController* controller = GetController();
    if (controller == nullptr)
        return MatrixIdentity();
    NQuaternion rotation = controller->GetRotation();
    return rotation.ToMatrix(false);
}

// ---- Loading --------------------------------------------------------------------

bool NCollisionTriMesh::LoadM3DMesh(const char* path, float scale)
{
    // The old mesh is freed first, so every failing return below leaves the mesh empty.
    FreeMesh();
    // The reader checks every size and narrows every index to one below the
    // vertex count, and logs a file it refuses.
    NM3DModel model;
    const NM3DResult result = ReadM3DFile(path, model);
    if (result == M3D_NOT_FOUND)
    {
        NLogger::Log(FormatTempString("Collision mesh \"%s\" not found.", path != nullptr ? path : ""));
        return false;
    }
    if (result != M3D_OK)
        return false;

    const float* positions = nullptr;
    // The first position stream with a 12-byte stride (three floats per vertex) is used; any other
    // stream is passed over.
    for (uint32_t i = 0; i < model.streams.count && positions == nullptr; ++i)
        if (model.streams[i].usage == STREAM_USAGE_POSITION && model.streams[i].stride == 12)
            positions = static_cast<const float*>(model.streams[i].data);
    // A model with zero vertices and no positions is still accepted and loads as an empty mesh.
    if (positions == nullptr && model.vertexCount > 0)
    {
        // Its indices would point at vertices that are not there.
        NLogger::Log(FormatTempString("Collision mesh \"%s\" has no positions.", path));
        return false;
    }

    NVec3* newVertices = nullptr;
    uint16_t* newIndices = nullptr;
    if (model.vertexCount > 0)
        newVertices = new (std::nothrow) NVec3[size_t(model.vertexCount)];
    if (model.indexCount > 0)
        newIndices = new (std::nothrow) uint16_t[size_t(model.indexCount)];
    if ((model.vertexCount > 0 && newVertices == nullptr) || (model.indexCount > 0 && newIndices == nullptr))
    {
        // Deleting a null array does nothing, so both are freed whichever allocation failed.
        delete[] newVertices;
        delete[] newIndices;
        NLogger::Log(FormatTempString("Collision mesh \"%s\" is too large.", path));
        return false;
    }
    // Three consecutive floats per vertex: with scale 8 a stored (1, 0.5, 0) becomes (8, 4, 0).
    for (int i = 0; i < model.vertexCount; ++i)
        newVertices[i] = NVec3(positions[i * 3] * scale, positions[i * 3 + 1] * scale, positions[i * 3 + 2] * scale);
    for (int i = 0; i < model.indexCount; ++i)
        newIndices[i] = model.indices[i];
    // The members change only after both arrays are filled.
    vertices = newVertices;
    indices = newIndices;
    vertexCount = model.vertexCount;
    indexCount = model.indexCount;
    // Unbaked, the stored bounds stay in the mesh's own space and GetBounds applies the
    // controller's scale and rotation on each call.
    ComputeBounds(false);
    return true;
}

// ---- Bounds ---------------------------------------------------------------------

void NCollisionTriMesh::ComputeBounds(bool bake)
{
    // The flag is kept even without a controller; the bounds are then untransformed, and GetBounds
    // will not transform them later either.
    baked = bake;
    NCollisionInterfaceController* controller = GetController();
    const bool transform = bake && controller != nullptr;
    const NVec3 scale = GetPlacedScale();
    const NMatrix rotation = GetPlacedRotation();
    // Starts inverted at 10000 and -10000 so the first vertex sets both corners; with no vertices
    // min stays at 10000 and max at -10000.
    CollisionBounds bounds = {NVec3(10000.0f, 10000.0f, 10000.0f), NVec3(-10000.0f, -10000.0f, -10000.0f)};
    for (int i = 0; i < vertexCount; ++i)
        Include(bounds, transform ? TransformPoint(rotation, MulPerAxis(scale, vertices[i])) : vertices[i]);
    boundsMin = bounds.min;
    boundsMax = bounds.max;
}

CollisionBounds NCollisionTriMesh::GetBounds()
{
    if (baked)
        return {boundsMin, boundsMax};
    const NVec3 scale = GetPlacedScale();
    const NMatrix rotation = GetPlacedRotation();
    // Scaling is per axis, so a negative component can swap the ends: min.x -1 and max.x 2 under
    // scale -1 give 1 and -2, which Include puts back as -2 to 1.
    const NVec3 scaledMin = MulPerAxis(boundsMin, scale);
    const NVec3 scaledMax = MulPerAxis(boundsMax, scale);
    CollisionBounds bounds = {scaledMin, scaledMin};
    Include(bounds, scaledMax);
    // Bit 0 of corner picks x, bit 1 y, bit 2 z: corner 5 (binary 101) is (max.x, min.y, max.z);
    // the result covers all eight rotated corners as well as the unrotated scaled ones.
    for (int corner = 0; corner < 8; ++corner)
    {
        const NVec3 point((corner & 1) != 0 ? scaledMax.x : scaledMin.x, (corner & 2) != 0 ? scaledMax.y : scaledMin.y,
                          (corner & 4) != 0 ? scaledMax.z : scaledMin.z);
        Include(bounds, TransformPoint(rotation, point));
    }
    return bounds;
}

CollisionBounds NCollisionTriMesh::GetSweptBounds(const NVec3&, const NVec3&)
{
    return {};
}

bool NCollisionTriMesh::Overlaps(NCollisionInterface*, const NVec3&)
{
    return false;
}

// ---- Expansion ------------------------------------------------------------------

bool NCollisionTriMesh::Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface*)
{
    // Only points and spheres get pieces; anything else returns true with nothing added.
    const bool againstPoint = Cast<NCollisionPoint>(other) != nullptr;
    NCollisionSphere* sphere = Cast<NCollisionSphere>(other);
    if (!againstPoint && sphere == nullptr)
        return true;
    const NVec3 position = GetPlacedPosition();
    const NVec3 scale = GetPlacedScale();
    const NMatrix rotation = GetPlacedRotation();
    // A point meets the triangles themselves, so it counts as radius zero.
    const float radius = sphere != nullptr ? sphere->GetScaledRadius() : 0.0f;
    // Each vertex is rotated, then scaled per axis, then moved to the controller's position.
    auto place = [&](uint16_t index) { return Add(position, MulPerAxis(scale, TransformPoint(rotation, vertices[index]))); };
    // Whole triangles only: a trailing partial one is left out.
    for (int i = 0; i + 2 < indexCount; i += 3)
    {
        const NVec3 a = place(indices[i]);
        const NVec3 b = place(indices[i + 1]);
        const NVec3 c = place(indices[i + 2]);
        if (againstPoint)
        {
            list.push(NExpandedCollision::Triangle(a, b, c));
            continue;
        }
        // A, B, C counter-clockwise makes this normal point to the front; a degenerate triangle
        // gets a zero normal, and its lifted triangle stays where it is.
        const NVec3 normal = NormalizeOrZero(Cross(NormalizeOrZero(Sub(b, a)), NormalizeOrZero(Sub(c, a))));
        const NVec3 lift = Scale(normal, radius);
        list.push(NExpandedCollision::Triangle(Add(a, lift), Add(b, lift), Add(c, lift)));
        // The corner spheres and edge cylinders round off the lifted triangle's rims, so together
        // the seven pieces cover every place within the radius of the triangle.
        list.push(NExpandedCollision::Sphere(a, radius));
        list.push(NExpandedCollision::Sphere(b, radius));
        list.push(NExpandedCollision::Sphere(c, radius));
        list.push(NExpandedCollision::Cylinder(a, b, radius));
        list.push(NExpandedCollision::Cylinder(b, c, radius));
        list.push(NExpandedCollision::Cylinder(c, a, radius));
    }
    return true;
}
