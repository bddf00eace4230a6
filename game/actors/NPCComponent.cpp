/*
 * Keeps one NPCMaterial and one palette image for all NPCs, tied to a live-NPC count: the first
 * constructor makes the material and reloads the palette, and the last destructor deletes the
 * material. Each NPC owns a material instance bound to that shared template. InitAppearance seeds
 * the NPC's generator from its GUID, draws its rows, adds texture-offset modifiers to three
 * sequences and colours the instance. PreTick makes a wander decision whenever its timer runs out
 * and, unless a dialogue consumer is attached, turns the facing toward the horizontal velocity.
 * The two free callbacks find the NPC through its owner entity, so they hold no pointer to the
 * component.
 */
#include "game/actors/NPCComponent.h"

#include <cmath>

#include "engine/collision/FrobComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Sprite.h"
#include "game/render/NPCMaterial.h"

// ============================================================================
// Shared by every NPC
// ============================================================================

namespace {

// Constructed NPCComponents not yet destroyed; crossing 0 makes or frees the shared material.
int32_t gLiveNPCs = 0;
NPCMaterial* gSharedMaterial = nullptr;

// Lives for the whole run; reloaded with each first NPC.
NBitmapImage& PaletteImage()
{
    // Built on first use and kept to the program's end, so GetPaletteImage stays valid between
    // NPCs.
    static NBitmapImage image;
    return image;
}

void LoadPaletteImage()
{
    NBitmapImage& image = PaletteImage();
    // Drops whatever an earlier first NPC loaded before loading again.
    image.Free();
    if (!image.Load(NPCComponent::kPaletteFile))
        NLogger::Log(FormatTempString("NPC: no palette image %s; townsfolk keep their default colours",
                                      NPCComponent::kPaletteFile));
}

// A row of three colours at least, so palette row p has pixels x 0 to 2.
bool PaletteUsable(const NBitmapImage& image)
{
    // Three pixels wide for the red, green and blue replacements; a 2-pixel-wide image fails and
    // the NPC keeps its default colours.
    return !image.IsEmpty() && image.height > 0 && image.width >= 3;
}

NVec4 PaletteColor(const NBitmapImage& image, int x, int y)
{
    // GetPixel gives red in the low byte, alpha in the top one.
    const uint32_t pixel = image.GetPixel(x, y);
    // Example: pixel 0x80FF4020 gives red 0x20, green 0x40, blue 0xFF and alpha 0x80.
    return ColorFromBytes(NColor32(uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)));
}

const NHashedString& IdleSequence()
{
    static const NHashedString Name("Idle");
    return Name;
}

const NHashedString& WalkSequence()
{
    static const NHashedString Name("Walk");
    return Name;
}

}  // namespace

NPCMaterial* NPCComponent::GetSharedMaterial() { return gSharedMaterial; }
const NBitmapImage& NPCComponent::GetPaletteImage() { return PaletteImage(); }

// ============================================================================
// Life
// ============================================================================

NPCComponent::NPCComponent() : materialInstance(nullptr), facing(-1.0f, 0.0f)
{
    // The post-increment tests the old count, so only the NPC that takes it from 0 to 1 makes the
    // material, including one made after all others were destroyed.
    if (gLiveNPCs++ == 0) {
        gSharedMaterial = new NPCMaterial();
        LoadPaletteImage();
    }
    materialInstance = new NPCMaterialInst();
    // Needs the shared material made above, before this instance is bound to it.
    materialInstance->SetTemplate(gSharedMaterial);
}

NPCComponent::~NPCComponent()
{
    // The sprite may outlive this component: it must not keep drawing with
    // the instance deleted here.
    if (NRenderableComponent* renderables = FindComponent<NRenderableComponent>(this)) {
        // Only the renderable under the empty name is checked, and it is unhooked only while it
        // still points at this NPC's instance.
        NRenderableInterface* sprite = renderables->GetRenderable(NHashedString());
        if (sprite != nullptr && sprite->material == materialInstance)
            sprite->material = nullptr;
    }
    delete materialInstance;
    materialInstance = nullptr;
    // The NPC taking the count from 1 to 0 deletes the material; the palette image stays loaded.
    if (--gLiveNPCs == 0) {
        delete gSharedMaterial;
        gSharedMaterial = nullptr;
    }
}

void NPCComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString StationaryKey("Stationary");
    static const NHashedString WalkSpeedKey("WalkSpeed");
    static const NHashedString FaceKey("Face");

    // Each key below is applied only when present, so an absent key keeps the member's default.
    NSerialComponent::ReadDef(node);
    if (node.values.exists(StationaryKey))
        stationary = node.GetKeyValue(StationaryKey).EqualsNoCase("true");
    if (node.values.exists(WalkSpeedKey))
        walkSpeed = node.GetKeyValue(WalkSpeedKey).ToFloat();
    // Any other Face value, such as "up", faces left.
    if (node.values.exists(FaceKey))
        facing = node.GetKeyValue(FaceKey).EqualsNoCase("right") ? NVec2(1.0f, 0.0f) : NVec2(-1.0f, 0.0f);
}

NHashedString NPCComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("NPC");
    return Tag;
}

void NPCComponent::Serialize(NDefFileNode&) {}

// ============================================================================
// The look
// ============================================================================

