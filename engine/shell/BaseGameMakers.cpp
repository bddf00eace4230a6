// The game object's makers of the engine's pass and underlay materials and of
// the depth backdrop; a game object overrides them with its own.

#include <SDL_video.h>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/DepthBackdrop.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/menus/MenuMgr.h"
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
