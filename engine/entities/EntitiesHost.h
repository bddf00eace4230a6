#pragma once
// What entities and their components ask of the host that runs them: the game's
// state (the clocks, pause, edit and demo mode), the world's entity lists, the
// cameras, the sprites' mesh, material and group, the fonts of prompts and
// popups, the anaglyph settings, the depth backdrop's parts, and the game's
// answers and hooks (the player, a rebuilt entity, a reached checkpoint, the
// game modes' flags). The game state is asked here by every module above too
// (collision, dialogue, menus, the game's): this is the lowest module that
// needs any of it, and the whole of it is declared here, the questions only a
// module above asks as well. The game object hands itself in when it takes the
// core slot; until then (tools, tests) the default written beside this
// interface answers, so a caller neither casts nor checks.

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/HostSlot.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NCamera;
class NDefFileNode;
class NEntity;
class NFont;
class NMaterial;
class NMesh;
class NRenderable;

class NEntitiesHost : public NHostSlot<NEntitiesHost> {
public:
    // ---- The game's state --------------------------------------------------
    // In seconds: the engine clock (the wall time the frames have run) and
    // the frame's engine step, the fixed-step clock and the fixed step the
    // run loop is taking, and the render clock (the game time of the frame
    // being drawn). The blend is where the frame lies between the last two
    // fixed steps (0..1).
    virtual float GetEngineClock() const = 0;
    virtual float GetEngineStep() const = 0;
    virtual float GetFixedClock() const = 0;
    virtual float GetStepLength() const = 0;
    virtual float GetRenderTime() const = 0;
    virtual float GetBlendFactor() const = 0;
    // Game time stands still (a menu, the console or edit mode); the player
    // controls read nothing meanwhile.
    virtual bool IsPaused() = 0;
    // Edit mode is on (the developer's free cursor; the picture drops its
    // glow).
    virtual bool IsEditMode() = 0;
    // The game runs as a show-floor demo ("DemoMode").
    virtual bool IsDemoMode() const = 0;

    // ---- The world ---------------------------------------------------------
    // The listed entities (the world's, deleted at a reset) and the entities
    // filed under a name.
    virtual NUtilVector<NEntity*>& GetListedEntities() = 0;
    virtual NUtilMap<NEntity*, NHashedString>& GetNamedEntities() = 0;

    // The world camera, the one components take by default, and a pass's.
    virtual NCamera* GetCamera() = 0;
    virtual NCamera* GetDefaultCameraForComponents() = 0;
    virtual NCamera* GetCameraForPass(NHashedString passName) = 0;

    // The sprites' mesh and material (new objects the caller owns) and group.
    virtual NMesh* GetSpriteRenderableTemplate() = 0;
    virtual NMaterial* GetSpriteRenderableMaterial() = 0;
    virtual NHashedString GetSpriteRenderableGroupName() = 0;
    // The depth backdrop's quad and material, new objects the caller owns,
    // and the group the quad draws in.
    virtual NRenderable* GetNewDepthBackdropRenderable() = 0;
    virtual NMaterial* GetNewDepthBackdropMaterial() = 0;
    virtual NHashedString GetDefaultBackdropGroupName() = 0;

    // The popups' font and the prompts' and dialogue's font.
    virtual NFont* GetDefaultFont() = 0;
    virtual NFont* GetDefaultInGameFont() = 0;

    // The anaglyph values are shared: a write through one reference is what
    // the next caller reads.
    virtual float& HACK_GetAnaglyphDistance() = 0;
    virtual float& HACK_GetAnaglyphDistanceOffset() = 0;
    virtual NVec4& HACK_GetAnaglyphColor() = 0;
    virtual float& HACK_GetAnaglyphDesat() = 0;
    virtual NVec4& HACK_GetAnaglyphGamma() = 0;

    // ---- The game's answers and hooks --------------------------------------
    virtual NHandle GetPlayerHandle() = 0;
    virtual void OnEntityRebuilt(NEntity* entity) = 0;
    virtual void OnCheckpointActivated(NHandle checkpoint, NHandle activator) = 0;
    virtual bool HACK_AllowHalfDeadEntityCreation(const NDefFileNode& node) = 0;
    virtual bool HACK_IsSpeedrunBest() = 0;
    virtual bool HACK_IsRandomizerMode() = 0;

protected:
    ~NEntitiesHost() = default;
};
template <> NHostSlot<NEntitiesHost>::Slot NHostSlot<NEntitiesHost>::slot;
