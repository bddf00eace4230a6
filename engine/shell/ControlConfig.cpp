// The control configuration: groups and controls, bindings, evaluation of the
// two passes, the control queries, display bindings and recorder support.

#include "engine/shell/ControlConfig.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/foundation/Clamp.h"
#include "engine/foundation/LocMgr.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/InputNames.h"
#include "engine/shell/Subroutine.h"

namespace {

// The single configuration, created on the first GetInstance and deleted by DestroyInstance;
// PeekInstance reads it without creating one, so code that must not build a configuration as a
// side effect uses PeekInstance.
NControlConfig* gControlConfig = nullptr;

// The control a query reads, or null when it is missing or its group is
// blocked by a running subroutine.
NNamedControl* FindQueryControl(NHashedString group, NHashedString control)
{
    // GetInstance builds an empty configuration if none exists yet, in which case every lookup
    // below finds nothing and the query answers as for a missing control.
    NControlConfig* config = NControlConfig::GetInstance();
    NControlGroup* found = config->GetGroup(group);
    // A blocked group answers exactly like a missing one, so every query on its controls gives
    // zero or false while the subroutine blocks input.
    if (found == nullptr || config->IsGroupBlocked(*found))
        return nullptr;
    return found->FindControl(control);
}

}  // namespace

// ============================================================================
// Ramp
// ============================================================================

NControlRamp::NControlRamp() : rampStartTime(std::numeric_limits<float>::infinity()) {}

// An infinite start time marks the ramp as not started: Shape's first branch then restarts it as
// soon as the input passes rampThreshold, and the level falls back to rampStartLevel meanwhile.
void NControlRamp::ResetRamp()
{
    rampStartTime = std::numeric_limits<float>::infinity();
    rampLevel = rampStartLevel;
}

// The ramp caps the shaped input, and the cap only grows. It starts at rampStartLevel and stays
// there for rampDelay seconds after the start. Then each call moves it toward the larger of itself
// and the input by the fraction rampRate*dt, passed through Clamp01. For example, with a start
// level of 0.2, a fraction of 0.1 and a full input of 1, the level becomes 0.2 + 0.1 * 0.8 = 0.28,
// and that is the output.
float NControlRamp::Shape(float input, float dt, float time)
{
    if (rampStartTime > time && input > rampThreshold) {
        rampStartTime = time;
        rampLevel = rampStartLevel;
    } else if (time > rampStartTime + rampDelay) {
        const float target = rampLevel > input ? rampLevel : input;
        rampLevel = rampLevel + Clamp01(rampRate * dt) * (target - rampLevel);
    }
    // The response curve: with an exponent of 2, an input of 0.5 gives 0.25 before the ramp cap is
    // applied.
    const float shaped = float(std::pow(double(input), double(responseExponent)));
    return shaped < rampLevel ? shaped : rampLevel;
}

// ============================================================================
// Groups
// ============================================================================

NControlGroup::~NControlGroup()
{
    // The group owns its controls and deletes them with itself, so pointers taken from FindControl
    // must not outlive the group.
    for (uint32_t i = 0; i < controls.count; ++i)
        delete controls[i];
}

// A missing name gives null, never an index of -1 into the list.
NNamedControl* NControlGroup::FindControl(NHashedString controlName) const
{
    const int32_t index = FindControlIndex(controlName);
    return index >= 0 ? controls[uint32_t(index)] : nullptr;
}

// Linear scan in insertion order. AddControl refuses a name already in the group, so at most one
// control can match.
int32_t NControlGroup::FindControlIndex(NHashedString controlName) const
{
    for (uint32_t i = 0; i < controls.count; ++i) {
        if (controls[i]->name == controlName)
            return int32_t(i);
    }
    return -1;
}

// ============================================================================
// Lifetime
// ============================================================================

