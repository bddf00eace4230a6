// Resolution-sensitive objects: membership of the game object's list.

#include "engine/renderer/ResolutionSensitive.h"

#include "engine/shell/BaseGame.h"

NResolutionSensitive::NResolutionSensitive() {
    NBaseGame* game = NBaseGame::GetInstance();
    if (game != nullptr)
        game->resolutionSensitiveObjects.pushUniqueElement(this);
}

NResolutionSensitive::~NResolutionSensitive() {
    // The game object may already be gone at the end of the run.
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game != nullptr)
        game->resolutionSensitiveObjects.eraseElement(this);
}