void NPCComponent::InitAppearance()
{
    // Modifiers added twice would shift every frame two rows down.
    if (appearanceBuilt)
        return;
    NSpriteComponent* sprite = FindComponent<NSpriteComponent>(this);
    NAnimComponent* anim = FindComponent<NAnimComponent>(this);
    NRenderableComponent* renderables = FindComponent<NRenderableComponent>(this);
    NGUIDComponent* guid = FindComponent<NGUIDComponent>(this);
    // Returning before appearanceBuilt is set lets a later call retry once all four components are
    // attached.
    if (sprite == nullptr || anim == nullptr || renderables == nullptr || guid == nullptr)
        return;
    appearanceBuilt = true;

    // The same GUID gives the same draws; the character row is drawn before the palette row, so
    // swapping the draws changes every NPC's look.
    random.Seed(guid->GetGUID());
    characterRow = random.RandomInt(kCharacterRows, 0);
    // Without a usable palette no row exists to draw: the default colours stay.
    const NBitmapImage& palette = PaletteImage();
    const bool paletteUsable = PaletteUsable(palette);
    paletteRow = paletteUsable ? random.RandomInt(palette.height, 0) : -1;

    const NHashedString sequences[] = {NHashedString(), IdleSequence(), WalkSequence()};
    AnimMod characterMod;  // normal (0, 0), threshold -1: always
    characterMod.dot = -1.0f;
    // Example: characterRow 3 shifts V by 3 × 0.09375 = 0.28125 of the sheet's height.
    characterMod.offsetV = float(characterRow) * kRowSpacing;
    for (const NHashedString& name : sequences)
        anim->AddMod(name, characterMod);
    AnimMod rightMod;  // facing x >= 0: the right half
    rightMod.normalX = 1.0f;
    rightMod.offsetU = 0.5f;
    for (const NHashedString& name : sequences)
        anim->AddMod(name, rightMod);

    if (NSprite* mesh = sprite->GetSprite())
        mesh->material = materialInstance;

    if (paletteUsable) {
        // Pixels 0, 1 and 2 of the row replace the sheet's pure red, green and blue.
        materialInstance->redColor = PaletteColor(palette, 0, paletteRow);
        materialInstance->greenColor = PaletteColor(palette, 1, paletteRow);
        materialInstance->blueColor = PaletteColor(palette, 2, paletteRow);
    }

    anim->SetFacingCallback(&NPCFacingCallback);
    if (NFrobComponent* frob = FindComponent<NFrobComponent>(this))
        frob->SetOnFrobbedCallback(&NPCOnFrobbedCallback);
}

// ============================================================================
// Wandering and facing
// ============================================================================

void NPCComponent::PreTick(uint8_t mask, float timeStep)
{
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    NDialogProviderComponent* provider = FindComponent<NDialogProviderComponent>(this);
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    // Without a dialogue provider or spatial component the NPC neither wanders nor turns; a
    // missing animation only skips the sequence changes.
    if (provider == nullptr || spatial == nullptr)
        return;
    NAnimComponent* anim = FindComponent<NAnimComponent>(this);

    decisionTimer -= timeStep;
    if (decisionTimer < 0.0f) {
        // One second plus twice a random draw: a draw of 0.25 gives 1.5 seconds.
        decisionTimer = 2.0f * random.RandomFloatInclusive() + 1.0f;
        NVec3& position = spatial->GetCurrentState().position;
        NVec3& velocity = spatial->GetCurrentState().velocity;
        // A moving NPC always stops at a decision, so two walks always have a stop between them.
        if (std::fabs(velocity.x) > kStandingSpeed) {
            if (anim != nullptr)
                anim->Play(IdleSequence());
            // A stop also rounds x: 10.6 becomes trunc(11.1) = 11, and 10.4 becomes 10.
            velocity = NVec3(0.0f, 0.0f, 0.0f);
            // Stops on a whole unit, so a standing NPC is drawn on its pixel.
            position.x = std::trunc(position.x + 0.5f);
        } else if (!stationary) {
            if (anim != nullptr)
                anim->Play(WalkSequence());
            // A draw of 0 walks left, any other draw walks right.
            const bool left = random.RandomInt(2, 0) == 0;
            velocity = NVec3(left ? -walkSpeed : walkSpeed, 0.0f, 0.0f);
        }
    }

    // Spoken to: keeps the facing the conversation gave it.
    if (provider->consumer.Get() != nullptr)
        return;
    const float vx = spatial->GetVelocity().x;
    // At a speed of at most 0.1 the last facing stays: vx -48 faces left, vx 0.05 changes nothing.
    if (std::fabs(vx) > kStandingSpeed)
        facing = vx < 0.0f ? NVec2(-1.0f, 0.0f) : NVec2(1.0f, 0.0f);
}

void NPCComponent::FaceToward(float x)
{
    const NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (spatial == nullptr)
        return;
    // An entity at exactly the same x counts as to the right.
    facing = spatial->GetCurrentState().position.x > x ? NVec2(-1.0f, 0.0f) : NVec2(1.0f, 0.0f);
}

void NPCFacingCallback(NEntity* owner, NVec2& facing)
{
    // An owner without an NPCComponent leaves the animation's facing unchanged.
    if (const NPCComponent* npc = FindComponent<NPCComponent>(owner))
        facing = npc->GetFacing();
}

void NPCOnFrobbedCallback(NEntity* owner, NHandle frobber)
{
    NPCComponent* npc = FindComponent<NPCComponent>(owner);
    const NSpatialComponent* other = FindComponent<NSpatialComponent>(frobber);
    // Nothing turns when either entity lacks its component, such as a frobber with no position.
    if (npc != nullptr && other != nullptr)
        npc->FaceToward(other->GetCurrentState().position.x);
}
