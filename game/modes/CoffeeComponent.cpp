/*
 * Holds a timed speed boost. Caffeinate arms the timer. ApplyBoost sets the aim from the timer and
 * scales a velocity by the current strength. PreTick, on the fixed step only, runs the timer down
 * and eases the strength toward the aim.
 */
#include "game/modes/CoffeeComponent.h"

#include "engine/foundation/Vector.h"
#include "game/modes/ModesHost.h"

CoffeeComponent::CoffeeComponent() {}
CoffeeComponent::~CoffeeComponent() {}

NHashedString CoffeeComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Coffee");
    return Tag;
}

void CoffeeComponent::Serialize(NDefFileNode&) {}

void CoffeeComponent::Caffeinate()
{
    boostTimer = kBoostSeconds;
    ModesHost::Get().UpdateAchievements(NString());
}

void CoffeeComponent::Reset()
{
    boostTimer = 0.0f;
    targetBoost = 0.0f;
    currentBoost = 0.0f;
}

void CoffeeComponent::ApplyBoost(NVec3& velocity)
{
    // Only x and y decide walking, so the horizontal speed must be above 1, yet z is scaled too.
    const bool walking = velocity.x * velocity.x + velocity.y * velocity.y > 1.0f;
    targetBoost = boostTimer > 0.0f && walking ? 1.0f : 0.0f;
    const float scale = 1.0f + currentBoost;
    velocity.x *= scale;
    velocity.y *= scale;
    velocity.z *= scale;
}

void CoffeeComponent::PreTick(uint8_t mask, float timeStep)
{
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    boostTimer -= timeStep;
    // Builds up slowly and drops off quickly; a long step closes the gap at
    // most.
    float rate = timeStep * (targetBoost > currentBoost ? kRiseRate : kFallRate);
    // The clamp stops overshoot: a 1 s step while falling gives 1.5, clamped to 1, so the strength
    // lands exactly on the target.
    rate = rate < 0.0f ? 0.0f : (rate > 1.0f ? 1.0f : rate);
    currentBoost += rate * (targetBoost - currentBoost);
}