// The configuration is the control source for as long as it exists.
NControlConfig::NControlConfig() : activeInputCategory(InputCategory_None)
{
    // Picks the starting category from the devices open now, preferring a game controller, then a
    // plain joystick, then keyboard and mouse.
    ResetActiveInputCategory();
    // Installed for the configuration's whole lifetime; the destructor withdraws it again before
    // anything is deleted.
    NControlSource::Install(this);
}

NControlConfig::~NControlConfig()
{
    // Withdrawn before the groups, stick controls and rules are freed. The configuration owns all
    // three lists.
    NControlSource::Withdraw(this);
    for (uint32_t i = 0; i < groups.count; ++i)
        delete groups[i];
    for (uint32_t i = 0; i < stickControls.count; ++i)
        delete stickControls[i];
    for (uint32_t i = 0; i < mutualInputRules.count; ++i)
        delete mutualInputRules[i];
}

// Lazily created on first use. After DestroyInstance, the next call builds a fresh configuration
// with no groups or bindings.
NControlConfig* NControlConfig::GetInstance()
{
    if (gControlConfig == nullptr)
        gControlConfig = new NControlConfig();
    return gControlConfig;
}

NControlConfig* NControlConfig::PeekInstance() { return gControlConfig; }

void NControlConfig::DestroyInstance()
{
    delete gControlConfig;
    gControlConfig = nullptr;
}

// Same priority as at construction: controller over plain joystick over keyboard and mouse. A
// device opened later does not switch the category until this runs again or evaluation changes it.
void NControlConfig::ResetActiveInputCategory()
{
    if (GetOpenGameController() != nullptr)
        activeInputCategory = InputCategory_Controller;
    else if (GetOpenPlainJoystick() != nullptr)
        activeInputCategory = InputCategory_Joystick;
    else
        activeInputCategory = InputCategory_KeyboardMouse;
}

// Acts only when the current category is a pad of a kind that has no open device. A
// keyboard-and-mouse category is never changed here.
void NControlConfig::ForgetClosedPad()
{
    // Prompts would otherwise show the buttons of a pad the player no longer
    // has until a key is pressed.
    const uint32_t oldCategory = activeInputCategory;
    const bool padClosed = (oldCategory == InputCategory_Controller && GetOpenGameController() == nullptr) ||
                           (oldCategory == InputCategory_Joystick && GetOpenPlainJoystick() == nullptr);
    if (!padClosed)
        return;
    ResetActiveInputCategory();
    if (activeInputCategory != oldCategory) {
        if (NBaseGame* game = NBaseGame::PeekInstance())
            game->RefreshCursorLock();
    }
}

// ============================================================================
// Building
// ============================================================================

NControlGroup* NControlConfig::AddGroup(NHashedString name, bool blocked, bool rebindable, bool engineTimed,
                                        bool hidden)
{
    // Duplicate group names are refused with null. Groups keep their insertion order, which is the
    // order the recorder channel indices follow.
    if (GetGroup(name) != nullptr)
        return nullptr;
    NControlGroup* group = new NControlGroup();
    group->hidden = hidden;
    group->name = name;
    group->blockedDuringSubroutines = blocked;
    group->rebindable = rebindable;
    group->engineTimed = engineTimed;
    groups.push(group);
    return group;
}

// Null when the group is missing or already has a control of that name; the same name may appear
// in different groups.
NNamedControl* NControlConfig::AddControl(NHashedString group, NHashedString name, bool hidden)
{
    NControlGroup* found = GetGroup(group);
    if (found == nullptr || found->FindControl(name) != nullptr)
        return nullptr;
    NNamedControl* control = new NNamedControl();
    control->hidden = hidden;
    control->name = name;
    found->controls.push(control);
    return control;
}

// Only the group is checked here. The four control names are looked up on every evaluation, and a
// stick whose controls are missing is simply skipped there.
NControl2D* NControlConfig::AddControl2D(NHashedString group, NHashedString up, NHashedString down,
                                         NHashedString right, NHashedString left)
{
    if (GetGroup(group) == nullptr)
        return nullptr;
    NControl2D* stick = new NControl2D();
    stick->groupName = group;
    stick->upControl = up;
    stick->downControl = down;
    stick->rightControl = right;
    stick->leftControl = left;
    stickControls.push(stick);
    return stick;
}

