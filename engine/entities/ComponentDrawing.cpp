// Owned renderables and their "wvpMat" (see ComponentDrawing.h).

#include "engine/entities/ComponentDrawing.h"

#include "engine/entities/CameraComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"

// A function-local static, built on the first call, so every caller shares one hashed name.
const NHashedString& WorldViewProjectionParamName()
{
    static const NHashedString WvpMat("wvpMat");
    return WvpMat;
}

NMatrix WorldViewProjection(NComponent* component, const NMatrix& world)
{
    // Only the component's own entity is searched; a missing camera component and one whose camera
    // is still null both fall back to the plain world matrix.
    NCameraComponent* cameraComponent = FindComponent<NCameraComponent>(component);
    NCamera* camera = cameraComponent != nullptr ? cameraComponent->GetCamera() : nullptr;
    if (camera != nullptr)
        return MatrixMultiply(world, camera->GetViewProjectionMatrix());
    return world;
}

void DestroyOwnedRenderable(NRenderableInterface*& slot)
{
    NRenderableInterface* renderable = slot;
    slot = nullptr;
    if (renderable == nullptr)
        return;
    // Without a renderer instance there are no render groups to leave, so the renderable is only
    // deleted.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(renderable);
    delete renderable;
}

void ReplaceOwnedRenderable(NRenderableInterface*& slot, NRenderableInterface* renderable,
                            NShaderParamInformant* informant)
{
    // Handing in the renderable the slot already holds returns here; going on would delete it and
    // then store the deleted pointer.
    if (renderable == slot)
        return;
    DestroyOwnedRenderable(slot);
    slot = renderable;
    if (renderable != nullptr)
        renderable->SetParentInformant(informant);
}
