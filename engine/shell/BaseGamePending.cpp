// Game-object operations whose substance belongs to services that are not in
// the engine yet: the materials and the depth backdrop. Each moves out to its
// service's source file as that service is written, and this file shrinks
// away.

#include <SDL_video.h>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/PassMaterials.h"
#include "engine/shell/BaseGame.h"

// ---- Assets and materials (the depth backdrop's classes are still to come) -----

NEntity* NBaseGame::GetNewDepthBackdropEntity() { return nullptr; }
NMaterial* NBaseGame::GetNewDepthBackdropMaterial() { return nullptr; }
NRenderable* NBaseGame::GetNewDepthBackdropRenderable() { return nullptr; }
// The pass materials pick up the current [Video] settings when created.
NMaterial* NBaseGame::GetNewPreHUDPassMaterial() { return new NPreHUDPassMaterial(videoFlags.fxaa); }
NMaterial* NBaseGame::GetNewFinalPassMaterial() { return new NFinalPassMaterial(); }
NMaterial* NBaseGame::GetMeshUnderlayMaterial()
{
    return NHUDMaterialFactory::BuildHUDMaterial<NMenuUnderlayMaterial>();
}
