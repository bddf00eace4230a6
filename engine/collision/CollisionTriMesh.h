#pragma once
// A collision primitive for arbitrary static geometry: triangles loaded from
// the positions and indices of a ".m3d" model, placed, rotated and scaled by
// the controller (rotation first, then the per-axis scale, then the
// position). Against a moving point it expands into its triangles; against a
// moving sphere of radius R into the exact Minkowski pieces of each triangle:
// the triangle lifted by R along its normal, a sphere at each corner and a
// cylinder along each edge. Triangles are one-sided: the front is the side
// from which A, B, C run counter-clockwise.
//
//     NCollisionTriMesh* mesh = new NCollisionTriMesh();
//     mesh->SetController(spatial);
//     mesh->LoadM3DMesh("Models/Ramp.m3d", 8.0f);

#include <cstdint>

#include "engine/collision/CollisionInterface.h"
#include "engine/foundation/Matrix.h"

class NCollisionTriMesh : public NCollisionInstance {
    DECLARE_RTTI(NCollisionTriMesh, NCollisionInstance)
public:
    NCollisionTriMesh() = default;
    ~NCollisionTriMesh() override;

    // Replaces the mesh by the file's positions (times scale) and indices,
    // read through the renderer's model reader, and computes unbaked bounds.
    // A missing or malformed file, or one without positions, leaves the mesh
    // empty (one log line) and the stored bounds as they were; false then.
    bool LoadM3DMesh(const char* path, float scale);
    // Recomputes the stored bounds from the vertices: baked with a controller
    // takes in its scale and rotation (not its position), so that GetBounds
    // need not. With no vertices min stays above max.
    void ComputeBounds(bool baked);

    // One triangle per triangle against a point, seven pieces per triangle
    // against a sphere, nothing against anything else. A trailing partial
    // triangle is ignored.
    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) override;
    bool Overlaps(NCollisionInterface* other, const NVec3& otherPosition) override;
    // Relative to the controller's position: the stored bounds, scaled and
    // rotated by the controller unless baked.
    CollisionBounds GetBounds() override;
    // A mesh is not meant to be swept: the all-zero box.
    CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) override;

    int GetVertexCount() const { return vertexCount; }
    const NVec3* GetVertices() const { return vertices; }
    int GetIndexCount() const { return indexCount; }
    const uint16_t* GetIndices() const { return indices; }
    bool IsBaked() const { return baked; }

private:
    void FreeMesh();
    // The controller's rotation as a matrix for TransformPoint; identity
    // without a controller.
    NMatrix GetPlacedRotation();

    NVec3* vertices = nullptr;   // owned, in the primitive's own space, load scale applied
    uint16_t* indices = nullptr; // owned, each below vertexCount
    int vertexCount = 0;
    int indexCount = 0;
    NVec3 boundsMin;
    NVec3 boundsMax;
    bool baked = false;
};
