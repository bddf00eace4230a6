#pragma once
// A blob shadow under an entity. Each time the shadow is drawn a collision
// point drops 100 units straight down (-z) from the entity's drawn position;
// the shadow lies on what it meets, tilted to the surface, just under it by
// the collision world's skin width, and scaled with the entity. With nothing
// below it stays at the entity's own place. Frozen, the shadow keeps the
// placement of the moment it was frozen (an item come to rest) until it is
// unfrozen.
//
// Reads no keys of its own; saves nothing (a reload starts live).

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/ShaderParams.h"

class NCollisionPoint;
class NRenderableInterface;

class NShadowComponent : public NSerialComponent, public NShaderParamInformant {
    DECLARE_RTTI(NShadowComponent, NSerialComponent)
public:
    // How far below the entity a surface still catches the shadow.
    static constexpr float kProbeDepth = 100.0f;

    // Live, scale 1, with the probe in the collision world (slide response,
    // filter type 1, no controller).
    NShadowComponent();
    // Destroys the shadow renderable and the probe.
    ~NShadowComponent() override;

    // "Shadow"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The shadow's world matrix: size x tilt x place. The identity without a
    // spatial component.
    NMatrix ComputeShadowMatrix();
    // Freezing a live shadow keeps its matrix of now; freezing a frozen one
    // keeps the old matrix; unfreezing goes back to probing every draw.
    void SetFrozen(bool freeze);
    bool IsFrozen() const { return frozen; }
    // While frozen, keeps the matrix of now; otherwise nothing.
    void RefreshFrozenMatrix();
    const NMatrix& GetKeptMatrix() const { return keptMatrix; }

    // "wvpMat": the kept matrix when frozen, else a fresh one, times the
    // entity's camera's view-projection; every other name goes up the
    // parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // Owns the renderable (null removes the old one) and answers its
    // parameters first; the renderable it replaces is destroyed.
    void SetShadowRenderable(NRenderableInterface* renderable);
    NRenderableInterface* GetShadowRenderable() const { return shadow; }

    float scale;  // shadow size relative to the entity's

private:
    bool frozen;
    NMatrix keptMatrix;
    NRenderableInterface* shadow;  // owned
    NCollisionPoint* probe;        // owned
};
