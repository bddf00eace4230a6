/*
 * Drinking sets the boost timer to kBoostSeconds and, when a game object exists, has it recheck
 * achievements with an empty string.
 */
#include "game/actors/CoffeeComponent.h"

#include "game/app/QuorvaneGame.h"

CoffeeComponent::CoffeeComponent() {}
CoffeeComponent::~CoffeeComponent() {}

NHashedString CoffeeComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Coffee");
    return Tag;
}

void CoffeeComponent::Serialize(NDefFileNode& node) {}

void CoffeeComponent::Caffeinate()
{
    boostTimer = kBoostSeconds;
    if (QuorvaneGame* game = QuorvaneGame::PeekInstance())
        game->UpdateAchievements(NString());
}
