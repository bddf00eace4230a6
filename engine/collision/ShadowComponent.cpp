// The blob shadow's placement.

#include "engine/collision/ShadowComponent.h"

#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentDrawing.h"
#include "engine/entities/LogicCore.h"

using namespace collision;

NShadowComponent::NShadowComponent() : scale(1.0f), frozen(false), shadow(nullptr)
{
    // The probe is owned by this component and configured once; it is swept downward each time the
    // shadow matrix is computed.
    probe = new NCollisionPoint();
    probe->SetCollisionResponseType(RESPONSE_SLIDE);
    probe->SetCollisionFilterType(1);
    probe->SetCollision(true);
}

NShadowComponent::~NShadowComponent()
{
    DestroyOwnedRenderable(shadow);
    delete probe;
}

NHashedString NShadowComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagShadow("Shadow");
    return StdTagShadow;
}

void NShadowComponent::Serialize(NDefFileNode&) {}

NMatrix NShadowComponent::ComputeShadowMatrix()
{
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (spatial == nullptr)
        return MatrixIdentity();
    // The render state is used, so the shadow follows the blended drawn position rather than the
    // fixed-step one.
    const SpatialState& drawn = spatial->GetRenderState();
    NVec3 position = drawn.position;
    NQuaternion tilt;

    NGameOctree* world = NGameOctree::GetInstance();
    NCollisionScratch scratch;
    NUtilVector<NCollisionResult>& results = scratch.Results();
    const NVec3 below(position.x, position.y, position.z - kProbeDepth);
    // The sweep goes from the drawn position to kProbeDepth below it, stopping at the first hit
    // and testing every filter bit. A false return is treated as a hit, and results[0] is read.
    if (!world->SweepCollision(results, probe, position, below, SWEEP_STOP_AT_HIT, 0xFFFFFFFFu)) {
        // Lie on the surface, its normal as the shadow's up axis.
        const NVec3 normal = results[0].normal;
        position = results[0].position;
        // For a flat floor with normal (0,0,1), across is (0,1,0) and along is (1,0,0), so the
        // tilt is the identity. A normal along ±x gives zero axes.
        const NVec3 across = NormalizeOrZero(Cross(normal, NVec3(1.0f, 0.0f, 0.0f)));
        const NVec3 along = NormalizeOrZero(Cross(across, normal));
        tilt = NQuaternion(MatrixFromAxes(along, across, normal));
    }
    // Just under the surface, so the blob does not fight with it for depth.
    position.z -= world->GetSkinWidth();
    // The size is the entity's drawn scale times this shadow's own scale factor.
    const NVec3 size = Scale(drawn.scale, scale);
    NMatrix shadowMatrix = MatrixMultiply(MatrixScale(size), tilt.ToMatrix(false));
    return MatrixMultiply(shadowMatrix, MatrixTranslation(position));
}

void NShadowComponent::SetFrozen(bool freeze)
{
    // The matrix is computed only on the change from live to frozen.
    if (!frozen && freeze)
        keptMatrix = ComputeShadowMatrix();
    frozen = freeze;
}

void NShadowComponent::RefreshFrozenMatrix()
{
    if (frozen)
        keptMatrix = ComputeShadowMatrix();
}

bool NShadowComponent::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                         NShaderParamInformant* requester)
{
    if (mapping->name == WorldViewProjectionParamName()) {
        // A frozen shadow skips the probe sweep when drawn.
        mapping->SetMatrix(WorldViewProjection(this, frozen ? keptMatrix : ComputeShadowMatrix()));
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

void NShadowComponent::SetShadowRenderable(NRenderableInterface* renderable)
{
    ReplaceOwnedRenderable(shadow, renderable, this);
}
