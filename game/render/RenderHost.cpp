// The game picture's host (see RenderHost.h).

#include "game/render/RenderHost.h"

#include "engine/foundation/Core.h"

GameRenderHost* GameRenderHost::PeekInstance()
{
    return dynamic_cast<GameRenderHost*>(NCore::PeekInstance());
}
