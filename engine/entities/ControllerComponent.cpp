#include "engine/entities/ControllerComponent.h"

#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"

namespace {

constexpr float kControlThreshold = 0.5f;

}  // namespace

NControllerComponent::NControllerComponent() = default;
NControllerComponent::~NControllerComponent() = default;

NPlayerControllerComponent::NPlayerControllerComponent() = default;
NPlayerControllerComponent::~NPlayerControllerComponent() = default;

bool NPlayerControllerComponent::IsInputBlocked()
{
    // The game object's pause answer is its input block: a menu open or
    // queued, the console open, or edit mode on.
    NBaseGame* game = NBaseGame::PeekInstance();
    return game != nullptr && game->IsPaused();
}

float NPlayerControllerComponent::GetControlValue(NHashedString group, NHashedString control)
{
    return IsInputBlocked() ? 0.0f : ::GetControlValue(group, control);
}

bool NPlayerControllerComponent::IsControlPressed(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && ControlPressed(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::IsControlReleased(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && ControlReleased(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::IsControlHeld(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && ControlHeld(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::WasControlUp(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && ControlWasUp(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::IsControlRepeating(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && ControlRepeat(group, control);
}

NAIControllerComponent::NAIControllerComponent() = default;
NAIControllerComponent::~NAIControllerComponent() = default;
