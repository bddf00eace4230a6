/*
 * Shows or hides an entity's renderables according to whether the Player holds the mask powerup.
 * When "Fully" is set and the mask is missing, it deletes the entity once the build is done.
 * ReadDef sets visibility as the definition is read, and OnPostBuild decides the deletion
 * afterwards.
 */
#include "game/world/HiddenComponent.h"

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "game/world/WorldPlayer.h"

// ============================================================================
// HiddenComponent
// ============================================================================

HiddenComponent::HiddenComponent()
{
    // No owner yet: nothing to show or hide.
    RefreshVisibility();
}

HiddenComponent::~HiddenComponent() {}

NHashedString HiddenComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Hidden");
    return Tag;
}

void HiddenComponent::Serialize(NDefFileNode&) {}

void HiddenComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString FullyKey("Fully");
    NSerialComponent::ReadDef(node);
    // A missing "Fully" key means false, so the boolean is read only when the key exists.
    fully = node.values.exists(FullyKey) && node.GetKeyValueBool(FullyKey);
    RefreshVisibility();
}

void HiddenComponent::OnPostBuild()
{
    NSerialComponent::OnPostBuild();
    // An entity kept here already got its visibility when ReadDef ran.
    if (!fully || PlayerHasMask())
        return;
    if (NDeleteComponent* deleter = FindComponent<NDeleteComponent>(this))
        deleter->Delete(1, NDefFileNode());
}

bool HiddenComponent::PlayerHasMask()
{
    WorldPlayer* player = FindWorldPlayer();
    // No Player counts as no mask.
    return player != nullptr && player->HasPowerup(kMaskPowerup, false);
}

void HiddenComponent::RefreshVisibility()
{
    if (NRenderableComponent* renderables = FindComponent<NRenderableComponent>(this))
        renderables->SetVisible(PlayerHasMask());
}
