// The resolution-following full-screen quad (see ResSensQuad.h).

#include "engine/renderer/ResSensQuad.h"

#include "engine/shell/BaseGame.h"

NResSensQuad::NResSensQuad() : NResSensQuad(false, 1.0f, 1.0f) {}

NResSensQuad::NResSensQuad(bool newUseActualBackBuffer, float newWidthFactor, float newHeightFactor)
    : NMesh(), NResolutionSensitive(), widthFactor(newWidthFactor), heightFactor(newHeightFactor),
      useActualBackBuffer(newUseActualBackBuffer) {
    NBaseGame* game = NBaseGame::PeekInstance();
    Rebuild(game != nullptr ? game->backBufferWidth : 0, game != nullptr ? game->backBufferHeight : 0);
}

NResSensQuad::~NResSensQuad() {
    ReleaseBuffers();
}

void NResSensQuad::Rebuild(int width, int height) {
    ReleaseBuffers();
    if (useActualBackBuffer) {
        if (NBaseGame* game = NBaseGame::PeekInstance()) {
            width = game->windowWidth;
            height = game->windowHeight;
        }
    }
    // The builder spans -1..1 whatever the size it is given.
    BuildQuadMesh(this, int(float(width) * widthFactor), int(float(height) * heightFactor), false);
}

void NResSensQuad::OnResolutionChanged(int gameWidth, int gameHeight) {
    Rebuild(gameWidth, gameHeight);
}
