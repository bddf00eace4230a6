#pragma once
// NInputHandler: the engine's one view of the input devices.
//
// Input is polled: once per frame Update copies the current device snapshot
// into the previous one and fills the current one from SDL's keyboard,
// relative mouse, joystick and game-controller state. Polling alone misses a
// key, pad button, hat direction or mouse button pressed and released between
// two updates (a quick click is over within a few milliseconds), so the run
// loop's event pump also hands its press events over (TakeEvent): a press the
// state no longer shows reads as down in the next snapshot and as up in the
// one after, like a press held for one frame.
// Everything above reads the two snapshots: key down, key pressed (down now,
// up before), and the value of a binding (NDefinedInput) through
// GetInputValue / EvaluateInputs, which the control configuration uses.
//
// The snapshot is the one seam between SDL and the engine: UpdateFromState
// runs the same frame step with device readings handed in instead of polled
// (tests, synthetic input), so everything above behaves exactly as with SDL.
//
// Devices are enumerated only when input starts. One of them is open at a
// time, either as an SDL game controller (controller mode) or as a plain SDL
// joystick; the handles live beside the object and stay open when the handler
// is destroyed. A listed device is opened where SDL lists it now, and one
// that comes back after it was pulled out takes its place in the list again
// (the one in use is opened again); a device that was never listed is seen
// only after input starts again. The one in use, pulled out, is closed and
// stays selected until it comes back.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/DefinedInput.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

struct _SDL_GameController;
struct _SDL_Joystick;
union SDL_Event;

// One axis position, -32768 to 32767 (triggers 0 to 32767).
struct NQELJoyAxisState {
    int16_t position = 0;
    bool operator==(const NQELJoyAxisState& other) const { return position == other.position; }
};

// One button, non-zero while down.
struct NQELJoyButtonState {
    uint8_t down = 0;
    bool operator==(const NQELJoyButtonState& other) const { return down == other.down; }
};

// One hat: SDL's bits (up 1, right 2, down 4, left 8; diagonals combine them).
struct NQELJoyHatState {
    uint8_t value = 0;
    bool operator==(const NQELJoyHatState& other) const { return value == other.value; }
};

// One trackball's motion since the last read. Stored, never bound.
struct NQELJoyBallState {
    int32_t dx = 0;
    int32_t dy = 0;
    bool operator==(const NQELJoyBallState& other) const { return dx == other.dx && dy == other.dy; }
};

// Everything the devices said in one frame.
struct CompleteInputState {
    static constexpr int kNumKeys = 256;
    static constexpr uint32_t kNumControllerAxes = 6;
    static constexpr uint32_t kNumControllerButtons = 15;

    uint8_t keys[kNumKeys] = {};  // by SDL scancode, non-zero while down
    uint8_t repeatKey = 0;        // the key isKeyRepeating last saw newly pressed
    float repeatTimer = 0.0f;     // seconds until its next repeat
    int32_t mouseDX = 0;          // relative motion in pixels since the last update
    int32_t mouseDY = 0;
    uint32_t mouseButtons = 0;    // SDL's button mask: bit 0 left, 1 middle, 2 right, 3-4 extra
    NUtilVector<NQELJoyAxisState> joyAxes;
    NUtilVector<NQELJoyButtonState> joyButtons;
    NUtilVector<NQELJoyHatState> joyHats;
    NUtilVector<NQELJoyBallState> joyBalls;
    // SDL's game-controller order: left X, left Y, right X, right Y, left
    // trigger, right trigger.
    NUtilVector<NQELJoyAxisState> controllerAxes;
    // SDL's game-controller order: A, B, X, Y, Back, Guide, Start, left stick,
    // right stick, left shoulder, right shoulder, d-pad up, down, left, right.
    NUtilVector<NQELJoyButtonState> controllerButtons;

    // The key's byte; a scancode outside 0-255 reads as up.
    bool IsKeyDown(int32_t scancode) const
    {
        return scancode >= 0 && scancode < kNumKeys && keys[scancode] != 0;
    }
    // Copies everything, the repeat state included.
    void CopyFrom(const CompleteInputState& other);
    // Copies what the devices report (keys, mouse, the six device vectors);
    // the repeat state is the handler's own and stays.
    void CopyDeviceReadings(const CompleteInputState& other);
};

// A device found by EnumJoysticks.
struct AvailableEnumedJoystick {
    NHashedString name;           // SDL's device name
    bool gameController = false;  // SDL knows the device as a game controller
    // SDL's id of the device: SDL renumbers its devices when one comes or
    // goes, the id stays with the device while it is attached. -1: unknown.
    int32_t instanceId = -1;
    bool operator==(const AvailableEnumedJoystick& other) const
    {
        return name == other.name && gameController == other.gameController;
    }
};

class NInputHandler {
public:
    // Two motors' envelopes; all times are absolute seconds on the rumble clock.
    struct NRumbleWave {
        float startTime = 0.0f;
        float strength1 = 0.0f;
        float attackEnd1 = 0.0f;
        float sustainEnd1 = 0.0f;
        float releaseEnd1 = 0.0f;
        float strength2 = 0.0f;
        float attackEnd2 = 0.0f;
        float sustainEnd2 = 0.0f;
        float releaseEnd2 = 0.0f;
        bool operator==(const NRumbleWave& other) const;
    };

