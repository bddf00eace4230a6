#pragma once
// NControlConfig: named, game-level controls over the input back end.
//
// Controls ("Jump", "NavUp") live in named control groups ("Gameplay",
// "Menus"); each holds a list of bindings (NDefinedInput). Update sums a
// control's bound inputs as the back end reports them, shapes the sum through
// the response ramp, and keeps this and the previous evaluation's value, so
// that callers ask for the value, a press or release edge, a held state or an
// auto-repeating press (the free functions below).
//
// Engine-timed groups are evaluated in pass 1, once per frame with the engine
// step; the others in pass 2, at the start of every fixed game step, so
// gameplay sees each press in exactly one fixed step. While a subroutine
// that blocks input runs, every query on a group flagged as blocked answers
// as if the control were idle; evaluation goes on.
//
// Names are hashed names compared by id (so without case); a name that is
// not found answers null, false, -1, 0 or an empty result. Nothing here logs.
//
// Source files: ControlConfig.cpp (building, bindings, evaluation, queries),
// ControlBindingsFile.cpp ("ControlBindings.bnd"), EngineControls.cpp (the
// engine's groups, controls and default bindings).
//
// Main thread only.

#include <cstdint>

#include "engine/entities/ControlSource.h"
#include "engine/foundation/DefinedInput.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// The response ramp shared by named controls and stick controls. With the
// defaults a raw value of at most 1 passes unchanged; a larger one (several
// inputs at once) reads 1 at first and then approaches the raw value with a
// time constant of one second.
struct NControlRamp {
    float responseExponent = 1.0f;
    float rampStartLevel = 1.0f;
    float rampThreshold = 1.0f;  // the raw value must exceed it to start the ramp
    float rampDelay = 0.0f;      // seconds
    float rampRate = 1.0f;       // per second
    float rampLevel = 1.0f;
    float rampStartTime;         // +infinity: not started

    NControlRamp();
    void ResetRamp();
    // Cases 2-4 of the ramp: starts, climbs or holds the level for input,
    // answers min(input ^ exponent, level).
    float Shape(float input, float dt, float time);
};

class NNamedControl : public NControlRamp {
public:
    bool hidden = false;  // not listed by the control menus
    NHashedString name;
    NUtilVector<NDefinedInput> inputs;
    float directScale = 1.0f;  // multiplies the raw value when the ramp is bypassed
    float shapedScale = 1.0f;  // multiplies the ramped value
    float value = 0.0f;
    float previousValue = 0.0f;
    float rawValue = 0.0f;
    bool anyInputActive = false;
    bool pointerMotionActive = false;
    float repeatTimer = 0.0f;  // seconds; ControlRepeat's
};

class NControlGroup {
public:
    ~NControlGroup();

    bool hidden = false;  // not listed by the control menus
    NHashedString name;
    NUtilVector<NNamedControl*> controls;  // owned
    bool blockedDuringSubroutines = false;
    bool rebindable = false;
    bool engineTimed = false;  // pass 1 (per frame) rather than pass 2 (per fixed step)
    // One of the engine's own groups: the menus name it and its controls
    // from the "EngineControls" strings rather than the game's "Controls".
    bool engineGroup = false;

    NNamedControl* FindControl(NHashedString controlName) const;
    int32_t FindControlIndex(NHashedString controlName) const;
};

// Four controls of one group read as one stick: the vector is clamped to
// length 1 and ramped as a whole.
class NControl2D : public NControlRamp {
public:
    NHashedString groupName;
    NHashedString upControl;     // takes the negative vertical part
    NHashedString downControl;   // the positive vertical part
    NHashedString rightControl;  // the positive horizontal part
    NHashedString leftControl;   // the negative horizontal part
    float previousDirectionX = 0.0f;
    float previousDirectionY = 0.0f;
    // A turn whose dot product with the previous direction falls below this
    // restarts the ramp.
    float reversalThreshold = -0.1f;
};

// Any two controls named here may hold the same input at once.
class NMutualInputRule {
public:
    NHashedString groupName;
    NUtilVector<NHashedString> controlNames;
};

// One recorded control of the input recorder.
struct RecChannel {
    uint32_t group = 0;    // index in the group list
    uint32_t control = 0;  // index in the group's control list
    float change = 0.0f;   // value minus previous value at the last sample
    float value = 0.0f;
    int32_t cursor = 0;    // the recorder's playback position
    bool operator==(const RecChannel& other) const
    {
        return group == other.group && control == other.control && change == other.change &&
               value == other.value && cursor == other.cursor;
    }
};

class NControlConfig final : public NControlSource {
public:
    // Evaluation passes.
    static constexpr int kEnginePass = 1;
    static constexpr int kFixedPass = 2;
    // ControlRepeat: the value that counts as held, the first repeat after
    // the press (timed by the evaluation from the press), then the interval.
    static constexpr float kRepeatThreshold = 0.5f;
    static constexpr float kRepeatDelay = 0.35f;
    static constexpr float kRepeatInterval = 0.075f;

    static NControlConfig* GetInstance();
    // The configuration, or null; never creates one.
    static NControlConfig* PeekInstance();
    static void DestroyInstance();

    // 2 with a game controller open, 3 with a plain joystick, else 1.
    void ResetActiveInputCategory();
    // When the active category is a pad's and no pad of that kind is open
    // any more (pulled out, or another device chosen), it becomes that of the
    // device open now, as ResetActiveInputCategory; the cursor follows.
    void ForgetClosedPad();
    uint32_t GetActiveInputCategory() const override { return activeInputCategory; }

