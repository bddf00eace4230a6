#pragma once
// NResSensQuad: a full-screen quad mesh that follows the game resolution, for
// the passes that carry one full-screen picture into the next (pre-HUD,
// final). Every resolution change gives it new buffers; the quad itself spans
// -1..1 in clip space whatever the size, so the picture stays full-screen.
//
// It owns its buffers (unlike a plain NMesh) and joins the game object's list
// of resolution-sensitive objects for its lifetime. Needs the renderer's GL
// context from construction to destruction.

#include "engine/renderer/Mesh.h"
#include "engine/renderer/ResolutionSensitive.h"

class NResSensQuad : public NMesh, public NResolutionSensitive {
public:
    // Factors 1 and 1, sized from the game resolution.
    NResSensQuad();
    // With useActualBackBuffer the size comes from the back buffer the
    // renderer was given instead of the game resolution.
    NResSensQuad(bool useActualBackBuffer, float widthFactor, float heightFactor);
    ~NResSensQuad() override;

    // Frees the buffers and builds the quad again for width x height.
    void Rebuild(int width, int height);
    void OnResolutionChanged(int gameWidth, int gameHeight) override;

    float widthFactor;
    float heightFactor;
    bool useActualBackBuffer;
};
