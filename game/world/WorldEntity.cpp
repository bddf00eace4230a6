// The room world's two drawing entities (see WorldEntity.h).

#include "game/world/WorldEntity.h"

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/RenderHost.h"
#include "game/world/CollisionLineDef.h"
#include "game/world/WorldMesh.h"

namespace {

// The lines' names "LD_0", "LD_1", ...: interned once, not at every room
// activation for each of a region's hundreds of lines.
const NHashedString& LineName(uint32_t index)
{
    // The cache grows on demand, and each new entry is formatted from the current count, so entry
    // i is always "LD_i". Asking for index 5 on an empty cache interns LD_0 through LD_5.
    static NUtilVector<NHashedString> names;
    while (names.count <= index)
        names.push(NHashedString(FormatTempString("LD_%u", names.count)));
    return names[index];
}

// name is the mesh's key in the renderable component, group is the render group it joins, and
// shown is its visibility when it is made.
struct MeshSlot {
    const char* name;
    const char* group;
    bool shown;
};

// In the order they are made.
const MeshSlot kMeshSlots[] = {
    {"Mesh1Back", "World Background Group", true},
    {"Mesh2Back", "World Background Group", false},
    {"Mesh1Fore", "World Foreground Group", true},
    {"Mesh2Fore", "World Foreground Group", false},
};

template <class Mesh>
void CreateMeshes(NRenderableComponent* renderables, NShaderParamInformant* informant, WorldMeshNames& names)
{
    // Without a renderer the meshes are still made and registered, but they get no material and
    // join no group. With a renderer that is not yet initialised, they join their group but still
    // get no material.
    NRenderer* renderer = NRenderer::PeekInstance();
    const bool drawing = renderer != nullptr && renderer->IsInitialised();
    for (const MeshSlot& slot : kMeshSlots) {
        Mesh* mesh = new Mesh();
        if (drawing)
            mesh->material = new WorldMaterial();
        mesh->SetParentInformant(informant);
        mesh->visible = slot.shown;
        if (renderer != nullptr)
            renderer->AddToRenderGroup(mesh, NHashedString(slot.group));
        renderables->SetRenderable(mesh, NHashedString(slot.name));
    }
    // These are cached only after all four meshes are registered. InformWorldParam compares a
    // requesting mesh against these pointers to decide which camera's matrix it gets.
    names.otherBackMesh = renderables->GetRenderable(names.otherBack);
    names.otherForeMesh = renderables->GetRenderable(names.otherFore);
}

// The entity owns the materials; the meshes go with the register.
void DestroyMeshes(NRenderableComponent* renderables)
{
    if (renderables == nullptr)
        return;
    for (const MeshSlot& slot : kMeshSlots) {
        if (NRenderableInterface* mesh = renderables->GetRenderable(NHashedString(slot.name))) {
            // Each material is freed and nulled before DestroyRenderables takes the meshes, so no
            // mesh is left pointing at a freed material.
            delete mesh->material;
            mesh->material = nullptr;
        }
    }
    renderables->DestroyRenderables();
}

void SetShown(NRenderableComponent* renderables, const NHashedString& name, bool shown)
{
    // A name with no registered mesh is ignored.
    if (NRenderableInterface* mesh = renderables->GetRenderable(name))
        mesh->visible = shown;
}

void Swap(NRenderableComponent* renderables, WorldMeshNames& names)
{
    // Only the names trade places, never the meshes. After one swap, current is
    // Mesh2Back/Mesh2Fore and other is Mesh1Back/Mesh1Fore; the cached other pointers are
    // refreshed so the wvpMat choice follows the new other pair. A second swap restores the start.
    const NHashedString back = names.currentBack;
    names.currentBack = names.otherBack;
    names.otherBack = back;
    names.otherBackMesh = renderables->GetRenderable(names.otherBack);
    const NHashedString fore = names.currentFore;
    names.currentFore = names.otherFore;
    names.otherFore = fore;
    names.otherForeMesh = renderables->GetRenderable(names.otherFore);
}

void SetCurrentShown(NRenderableComponent* renderables, const WorldMeshNames& names, bool shown)
{
    SetShown(renderables, names.currentBack, shown);
    SetShown(renderables, names.currentFore, shown);
}

void HideOther(NRenderableComponent* renderables, const WorldMeshNames& names)
{
    SetShown(renderables, names.otherBack, false);
    SetShown(renderables, names.otherFore, false);
}

// The camera component's camera: the game's first 2-D camera.
NCameraComponent* AddCamera(NEntity& entity)
{
    NCameraComponent* camera = entity.AddComponent<NCameraComponent>();
    camera->SetCamera(NEntitiesHost::Get().GetDefaultCameraForComponents());
    return camera;
}

bool InformWorldParam(NShaderParamMapping* mapping, NShaderParamInformant* requester, const WorldMeshNames& names,
                      const NCameraComponent* camera)
{
    static const NHashedString WvpMatName("wvpMat");
    if (mapping->name == WvpMatName) {
        // A null requester, or any mesh outside the other pair, gets the camera component's
        // matrix. The other pair uses the second 2-D camera only while that camera exists, and
        // otherwise falls back to the component's matrix too.
        const bool other = requester != nullptr && (requester == names.otherBackMesh || requester == names.otherForeMesh);
        NCamera* second = GameRenderHost::Get().GetRenderObjects().cameras2D[1];
        if (other && second != nullptr)
            mapping->SetMatrix(second->GetViewProjectionMatrix());
        else
            mapping->SetMatrix(camera != nullptr ? camera->GetCameraMatrix() : NMatrix());
        // wvpMat is always answered here and never reaches the base informant. Every other mapping
        // is offered to the anaglyph values, and the callers fall back to the base only when that
        // returns false.
        return true;
    }
    return InformAnaglyphParam(mapping, AnaglyphStyle{0.5f, true, true});
}

}  // namespace