// The names are copied but not checked against the group's controls; unknown names just never
// match in UnbindInput.
NMutualInputRule* NControlConfig::AddMutualInputRule(NHashedString group,
                                                     const NUtilVector<NHashedString>& controlNames)
{
    if (GetGroup(group) == nullptr)
        return nullptr;
    NMutualInputRule* rule = new NMutualInputRule();
    rule->groupName = group;
    rule->controlNames.copyFrom(controlNames);
    mutualInputRules.push(rule);
    return rule;
}

// ============================================================================
// Bindings
// ============================================================================

void NControlConfig::AddBinding(NHashedString group, NHashedString control, const NDefinedInput& input)
{
    // An unknown group or control drops the binding silently, which lets LoadBindings pass file
    // names without checking them.
    NNamedControl* target = GetControl(group, control);
    if (target == nullptr)
        return;
    // Removes the input from every control of the same group first, the target included. Adding an
    // input the control already has therefore moves it to the end of the list rather than
    // duplicating it. Controls in other groups keep theirs.
    UnbindInput(group, control, input);
    target->inputs.push(input);
}

void NControlConfig::UnbindInput(NHashedString group, NHashedString control, const NDefinedInput& input)
{
    NControlGroup* found = GetGroup(group);
    if (found == nullptr)
        return;
    for (uint32_t controlIndex = 0; controlIndex < found->controls.count; ++controlIndex) {
        NNamedControl* other = found->controls[controlIndex];
        // Only other controls consult the rules; the target always loses its own matching copies
        // before the push.
        if (other->name != control) {
            // A control that shares a rule with the target keeps the input.
            bool shared = false;
            // A control keeps the input when one rule of this group names both it and the target.
            // For example, with a rule {Fire, Confirm}, binding Space to Fire leaves Space on
            // Confirm but takes it from Jump.
            for (uint32_t ruleIndex = 0; ruleIndex < mutualInputRules.count && !shared; ++ruleIndex) {
                const NMutualInputRule* rule = mutualInputRules[ruleIndex];
                if (rule->groupName != group)
                    continue;
                bool namesTarget = false;
                bool namesOther = false;
                for (uint32_t nameIndex = 0; nameIndex < rule->controlNames.count; ++nameIndex) {
                    namesTarget = namesTarget || rule->controlNames[nameIndex] == control;
                    namesOther = namesOther || rule->controlNames[nameIndex] == other->name;
                }
                shared = namesTarget && namesOther;
            }
            if (shared)
                continue;
        }
        // The index advances only when nothing was erased, because an erase shifts the next input
        // into the current slot.
        for (uint32_t inputIndex = 0; inputIndex < other->inputs.count;) {
            if (other->inputs[inputIndex].Matches(input))
                other->inputs.erase(inputIndex, 1);
            else
                ++inputIndex;
        }
    }
}

// Empties only this control's list; other controls keep inputs they share with it.
void NControlConfig::ClearControlBindings(NHashedString group, NHashedString control)
{
    if (NNamedControl* found = GetControl(group, control))
        found->inputs.setSize(0);
}

// With onlyRebindable set, groups not marked rebindable keep their bindings; with it clear, every
// group is emptied.
void NControlConfig::ClearBindings(bool onlyRebindable)
{
    for (uint32_t groupIndex = 0; groupIndex < groups.count; ++groupIndex) {
        NControlGroup* group = groups[groupIndex];
        if (onlyRebindable && !group->rebindable)
            continue;
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex)
            group->controls[controlIndex]->inputs.setSize(0);
    }
}

// Clears every group, non-rebindable ones included, and lets the game add its defaults back.
void NControlConfig::ResetAllBindings()
{
    ClearBindings(false);
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->SetUpDefaultControlBindings();
}

