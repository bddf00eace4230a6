#pragma once
// A townsperson: strolls left and right at random moments, stands still
// while its conversation is open (the game's time stands still then), turns
// to face whoever talks to it, and wears a look of its own: one of the eight
// character rows of its sprite sheet and one palette row of
// "NPC_Palettes.bmp", both drawn from a generator seeded with the entity's
// GUID, so a townsperson looks the same on every visit. Its conversation is
// the entity's dialogue provider, started by "initdialog".
//
// The sheet: eight character rows kRowSpacing of the height apart, frames
// facing left in the left half, facing right half the width further on; its
// pure red, green and blue become the palette row's pixels x 0, 1 and 2
// through the shared NPCMaterial and this NPC's NPCMaterialInst.
//
// Definition keys: "Stationary" ("true", any case: never starts walking),
// "WalkSpeed" (units per second, 48), "Face" ("right", any case: starts
// facing right; else left). Saves nothing.
//
// Main thread only; the shared material and palette image are made with the
// first live NPC and the material goes with the last.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Vector.h"

class NBitmapImage;
class NEntity;
class NPCMaterial;
class NPCMaterialInst;

class NPCComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NPCComponent, NSerialComponent)
public:
    static constexpr int32_t kCharacterRows = 8;
    // Of the sheet's height, between two character rows.
    static constexpr float kRowSpacing = 0.09375f;
    static constexpr float kDefaultWalkSpeed = 48.0f;
    // Below this horizontal speed an NPC counts as standing.
    static constexpr float kStandingSpeed = 0.1f;
    static constexpr const char* kPaletteFile = "NPC_Palettes.bmp";

    // Counts itself among the live NPCs (the first one makes the shared
    // material and loads the palette image) and binds its own instance.
    NPCComponent();
    // Unhooks its instance from the sprite, deletes it, and the shared
    // material with the last NPC.
    ~NPCComponent() override;

    // The base's events, then "Stationary", "WalkSpeed" and "Face".
    void ReadDef(const NDefFileNode& node) override;
    // "NPC"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Builds the look once, with the entity's sprite, animation, renderable
    // and GUID components (nothing happens while one is missing): rows drawn
    // from the GUID, the animation modifiers, the material instance and its
    // colours, and the facing and frobbed hooks. Later calls keep the look.
    void InitAppearance();

    // Fixed step: the wander decision and the facing.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t, float) override {}

    // Toward the entity at x: left when it is to the left, else right.
    void FaceToward(float x);

    const NVec2& GetFacing() const { return facing; }
    NPCMaterialInst* GetMaterialInstance() const { return materialInstance; }

    // The shared material while an NPC lives, else null.
    static NPCMaterial* GetSharedMaterial();
    // The palette image as loaded with the first NPC (empty when missing).
    static const NBitmapImage& GetPaletteImage();

    // -1 until the look is built.
    int32_t characterRow = -1;
    int32_t paletteRow = -1;

    float decisionTimer = -1.0f;  // seconds to the next decision
    bool stationary = false;
    float walkSpeed = kDefaultWalkSpeed;

private:
    NPCMaterialInst* materialInstance;
    NMersenne random;
    NVec2 facing;
    bool appearanceBuilt = false;
};

// The NPC's facing, for the animation component.
void NPCFacingCallback(NEntity* owner, NVec2& facing);
// Faces the entity that interacts with the NPC.
void NPCOnFrobbedCallback(NEntity* owner, NHandle frobber);
