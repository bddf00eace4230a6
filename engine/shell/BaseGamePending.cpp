// Game-object operations whose substance belongs to services that are not in
// the engine yet, beside the makers of the engine's materials and depth
// backdrop. Each moves out to its service's source file as that service is
// written, and this file shrinks away.

#include <SDL_video.h>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/DepthBackdrop.h"
#include "engine/renderer/PassMaterials.h"
#include "engine/shell/BaseGame.h"

// ---- Assets and materials -----------------------------------------------------

NEntity* NBaseGame::GetNewDepthBackdropEntity() { return new NDepthBackdrop(); }
NMaterial* NBaseGame::GetNewDepthBackdropMaterial() { return new NDepthBackdropMaterial(); }
NRenderable* NBaseGame::GetNewDepthBackdropRenderable() { return new NDepthBackdropQuad(); }
// The pass materials pick up the current [Video] settings when created.
NMaterial* NBaseGame::GetNewPreHUDPassMaterial() { return new NPreHUDPassMaterial(videoFlags.fxaa); }
NMaterial* NBaseGame::GetNewFinalPassMaterial() { return new NFinalPassMaterial(); }
NMaterial* NBaseGame::GetMeshUnderlayMaterial()
{
    return NHUDMaterialFactory::BuildHUDMaterial<NMenuUnderlayMaterial>();
}