// Clears only the rebindable groups; the others keep their bindings.
void NControlConfig::ClearAllBindings() { ClearBindings(true); }

// ============================================================================
// Lookup
// ============================================================================

int32_t NControlConfig::FindGroupIndex(NHashedString group) const
{
    // Linear scan by name in insertion order; -1 when no group has the name.
    for (uint32_t i = 0; i < groups.count; ++i) {
        if (groups[i]->name == group)
            return int32_t(i);
    }
    return -1;
}

// -1 both for a missing group and for a missing control.
int32_t NControlConfig::FindControlIndex(NHashedString group, NHashedString control) const
{
    const NControlGroup* found = GetGroup(group);
    return found != nullptr ? found->FindControlIndex(control) : -1;
}

NControlGroup* NControlConfig::GetGroup(NHashedString name) const
{
    const int32_t index = FindGroupIndex(name);
    return index >= 0 ? groups[uint32_t(index)] : nullptr;
}

// On failure outGroup is left as the caller set it.
bool NControlConfig::GetGroupByIndex(int32_t index, NControlGroup*& outGroup) const
{
    if (index < 0 || uint32_t(index) >= groups.count)
        return false;
    outGroup = groups[uint32_t(index)];
    return true;
}

// The index comes after the out parameter. A missing group or an index out of range returns false
// and leaves outControl untouched.
bool NControlConfig::GetControlByIndex(NHashedString group, NNamedControl*& outControl, int32_t index) const
{
    const NControlGroup* found = GetGroup(group);
    if (found == nullptr || index < 0 || uint32_t(index) >= found->controls.count)
        return false;
    outControl = found->controls[uint32_t(index)];
    return true;
}

NNamedControl* NControlConfig::GetControl(NHashedString group, NHashedString control) const
{
    const NControlGroup* found = GetGroup(group);
    return found != nullptr ? found->FindControl(control) : nullptr;
}

// An index out of range gives a default-constructed name.
NHashedString NControlConfig::GetGroupName(int32_t index) const
{
    NControlGroup* group = nullptr;
    return GetGroupByIndex(index, group) ? group->name : NHashedString();
}

NHashedString NControlConfig::GetControlName(NHashedString group, int32_t index) const
{
    NNamedControl* control = nullptr;
    return GetControlByIndex(group, control, index) ? control->name : NHashedString();
}

// A missing group counts as 0, the same as an empty one.
uint32_t NControlConfig::GetNumControls(NHashedString group) const
{
    const NControlGroup* found = GetGroup(group);
    return found != nullptr ? found->controls.count : 0;
}

// Hidden groups are not counted, but GetGroupByIndex counts them. A menu that walks indices up to
// this count must therefore skip hidden groups itself.
uint32_t NControlConfig::GetNumListedGroups() const
{
    uint32_t listed = 0;
    for (uint32_t i = 0; i < groups.count; ++i)
        listed += groups[i]->hidden ? 0 : 1;
    return listed;
}

uint32_t NControlConfig::GetNumListedControls(NHashedString group) const
{
    const NControlGroup* found = GetGroup(group);
    if (found == nullptr)
        return 0;
    uint32_t listed = 0;
    for (uint32_t i = 0; i < found->controls.count; ++i)
        listed += found->controls[i]->hidden ? 0 : 1;
    return listed;
}

// Points into the control's own list, so edits through it change the bindings directly and bypass
// the stealing in AddBinding. Null for unknown names.
NUtilVector<NDefinedInput>* NControlConfig::GetControlInputs(NHashedString group, NHashedString control) const
{
    NNamedControl* found = GetControl(group, control);
    return found != nullptr ? &found->inputs : nullptr;
}

// A missing group and an empty group both count as fully bound.
bool NControlConfig::AreAllControlsBound(NHashedString group) const
{
    const NControlGroup* found = GetGroup(group);
    if (found == nullptr)
        return true;
    for (uint32_t i = 0; i < found->controls.count; ++i) {
        if (found->controls[i]->inputs.count == 0)
            return false;
    }
    return true;
}

