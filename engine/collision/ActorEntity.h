#pragma once
// Entities that tick and answer shader parameters themselves.
//
// NActorEntity is the base of the engine's plain entity and of the game's own
// entity classes: an entity that is also a game tickable (fixed step and
// per-frame game pass, registered for its whole life) and a shader-parameter
// informant.
//
// NPlainEntity is a ready-made actor that holds renderables (meshes with
// materials in named render groups) at a place: the game's render pipeline
// keeps the quads and meshes of its passes in plain entities. It always has
// a renderable, a camera (the game's main camera) and a spatial component;
// it moves and blends its spatial state every step and answers its
// renderables' "wvpMat" and "worldMat". Its renderables belong to whoever
// made them: destroying the entity only takes them out of their groups.

#include <cstdint>

#include "engine/entities/Entity.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/TickMgr.h"
#include "engine/renderer/ShaderParams.h"

class NMaterial;
class NRenderableInterface;

class NActorEntity : public NEntity, public NTickableGameFixed, public NShaderParamInformant {
    DECLARE_RTTI(NActorEntity, NEntity)
public:
    // Ticked from here on, in the fixed step and the per-frame game pass.
    NActorEntity();
    ~NActorEntity() override;

    void PreTick(uint8_t mask, float timeStep) override = 0;
    void Tick(uint8_t mask, float timeStep) override = 0;
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override = 0;
};

class NPlainEntity : public NActorEntity {
    DECLARE_RTTI(NPlainEntity, NActorEntity)
public:
    // Adds the renderable, camera and spatial components, in that order; the
    // camera is the game's main camera.
    NPlainEntity();
    // Takes every renderable out of its groups without deleting it, and
    // unparents the ones it parented.
    ~NPlainEntity() override;

    // Parents the renderable to this entity, gives it the material (a null
    // one keeps its own), puts it into the group and stores it under the
    // next "__PLAIN_%d" name of the run. A null renderable is ignored.
    void AddRenderable(NRenderableInterface* renderable, NMaterial* material, const NHashedString& group);

    void PreTick(uint8_t, float) override {}
    // Fixed step: one movement step. Per-frame game pass: the drawn state
    // blended with the game's fixed-step blend factor.
    void Tick(uint8_t mask, float timeStep) override;
    // "wvpMat": world x the view-projection of the pass's camera; "worldMat":
    // the world matrix; other names go to the parent informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NHashedString GetRenderGroup() const { return renderGroup; }
    // The number the next renderable of any plain entity will be named with;
    // counts from 0 for the whole run.
    static int GetNextRenderableNumber() { return nextRenderableNumber; }

private:
    NHashedString renderGroup;  // of the renderable added last

    static inline int nextRenderableNumber = 0;
};