// ============================================================================
// WorldEntity
// ============================================================================

WorldEntity::WorldEntity()
{
    // The renderable component must exist before CreateMeshes registers into it. The entity is the
    // meshes' parent informant, so their parameter requests come to its InformShaderParam.
    renderables = AddComponent<NRenderableComponent>();
    camera = AddCamera(*this);
    collision = AddComponent<NCollisionComponent>();
    spatial = AddComponent<NSpatialComponent>();
    CreateMeshes<WorldMesh>(renderables, this, names);
}

WorldEntity::~WorldEntity()
{
    DestroyMeshes(renderables);
    if (collision != nullptr)
        collision->DestroyPrimitives();
}

void WorldEntity::Build(const NUtilVector<CollisionSegment>& segments, const WorldMap* map, const RoomCoords& first,
                        const RoomCoords& end)
{
    // The old lines go before the new ones are added, so a region with fewer segments leaves none
    // behind, and the names restart at LD_0 on every build.
    collision->DestroyPrimitives();
    for (uint32_t index = 0; index < segments.count; ++index) {
        CollisionLineDef* line = new CollisionLineDef(segments[index]);
        line->SetController(spatial);
        collision->SetPrimitive(line, LineName(index));
    }
    // Without a map only the collision is rebuilt; the meshes keep what they showed.
    if (map == nullptr)
        return;
    for (const bool fore : {false, true}) {
        // The static_cast relies on the current names always naming meshes the constructor made as
        // WorldMesh; Swap only exchanges those names.
        WorldMesh* mesh =
            static_cast<WorldMesh*>(renderables->GetRenderable(fore ? names.currentFore : names.currentBack));
        if (mesh == nullptr)
            continue;
        // After a swap the current pair may be the pair that was created hidden, so it is made
        // visible here.
        mesh->visible = true;
        mesh->Build(*map, first, end, fore);
    }
}

void WorldEntity::SwapMeshes() { Swap(renderables, names); }
void WorldEntity::HideOtherMeshes() { HideOther(renderables, names); }

void WorldEntity::SetMeshesVisible(bool visible)
{
    SetCurrentShown(renderables, names, visible);
    // The other pair is hidden whichever way visible goes, so the old room never stays on screen
    // after this call.
    HideOther(renderables, names);
}

void WorldEntity::ShowCurrentMeshes() { SetCurrentShown(renderables, names, true); }
void WorldEntity::HideCurrentMeshes() { SetCurrentShown(renderables, names, false); }

bool WorldEntity::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                    NShaderParamInformant* requester)
{
    if (InformWorldParam(mapping, requester, names, camera))
        return true;
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// DynWorldEntity
// ============================================================================

DynWorldEntity::DynWorldEntity()
{
    renderables = AddComponent<NRenderableComponent>();
    camera = AddCamera(*this);
    CreateMeshes<DynWorldMesh>(renderables, this, names);
}

DynWorldEntity::~DynWorldEntity() { DestroyMeshes(renderables); }

void DynWorldEntity::Build(const NUtilVector<CollisionSegment>&, const WorldMap* map, const RoomCoords& first,
                           const RoomCoords& end)
{
    if (map == nullptr)
        return;
    for (const bool fore : {false, true}) {
        DynWorldMesh* mesh =
            static_cast<DynWorldMesh*>(renderables->GetRenderable(fore ? names.currentFore : names.currentBack));
        if (mesh == nullptr)
            continue;
        mesh->visible = true;
        // Dynamic meshes only collect their animated cells from the rooms; nothing here builds
        // collision.
        mesh->CollectTiles(*map, first, end, fore);
    }
}

void DynWorldEntity::SwapMeshes() { Swap(renderables, names); }
void DynWorldEntity::HideOtherMeshes() { HideOther(renderables, names); }

void DynWorldEntity::SetMeshesVisible(bool visible)
{
    SetCurrentShown(renderables, names, visible);
    HideOther(renderables, names);
}

void DynWorldEntity::ShowCurrentMeshes() { SetCurrentShown(renderables, names, true); }
void DynWorldEntity::HideCurrentMeshes() { SetCurrentShown(renderables, names, false); }

void DynWorldEntity::ClearAnimatedTiles()
{
    // All four meshes are cleared, the other pair included, since either pair may still hold cells
    // into tile sets that WorldMap::Reset is about to empty.
    for (const NHashedString& name : {names.currentBack, names.currentFore, names.otherBack, names.otherFore}) {
        if (DynWorldMesh* mesh = static_cast<DynWorldMesh*>(renderables->GetRenderable(name)))
            mesh->ClearTiles();
    }
}

bool DynWorldEntity::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                       NShaderParamInformant* requester)
{
    if (InformWorldParam(mapping, requester, names, camera))
        return true;
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