// ============================================================================
// Evaluation
// ============================================================================

void NControlConfig::Update(int pass, float dt, float time)
{
    // Each pass evaluates only the groups timed for it: the engine pass handles engineTimed
    // groups, the fixed pass the rest. Any other pass number does nothing.
    if (pass != kEnginePass && pass != kFixedPass)
        return;
    const bool engineTimed = pass == kEnginePass;
    // Kept to tell at the end whether evaluating the inputs switched the active category.
    const uint32_t oldCategory = activeInputCategory;
    const NInputHandler* input = NInputHandler::GetInstance();

    // Raw values of every control in the pass are gathered before any control is shaped.
    for (uint32_t groupIndex = 0; groupIndex < groups.count; ++groupIndex) {
        NControlGroup* group = groups[groupIndex];
        if (group->engineTimed != engineTimed)
            continue;
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            NNamedControl* control = group->controls[controlIndex];
            control->rawValue = input->EvaluateInputs(control->inputs, false, control->anyInputActive,
                                                      control->pointerMotionActive, activeInputCategory, time);
            // The repeat countdown runs only in its group's pass and stops at zero, so a query
            // made late still finds 0 rather than a negative time.
            control->repeatTimer -= dt;
            if (control->repeatTimer < 0.0f)
                control->repeatTimer = 0.0f;
        }
    }

    for (uint32_t groupIndex = 0; groupIndex < groups.count; ++groupIndex) {
        NControlGroup* group = groups[groupIndex];
        if (group->engineTimed != engineTimed)
            continue;
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            NNamedControl* control = group->controls[controlIndex];
            // Saved before the new value replaces it, so presses and releases compare two
            // consecutive evaluations of this pass.
            control->previousValue = control->value;
            // Mouse motion is a speed, not a deflection: it bypasses the ramp uncapped.
            if (!control->anyInputActive || control->pointerMotionActive) {
                // An idle control restarts its ramp, so the next press begins again from the
                // ramp's start level.
                control->ResetRamp();
                control->value = control->rawValue * control->directScale;
            } else {
                control->value = control->Shape(control->rawValue, dt, time) * control->shapedScale;
            }
            // The first repeat is timed from the press itself, asked about
            // or not: a press that nobody read (a menu fading in) must not
            // repeat at once when the reading starts.
            if (control->value >= kRepeatThreshold && control->previousValue < kRepeatThreshold)
                control->repeatTimer = kRepeatDelay;
        }
    }

    // Sticks run after the per-control loop and overwrite the four values they own. The repeat
    // delay above was therefore already started from the per-control value, not the stick's.
    if (pass == kFixedPass)
        EvaluateStickControls(dt, time);

    // The lock is refreshed only when the category actually changed during this pass.
    if (activeInputCategory != oldCategory) {
        // The cursor follows the device in use: free only with keyboard and mouse.
        if (NBaseGame* game = NBaseGame::PeekInstance())
            game->RefreshCursorLock();
    }
}