    // Stick dead zone and full deflection, on SDL's 16-bit scale.
    static constexpr int32_t kStickDeadZone = 6144;
    static constexpr int32_t kStickFullDeflection = 31744;
    // Trigger dead zone and full pull, on the 0-32767 scale the controller reports.
    static constexpr int32_t kTriggerDeadZone = 64;
    static constexpr int32_t kTriggerFullPull = 240;
    // A held key repeats first after this long, then at the shorter interval.
    static constexpr float kKeyRepeatDelay = 0.25f;
    static constexpr float kKeyRepeatInterval = 0.05f;

    // Created on first use: nothing selected, mouse scale 1.
    static NInputHandler* GetInstance();
    // The handler, or null; never creates one.
    static NInputHandler* PeekInstance();
    // Deletes the handler; the open device handles stay open.
    static void DestroyInstance();

    // ---- Devices -----------------------------------------------------------
    // Sets the mouse mode, enumerates the devices and, with selectFirst,
    // selects the first one. Always true.
    bool InitInputDevices(bool relativeMouse, bool selectFirst);
    // Every device SDL lists that opens, in SDL's device order.
    NUtilVector<AvailableEnumedJoystick> EnumJoysticks();
    // Opens the listed device as a game controller or a plain joystick; an
    // index outside the list closes everything. A listed device that is not
    // attached is selected with nothing open until it comes back.
    void SelectJoystick(int32_t index);
    // The first listed device whose name equals the text ignoring case; no
    // match (or no text) changes nothing. Of several devices of that name,
    // the one with the SDL id given (the one read before input started
    // again) is taken first.
    void SelectJoystickByName(const char* name, int32_t preferredInstanceId = -1);
    // The selected device's name, or the name of the empty text.
    NHashedString GetSelectedJoystickName() const;
    void CloseJoystick();
    // SDL relative mouse mode; the cursor shows exactly when hideCursor is false.
    void SetMouseMode(bool relative, bool hideCursor);
    // Hooks input start-up calls; nothing to do with SDL's controller layer.
    void UpdateControllerState() {}
    void ToggleXInput(bool) {}

    const NUtilVector<AvailableEnumedJoystick>& GetJoysticks() const { return joysticks; }
    int32_t GetSelectedIndex() const { return selected; }
    // True while the selected device was opened as an SDL game controller.
    bool IsControllerMode() const { return controllerMode; }

    // ---- Per frame ---------------------------------------------------------
    // The frame's snapshot from SDL. The category is the control
    // configuration's active input category, which the update does not use.
    void Update(uint32_t inputCategory, float step);
    // The same frame step with the device readings of state in place of SDL's.
    void UpdateFromState(const CompleteInputState& state, float step);
    // While set, every Update takes its device readings from source instead
    // of SDL (synthetic input for whole frames of the game object). Not owned;
    // null restores SDL.
    void SetStateSource(const CompleteInputState* source) { stateSource = source; }
    // Notes a key, controller-button, joystick-button or hat press of the
    // event queue for the next update (either kind), a listed device attached
    // again and the open device pulled out; key repeats, other devices'
    // buttons and every other event are ignored.
    void TakeEvent(const SDL_Event& event);

    const CompleteInputState& GetCurrentState() const { return current; }
    const CompleteInputState& GetPreviousState() const { return previous; }
    float GetFrameStep() const { return frameStep; }
    float GetMouseScale() const { return mouseScale; }
    void SetMouseScale(float scale) { mouseScale = scale; }

    // ---- Keys (SDL scancodes; outside 0-255 a key reads as up) --------------
    bool IsKeyDown(int32_t scancode) const { return current.IsKeyDown(scancode); }
    bool WasKeyDown(int32_t scancode) const { return previous.IsKeyDown(scancode); }
    bool IsKeyPressed(int32_t scancode) const { return IsKeyDown(scancode) && !WasKeyDown(scancode); }
    bool IsCtrlDown() const;
    bool IsAltDown() const;
    bool IsShiftDown() const;
    int32_t GetMouseDX() const { return current.mouseDX; }
    int32_t GetMouseDY() const { return current.mouseDY; }
    // Auto-repeat for a held key: true when newly pressed, then after 0.25 s,
    // then every 0.05 s; a newly pressed key takes the repeat over.
    bool isKeyRepeating(int32_t scancode);