    // ---- Building; null (and no change) when refused -----------------------
    NControlGroup* AddGroup(NHashedString name, bool blocked, bool rebindable, bool engineTimed, bool hidden);
    NNamedControl* AddControl(NHashedString group, NHashedString name, bool hidden);
    NControl2D* AddControl2D(NHashedString group, NHashedString up, NHashedString down, NHashedString right,
                             NHashedString left);
    NMutualInputRule* AddMutualInputRule(NHashedString group, const NUtilVector<NHashedString>& controlNames);

    // ---- Bindings ----------------------------------------------------------
    // Unbinds the input from the group (as UnbindInput), then appends it.
    void AddBinding(NHashedString group, NHashedString control, const NDefinedInput& input);
    // Removes every matching binding from the group's controls, except from a
    // control that shares a mutual-input rule with the target.
    void UnbindInput(NHashedString group, NHashedString control, const NDefinedInput& input);
    void ClearControlBindings(NHashedString group, NHashedString control);
    void ClearBindings(bool onlyRebindable);
    // Clears every group and lays the game object's defaults down again.
    void ResetAllBindings();
    // Clears the rebindable groups.
    void ClearAllBindings();
    // "ControlBindings.bnd" (ControlBindingsFile.cpp).
    void LoadBindings(const char* path);
    void SaveBindings(const char* path);

    // ---- Lookup ------------------------------------------------------------
    int32_t FindGroupIndex(NHashedString group) const;
    int32_t FindControlIndex(NHashedString group, NHashedString control) const;
    NControlGroup* GetGroup(NHashedString name) const;
    bool GetGroupByIndex(int32_t index, NControlGroup*& outGroup) const;
    bool GetControlByIndex(NHashedString group, NNamedControl*& outControl, int32_t index) const;
    NNamedControl* GetControl(NHashedString group, NHashedString control) const;
    NHashedString GetGroupName(int32_t index) const;
    NHashedString GetControlName(NHashedString group, int32_t index) const;
    uint32_t GetNumGroups() const { return groups.count; }
    uint32_t GetNumControls(NHashedString group) const;
    uint32_t GetNumListedGroups() const;
    uint32_t GetNumListedControls(NHashedString group) const;
    NUtilVector<NDefinedInput>* GetControlInputs(NHashedString group, NHashedString control) const;
    bool AreAllControlsBound(NHashedString group) const;
    const NUtilVector<NControl2D*>& GetControls2D() const { return stickControls; }
    const NUtilVector<NMutualInputRule*>& GetMutualInputRules() const { return mutualInputRules; }

    // ---- Evaluation --------------------------------------------------------
    // Pass 1: the engine-timed groups; pass 2: the others, then the stick
    // controls. dt is the pass's step and time its clock, in seconds.
    void Update(int pass, float dt, float time);

    // True while the group reads idle: it is blocked during subroutines and a
    // subroutine that blocks input runs.
    bool IsGroupBlocked(const NControlGroup& group) const;

    // ---- Display -----------------------------------------------------------
    // The binding to show for the control, chosen for the active input
    // category; the empty binding when the control is missing or unbound.
    NDefinedInput GetDisplayBinding(NHashedString group, NHashedString control) const override;
    // The binding's localised name from the "Input" strings; isGlyph is set
    // (and stays set) for a joystick or controller input.
    NString GetControlDisplayString(bool& isGlyph, NHashedString group, NHashedString control) const override;

    // ---- Queries of the lower modules: the free queries below --------------
    float GetControlValue(NHashedString group, NHashedString control) override;
    bool IsControlPressed(NHashedString group, NHashedString control, float threshold) override;
    bool IsControlReleased(NHashedString group, NHashedString control, float threshold) override;
    bool IsControlHeld(NHashedString group, NHashedString control, float threshold) override;
    bool WasControlUp(NHashedString group, NHashedString control, float threshold) override;
    bool IsControlRepeating(NHashedString group, NHashedString control) override;

    // ---- Input recorder ----------------------------------------------------
    void BuildRecordChannels(NUtilVector<RecChannel>& channels, const NUtilVector<NHashedString>& excludedGroups) const;
    void SampleRecordChannels(NUtilVector<RecChannel>& channels) const;
    void ApplyRecordChannel(const RecChannel& channel);

    // One line per control: "group.control: value ()".
    NString GetDebugString() const;

private:
    NControlConfig();
    ~NControlConfig();
    NControlConfig(const NControlConfig&) = delete;
    NControlConfig& operator=(const NControlConfig&) = delete;

    void EvaluateStickControls(float dt, float time);

    NUtilVector<NControlGroup*> groups;
    NUtilVector<NControl2D*> stickControls;
    NUtilVector<NMutualInputRule*> mutualInputRules;
    uint32_t activeInputCategory;
};

// The binding of a list to show for category c: the latest changed of that
// category, else the first of the list, else the empty binding.
NDefinedInput PickDisplayBinding(const NUtilVector<NDefinedInput>& inputs, uint32_t category);

// ---- Control queries --------------------------------------------------------
// Each answers 0 or false when the group or control is missing, or while the
// group is blocked by a running subroutine. Every caller passes 0.5.
float GetControlValue(NHashedString group, NHashedString control);
bool ControlPressed(NHashedString group, NHashedString control, float threshold);
bool ControlReleased(NHashedString group, NHashedString control, float threshold);
bool ControlHeld(NHashedString group, NHashedString control, float threshold);
bool ControlWasUp(NHashedString group, NHashedString control, float threshold);
// Auto-repeat at 0.5: true on the press, then after 0.35 s, then every
// 0.075 s of the control's own pass.
bool ControlRepeat(NHashedString group, NHashedString control);