// Combines four controls into one stick whose length goes through its own ramp, so diagonals are
// not faster than straight moves.
void NControlConfig::EvaluateStickControls(float dt, float time)
{
    for (uint32_t stickIndex = 0; stickIndex < stickControls.count; ++stickIndex) {
        NControl2D* stick = stickControls[stickIndex];
        const NControlGroup* group = GetGroup(stick->groupName);
        if (group == nullptr)
            continue;
        NNamedControl* up = group->FindControl(stick->upControl);
        NNamedControl* down = group->FindControl(stick->downControl);
        NNamedControl* right = group->FindControl(stick->rightControl);
        NNamedControl* left = group->FindControl(stick->leftControl);
        // A stick with any control missing is skipped, and its controls keep the values from the
        // per-control loop.
        if (up == nullptr || down == nullptr || right == nullptr || left == nullptr)
            continue;

        const bool anyActive = up->anyInputActive || down->anyInputActive || right->anyInputActive ||
                               left->anyInputActive;
        const bool anyPointer = up->pointerMotionActive || down->pointerMotionActive ||
                                right->pointerMotionActive || left->pointerMotionActive;
        // Idle or mouse-driven sticks keep the per-control values already set in the per-control
        // loop; only the ramp is reset.
        if (!anyActive || anyPointer) {
            stick->ResetRamp();
            continue;
        }

        // Down and right are positive, so pressing up alone gives y = -1.
        const float y = down->rawValue - up->rawValue;
        const float x = right->rawValue - left->rawValue;
        const float lengthSquared = x * x + y * y;
        // A zero length makes the inverse infinite, and zeroing it makes the direction (0, 0)
        // instead of NaN.
        float inverse = 1.0f / std::sqrt(lengthSquared);
        if (!std::isfinite(inverse))
            inverse = 0.0f;
        const float directionX = x * inverse;
        const float directionY = y * inverse;
        // Only vectors longer than one are cut to the unit circle. For example, x = 1, y = 1 gives
        // a squared length of 2 and becomes (0.707, 0.707) with magnitude 1, while x = 0.6, y = 0
        // stays as it is.
        const float clampedX = lengthSquared > 1.0f ? directionX : x;
        const float clampedY = lengthSquared > 1.0f ? directionY : y;
        const float magnitude = std::sqrt(clampedX * clampedX + clampedY * clampedY);

        // The dot product of this direction and the last one: a full reversal gives -1, which is
        // below any reversal threshold under -1's neighbour values, and restarts the ramp. A
        // near-zero length also restarts it.
        const float turn = directionX * stick->previousDirectionX + directionY * stick->previousDirectionY;
        if (stick->reversalThreshold > turn || magnitude < 0.0001f)
            stick->ResetRamp();
        stick->previousDirectionX = directionX;
        stick->previousDirectionY = directionY;

        // The shaped length is split back along the unit direction, and each control keeps only
        // its positive side. For example, with the direction (0.707, -0.707) and out = 0.5, up and
        // right get 0.354 times their shapedScale, and down and left get 0.
        const float out = stick->Shape(magnitude, dt, time);
        const float upValue = -directionY * out;
        const float downValue = directionY * out;
        const float rightValue = directionX * out;
        const float leftValue = -directionX * out;
        up->value = (upValue > 0.0f ? upValue : 0.0f) * up->shapedScale;
        down->value = (downValue > 0.0f ? downValue : 0.0f) * down->shapedScale;
        right->value = (rightValue > 0.0f ? rightValue : 0.0f) * right->shapedScale;
        left->value = (leftValue > 0.0f ? leftValue : 0.0f) * left->shapedScale;
    }
}

// Blocked only when the group asks for it, a subroutine manager exists, and that manager reports
// input as blocked.
bool NControlConfig::IsGroupBlocked(const NControlGroup& group) const
{
    return group.blockedDuringSubroutines && NSubroutineMgr::PeekInstance() != nullptr &&
           NSubroutineMgr::PeekInstance()->IsInputBlocked();
}

// ============================================================================
// Queries
// ============================================================================

float GetControlValue(NHashedString group, NHashedString control)
{
    // Missing and blocked controls both read as 0.
    const NNamedControl* found = FindQueryControl(group, control);
    return found != nullptr ? found->value : 0.0f;
}

bool ControlPressed(NHashedString group, NHashedString control, float threshold)
{
    const NNamedControl* found = FindQueryControl(group, control);
    // An edge between the last two evaluations: repeated queries before the next Update all return
    // the same answer.
    return found != nullptr && found->value >= threshold && found->previousValue < threshold;
}

// The mirror of ControlPressed: the previous value was at or above the threshold and the current
// value is below it.
bool ControlReleased(NHashedString group, NHashedString control, float threshold)
{
    const NNamedControl* found = FindQueryControl(group, control);
    return found != nullptr && found->value < threshold && found->previousValue >= threshold;
}

