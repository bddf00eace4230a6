/*
 * Implements the controllers. The player's controller forwards each query to the shell's control
 * source with a fixed 0.5 threshold, unless the game object reports a pause. While paused, every
 * query answers like an idle control: value 0 and every edge false. The AI controller's answers
 * are inline in its declaration, so only its constructor and destructor are here.
 */
#include "engine/entities/ControllerComponent.h"

#include "engine/entities/ControlSource.h"
#include "engine/entities/EntitiesHost.h"

namespace {

// One threshold for every edge query of the player's controller; the analog value is passed
// through unthresholded.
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
    return NEntitiesHost::Get().IsPaused();
}

float NPlayerControllerComponent::GetControlValue(NHashedString group, NHashedString control)
{
    // Blocked input reads as 0, the same value a control at rest gives.
    return IsInputBlocked() ? 0.0f : NControlSource::Get().GetControlValue(group, control);
}

bool NPlayerControllerComponent::IsControlPressed(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && NControlSource::Get().IsControlPressed(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::IsControlReleased(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && NControlSource::Get().IsControlReleased(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::IsControlHeld(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && NControlSource::Get().IsControlHeld(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::WasControlUp(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && NControlSource::Get().WasControlUp(group, control, kControlThreshold);
}

bool NPlayerControllerComponent::IsControlRepeating(NHashedString group, NHashedString control)
{
    return !IsInputBlocked() && NControlSource::Get().IsControlRepeating(group, control);
}

NAIControllerComponent::NAIControllerComponent() = default;
NAIControllerComponent::~NAIControllerComponent() = default;
