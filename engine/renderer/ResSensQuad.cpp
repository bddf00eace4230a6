// The resolution-following full-screen quad (see ResSensQuad.h).

#include "engine/renderer/ResSensQuad.h"

#include "engine/renderer/RendererHost.h"

NResSensQuad::NResSensQuad() : NResSensQuad(false, 1.0f, 1.0f) {}

NResSensQuad::NResSensQuad(bool newUseActualBackBuffer, float newWidthFactor, float newHeightFactor)
    : NMesh(), NResolutionSensitive(), widthFactor(newWidthFactor), heightFactor(newHeightFactor),
      useActualBackBuffer(newUseActualBackBuffer) {
    // Buffers are built at once, at the host's current size. Later sizes arrive through
    // OnResolutionChanged.
    const NRendererHost& host = NRendererHost::Get();
    Rebuild(host.GetBackBufferWidth(), host.GetBackBufferHeight());
}

NResSensQuad::~NResSensQuad() {
    ReleaseBuffers();
}

void NResSensQuad::Rebuild(int width, int height) {
    // The old buffers are freed first, so each rebuild leaves one set.
    ReleaseBuffers();
    // The window's pixel size replaces the size passed in. With factors 0.5 and a 1280x720 size,
    // the quad is built for 640x360.
    if (useActualBackBuffer) {
        const NRendererHost& host = NRendererHost::Get();
        width = host.GetWindowPixelWidth();
        height = host.GetWindowPixelHeight();
    }
    // The builder spans -1..1 whatever the size it is given.
    BuildQuadMesh(this, int(float(width) * widthFactor), int(float(height) * heightFactor), false);
}

void NResSensQuad::OnResolutionChanged(int gameWidth, int gameHeight) {
    Rebuild(gameWidth, gameHeight);
}