// Held checks only the current value, so it is true on the press itself as well.
bool ControlHeld(NHashedString group, NHashedString control, float threshold)
{
    const NNamedControl* found = FindQueryControl(group, control);
    return found != nullptr && found->value >= threshold;
}

// True on every evaluation where the previous value was under the threshold, including the press
// itself.
bool ControlWasUp(NHashedString group, NHashedString control, float threshold)
{
    const NNamedControl* found = FindQueryControl(group, control);
    return found != nullptr && found->previousValue < threshold;
}

// Returns true on the press, then again each time the countdown started in Update reaches zero.
// The query re-arms the countdown with kRepeatInterval, so an unqueried held control fires at once
// on the next query.
bool ControlRepeat(NHashedString group, NHashedString control)
{
    constexpr float kThreshold = NControlConfig::kRepeatThreshold;
    NNamedControl* found = FindQueryControl(group, control);
    if (found == nullptr)
        return false;
    // The evaluation started the delay at the press.
    if (found->value >= kThreshold && found->previousValue < kThreshold)
        return true;
    // The countdown runs down in Update while held; only this query sets it to the interval, which
    // is why the control pointer is not const.
    if (found->value >= kThreshold && found->repeatTimer <= 0.0f) {
        found->repeatTimer = NControlConfig::kRepeatInterval;
        return true;
    }
    return false;
}

// Qualified with :: because an unqualified GetControlValue inside this member would name the
// member itself and recurse.
float NControlConfig::GetControlValue(NHashedString group, NHashedString control)
{
    return ::GetControlValue(group, control);
}

bool NControlConfig::IsControlPressed(NHashedString group, NHashedString control, float threshold)
{
    return ControlPressed(group, control, threshold);
}

bool NControlConfig::IsControlReleased(NHashedString group, NHashedString control, float threshold)
{
    return ControlReleased(group, control, threshold);
}

bool NControlConfig::IsControlHeld(NHashedString group, NHashedString control, float threshold)
{
    return ControlHeld(group, control, threshold);
}

bool NControlConfig::WasControlUp(NHashedString group, NHashedString control, float threshold)
{
    return ControlWasUp(group, control, threshold);
}

bool NControlConfig::IsControlRepeating(NHashedString group, NHashedString control)
{
    return ControlRepeat(group, control);
}

// ============================================================================
// Display
// ============================================================================

NDefinedInput PickDisplayBinding(const NUtilVector<NDefinedInput>& inputs, uint32_t category)
{
    // An empty list gives a default input. Otherwise it takes the binding of the category with the
    // latest lastChangeTime; ties keep the earlier one, and when no binding matches the category
    // it falls back to the first binding, whatever its device. For example, [key A, pad X at 5,
    // pad Y at 5] with the controller category gives pad X.
    if (inputs.count == 0)
        return NDefinedInput();
    int32_t best = -1;
    for (uint32_t i = 0; i < inputs.count; ++i) {
        if (GetInputCategory(inputs[i]) != category)
            continue;
        if (best < 0 || inputs[i].lastChangeTime > inputs[uint32_t(best)].lastChangeTime)
            best = int32_t(i);
    }
    // The chosen binding is returned as a copy with its change time zeroed; the stored binding
    // keeps its own time.
    NDefinedInput shown = inputs[best >= 0 ? uint32_t(best) : 0];
    shown.lastChangeTime = 0.0f;
    return shown;
}

// Uses the active category as it stands, without the demo-station override of
// GetControlDisplayString.
NDefinedInput NControlConfig::GetDisplayBinding(NHashedString group, NHashedString control) const
{
    const NNamedControl* found = GetControl(group, control);
    if (found == nullptr)
        return NDefinedInput();
    return PickDisplayBinding(found->inputs, activeInputCategory);
}