    // ---- Bindings ----------------------------------------------------------
    // Writes the binding's value in the snapshot (an unreadable channel leaves
    // value as it was); active becomes true when the value is non-zero,
    // mouseMotion when a mouse axis saw motion. Answers active.
    bool GetInputValue(const NDefinedInput& input, const CompleteInputState& state, float& value, bool& active,
                       bool& mouseMotion) const;
    // The sum of the bindings' values in the current (or previous) snapshot.
    // Reading the current one, a binding that is non-zero and changed since
    // the previous frame takes now as its change time and sets lastCategory.
    float EvaluateInputs(NUtilVector<NDefinedInput>& inputs, bool usePrevious, bool& active, bool& mouseMotion,
                         uint32_t& lastCategory, float now) const;
    // Sum now minus sum in the previous frame.
    float GetInputsDelta(const NUtilVector<NDefinedInput>& inputs) const;
    // The binding of the category changed last; the list's first when none
    // of the category was. The list must not be empty.
    NDefinedInput GetLatestInputOfCategory(const NUtilVector<NDefinedInput>& inputs, uint32_t category) const;

    // ---- Rumble: kept as data, never sent to a device ----------------------
    void AddRumbleWave(float strength1, float attack1, float sustain1, float release1, float strength2,
                       float attack2, float sustain2, float release2);
    void StartNamedRumble(NHashedString name, float strength1, float attack1, float strength2, float attack2);
    void ReleaseNamedRumble(NHashedString name, float hold1, float fade1, float hold2, float fade2);
    void ClearRumbleWaves();
    void PruneRumbleWaves();
    void SetRumbleFlag(bool on) { rumbleFlag = on; }
    const NUtilVector<NRumbleWave>& GetRumbleWaves() const { return rumbleWaves; }
    const NUtilMap<NRumbleWave, NHashedString>& GetNamedRumbleWaves() const { return namedRumbleWaves; }

    // The key-character table's byte for the scancode and modifiers; nothing
    // fills the table, so the answer is 0.
    uint8_t GetKeyChar(int32_t scancode, bool shift, bool alt) const;

private:
    NInputHandler();
    ~NInputHandler();
    NInputHandler(const NInputHandler&) = delete;
    NInputHandler& operator=(const NInputHandler&) = delete;

    // Steps of the frame update around the device readings.
    void BeginFrame(float step);
    void EndFrame(float step);
    void PollDevices();
    // Presses taken from events read as down in the readings, one a frame
    // with a frame up between two; then they are forgotten.
    void MergeTakenPresses();
    // The key has a taken press in the line of ordered presses.
    bool IsWaitingInLine(int32_t scancode) const;
    void DropFirstInLine();
    // The device at SDL's device index, newly attached: a listed device that
    // had gone with the same name and kind takes its id, and is opened again
    // when it is the selected one.
    void TakeReturningDevice(int deviceIndex);
    // The device with SDL's id, pulled out: closed when it is the open one.
    void DropRemovedDevice(int32_t instanceId);

    bool frameEventFlag1;
    bool frameEventFlag2;
    bool controllerMode;
    NUtilVector<AvailableEnumedJoystick> joysticks;
    int32_t selected;
    CompleteInputState current;
    CompleteInputState previous;
    NUtilVector<NRumbleWave> rumbleWaves;
    NUtilMap<NRumbleWave, NHashedString> namedRumbleWaves;
    float rumbleClock;
    bool rumbleFlag;
    float mouseScale;
    float frameStep;
    float inverseFrameStep;
    uint8_t keyChars[CompleteInputState::kNumKeys][4];
    const CompleteInputState* stateSource;
    // Presses taken from events and not yet shown in a reading, counted; by
    // scancode, controller button and joystick button (SDL's button index is
    // one byte).
    uint8_t takenKeyPresses[CompleteInputState::kNumKeys];
    // The keys of the taken presses in the order they were pressed (not the
    // modifiers), at most kMaxOrderedPresses: of two keys pressed between
    // two updates the first is shown first, the other a frame later.
    static constexpr uint32_t kMaxOrderedPresses = 16;
    uint8_t orderedKeyPresses[kMaxOrderedPresses];
    uint32_t orderedKeyPressCount;
    uint8_t takenControllerPresses[CompleteInputState::kNumControllerButtons];
    uint8_t takenJoystickPresses[256];
    // The latest direction each joystick hat was pushed to since the last
    // update, in SDL's bits; 0 when none.
    uint8_t takenHatPresses[256];
    // Mouse buttons pressed since the last update, in the state's mask.
    uint32_t takenMouseButtons;
};

// The open device handles (null when closed): at most one game controller and
// one plain joystick.
_SDL_GameController* GetOpenGameController();
_SDL_Joystick* GetOpenPlainJoystick();
// SDL's id of the open device, or -1 when none is open.
int32_t GetOpenDeviceInstanceId();
// Closes the open device handles, which outlive the handler. The shutdown
// closes them before SDL goes: a handle left behind would dangle into a next
// start in the process, whose first selection would close whatever SDL
// object then lives at that address, a pad someone else holds open.
void CloseOpenDevices();

// Value curves of the pad channels.
float StickCurve(int32_t position);
float TriggerCurve(int32_t value);
// The hat's bits as an (x, y) direction, up and right positive.
void HatToAxes(uint32_t hatValue, float& outX, float& outY);
// Whether the mouse button code's bit is set in SDL's button mask.
bool IsMouseButtonCodeDown(uint32_t mouseButtons, int32_t code);
