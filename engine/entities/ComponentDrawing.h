#pragma once
// What the components that draw a renderable of their own share (the melee
// weapon, the blob shadow): owning that renderable, and answering its
// "wvpMat" as a world matrix times the view-projection of the camera held by
// the entity's camera component. An entity without a camera component draws
// with the world matrix alone.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"

class NComponent;
class NRenderableInterface;
class NShaderParamInformant;
class NShaderParamMapping;

// The id of the "wvpMat" parameter.
const NHashedString& WorldViewProjectionParamName();

// world x the view-projection of the component's entity's camera, or world
// alone when the entity has no camera component or it holds no camera.
NMatrix WorldViewProjection(NComponent* component, const NMatrix& world);

// Takes the renderable in slot out of every render group and deletes it;
// the slot becomes null.
void DestroyOwnedRenderable(NRenderableInterface*& slot);

// Destroys what slot holds, then owns the renderable (null allowed), whose
// parameters the informant now answers first.
void ReplaceOwnedRenderable(NRenderableInterface*& slot, NRenderableInterface* renderable,
                            NShaderParamInformant* informant);
