#include "game/modes/SpeedrunComponent.h"

#include "engine/entities/Entity.h"
#include "engine/foundation/StringUtil.h"
#include "game/actors/CoffeeComponent.h"
#include "game/app/QuorvaneGame.h"

SpeedrunComponent::SpeedrunComponent() {}

SpeedrunComponent::~SpeedrunComponent()
{
    courseEquipment.free();
    bestTimes.clear();
}

NHashedString SpeedrunComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Speedrun");
    return Tag;
}

void SpeedrunComponent::Serialize(NDefFileNode& node) {}

void SpeedrunComponent::GrantCoursePowerup(const NString& hexId)
{
    courseEquipment.pushUniqueElement(ParseHexString(hexId.c_str()));
}

bool SpeedrunComponent::HasCoursePowerup(uint32_t powerupId) const
{
    for (uint32_t i = 0; i < courseEquipment.count; ++i) {
        if (courseEquipment[i] == powerupId)
            return true;
    }
    return false;
}

void SpeedrunComponent::CommitRun()
{
    if (QuorvaneGame* game = QuorvaneGame::PeekInstance())
        game->UpdateAchievements(NString());
}

void SpeedrunComponent::ResetRun()
{
    NEntity* owner = GetOwner();
    if (CoffeeComponent* coffee = owner != nullptr ? owner->GetComponent<CoffeeComponent>() : nullptr)
        coffee->Reset();
}