NString NControlConfig::GetControlDisplayString(bool& isGlyph, NHashedString group, NHashedString control) const
{
    // Built once; the text is looked up in the "Input" localisation file under the device and key
    // names that DescribeBinding gives.
    static const NHashedString inputFileName("Input");
    const NNamedControl* found = GetControl(group, control);
    if (found == nullptr)
        return NString();

    // Demo stations show the prompts of the device they are set up with
    // ("DemoMode", "DemoModeHLD"), while such a device is plugged in: a
    // station played on the keyboard must not ask for a pad's button.
    uint32_t category = activeInputCategory;
    const NBaseGame* game = NBaseGame::PeekInstance();
    if (game != nullptr && game->IsDemoMode() && game->demoModeHLD > 0) {
        // The setting's number is used directly as a category. The plugged test restricts only the
        // controller and joystick categories, so any other value always applies.
        const uint32_t stationCategory = uint32_t(game->demoModeHLD);
        const bool plugged = (stationCategory != InputCategory_Controller || GetOpenGameController() != nullptr) &&
                             (stationCategory != InputCategory_Joystick || GetOpenPlainJoystick() != nullptr);
        if (plugged)
            category = stationCategory;
    }
    // An unknown control returned early with an empty string; a known control without bindings
    // gets the default input described.
    const NDefinedInput shown = PickDisplayBinding(found->inputs, category);
    NHashedString device;
    NHashedString key;
    DescribeBinding(shown, device, key, isGlyph);
    return NLocMgr::GetInstance()->GetString(inputFileName, device, key);
}

// ============================================================================
// Input recorder
// ============================================================================

void NControlConfig::BuildRecordChannels(NUtilVector<RecChannel>& channels,
                                         const NUtilVector<NHashedString>& excludedGroups) const
{
    // The list is emptied first. Channels name controls by group and control index, one per
    // control of each group not excluded, so they stay right only while groups and controls keep
    // their positions.
    channels.setSize(0);
    for (uint32_t groupIndex = 0; groupIndex < groups.count; ++groupIndex) {
        const NControlGroup* group = groups[groupIndex];
        bool excluded = false;
        for (uint32_t i = 0; i < excludedGroups.count && !excluded; ++i)
            excluded = excludedGroups[i] == group->name;
        if (excluded)
            continue;
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            RecChannel channel;
            channel.group = groupIndex;
            channel.control = controlIndex;
            channels.push(channel);
        }
    }
}

void NControlConfig::SampleRecordChannels(NUtilVector<RecChannel>& channels) const
{
    for (uint32_t i = 0; i < channels.count; ++i) {
        RecChannel& channel = channels[i];
        // Channels whose indices no longer exist are skipped and keep their old value and change.
        if (channel.group >= groups.count || channel.control >= groups[channel.group]->controls.count)
            continue;
        const NNamedControl* control = groups[channel.group]->controls[channel.control];
        channel.value = control->value;
        // The change is measured since the previous evaluation, not since the previous sample.
        channel.change = control->value - control->previousValue;
    }
}

void NControlConfig::ApplyRecordChannel(const RecChannel& channel)
{
    // Only the value is replaced. If this runs after each Update, the next Update copies the
    // replayed value into previousValue, so presses and releases follow the recording.
    if (channel.group >= groups.count || channel.control >= groups[channel.group]->controls.count)
        return;
    groups[channel.group]->controls[channel.control]->value = channel.value;
}

// One line per control, in group order then control order; snprintf cuts a line that exceeds the
// 600-byte buffer.
NString NControlConfig::GetDebugString() const
{
    NString text;
    char line[600];
    for (uint32_t groupIndex = 0; groupIndex < groups.count; ++groupIndex) {
        const NControlGroup* group = groups[groupIndex];
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            const NNamedControl* control = group->controls[controlIndex];
            std::snprintf(line, sizeof(line), "%s.%s: %.4f (", NameText(group->name), NameText(control->name),
                          double(control->value));
            text += line;
            text += ")\n";
        }
    }
    return text;
}
