#pragma once
// The two fixed entities that draw the active region, made once by the
// render pipeline's build and kept for the run:
//
//  - WorldEntity draws the static and custom tiles (WorldMesh) and owns the
//    region's collision lines ("LD_%d" in its collision component, placed by
//    its spatial component);
//  - DynWorldEntity draws the animated tiles (DynWorldMesh).
//
// Each holds four meshes, registered by name in its renderable component:
//
//     "Mesh1Back"  "World Background Group"  shown
//     "Mesh2Back"  "World Background Group"  hidden
//     "Mesh1Fore"  "World Foreground Group"  shown
//     "Mesh2Fore"  "World Foreground Group"  hidden
//
// Which of each pair is current is only a name the entity keeps: leaving a
// room through an edge swaps them, so the region left stays on screen in
// the other meshes (drawn with the second 2-D camera) while room activation
// builds the new one into the current meshes. The meshes' groups and names
// never change. Each mesh has its own WorldMaterial (made only while the
// renderer runs) and asks its entity for "wvpMat" and the anaglyph values.
//
// Main thread only.

#include "engine/entities/Entity.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/ShaderParams.h"
#include "game/world/WorldMap.h"

class NCameraComponent;
class NCollisionComponent;
class NRenderableComponent;
class NRenderableInterface;
class NSpatialComponent;

// The current / other names of the four meshes and what both entities do
// with them.
struct WorldMeshNames {
    NHashedString currentBack = NHashedString("Mesh1Back");
    NHashedString otherBack = NHashedString("Mesh2Back");
    NHashedString currentFore = NHashedString("Mesh1Fore");
    NHashedString otherFore = NHashedString("Mesh2Fore");
    NRenderableInterface* otherBackMesh = nullptr;
    NRenderableInterface* otherForeMesh = nullptr;
};

class WorldEntity : public NEntity, public NShaderParamInformant {
    DECLARE_RTTI(WorldEntity, NEntity)
public:
    WorldEntity();
    // Deletes the meshes' materials and the meshes; the lines go with the
    // collision component.
    ~WorldEntity() override;

    // The segments become the collision lines (the old ones go first), then
    // the current meshes are shown and built for rooms first..end.
    virtual void Build(const NUtilVector<CollisionSegment>& segments, const WorldMap* map, const RoomCoords& first,
                       const RoomCoords& end);

    void SwapMeshes();
    void HideOtherMeshes();
    // The current meshes shown or hidden, the other ones hidden.
    void SetMeshesVisible(bool visible);
    void ShowCurrentMeshes();
    void HideCurrentMeshes();

    // "wvpMat" (the second 2-D camera's for the other meshes, the camera
    // component's, shake included, for the rest) and the anaglyph values.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NRenderableComponent* renderables = nullptr;
    NCameraComponent* camera = nullptr;
    NCollisionComponent* collision = nullptr;
    NSpatialComponent* spatial = nullptr;
    WorldMeshNames names;
};

class DynWorldEntity : public NEntity, public NShaderParamInformant {
    DECLARE_RTTI(DynWorldEntity, NEntity)
public:
    DynWorldEntity();
    ~DynWorldEntity() override;

    // The current meshes shown and their animated cells collected; the
    // segments are not used.
    virtual void Build(const NUtilVector<CollisionSegment>& segments, const WorldMap* map, const RoomCoords& first,
                       const RoomCoords& end);

    void SwapMeshes();
    void HideOtherMeshes();
    void SetMeshesVisible(bool visible);
    void ShowCurrentMeshes();
    void HideCurrentMeshes();
    // Forgets the animated cells of all four meshes: their tiles are going.
    void ClearAnimatedTiles();

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NRenderableComponent* renderables = nullptr;
    NCameraComponent* camera = nullptr;
    WorldMeshNames names;
};
