// The input back end: device snapshots, binding values, device selection,
// key repeat and the (inert) rumble waves.

#include "engine/shell/InputHandler.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "engine/foundation/Log.h"

namespace {

// The one handler that GetInstance creates on first use and DestroyInstance deletes; PeekInstance
// reads it without creating one.
NInputHandler* gInputHandler = nullptr;
// SelectJoystick closes both this handle and gOpenJoystick before it opens either, so a selection
// leaves at most one of the two set.
SDL_GameController* gOpenController = nullptr;
SDL_Joystick* gOpenJoystick = nullptr;

// 1/25600: the stick's travel between dead zone and full deflection.
constexpr float kStickScale = 3.90625e-5f;
// 1/176: the trigger's travel between its limits.
constexpr float kTriggerScale = 0.0056818184f;
// Each component of a diagonal hat direction, about 1/√2, so a diagonal vector has the same length
// 1 as a straight one.
constexpr float kDiagonal = 0.70710701f;

// The handle is nulled after closing, so a second call does nothing and GetOpenDeviceInstanceId
// sees no device.
void CloseOpenController()
{
    if (gOpenController != nullptr) {
        SDL_GameControllerClose(gOpenController);
        gOpenController = nullptr;
    }
}

void CloseOpenJoystick()
{
    if (gOpenJoystick != nullptr) {
        SDL_JoystickClose(gOpenJoystick);
        gOpenJoystick = nullptr;
    }
}

// Resizes the destination to the source's count before assigning element by element, so a shorter
// source leaves no stale tail.
template <typename T>
void CopyVector(NUtilVector<T>& to, const NUtilVector<T>& from)
{
    to.setSize(from.count);
    for (uint32_t i = 0; i < from.count; ++i)
        to[i] = from[i];
}

// SDL's present device index of the device with the id, or -1 when it is not attached.
int DeviceIndexOf(int32_t instanceId)
{
    // A negative id matches no device and skips the scan.
    if (instanceId < 0)
        return -1;
    // A linear scan over SDL's present devices; the index found holds only until SDL renumbers its
    // devices on the next attach or removal.
    const int deviceCount = SDL_NumJoysticks();
    for (int deviceIndex = 0; deviceIndex < deviceCount; ++deviceIndex) {
        if (SDL_JoystickGetDeviceInstanceID(deviceIndex) == instanceId)
            return deviceIndex;
    }
    return -1;
}

// The joystick axis a type of 4-31 reads, or -1 for the sliders and others.
int32_t JoystickAxisOfType(int32_t type)
{
    // Types outside the joystick range read no joystick axis.
    if (type < InputAxis_JoyFirst || type > InputAxis_JoyLast)
        return -1;
    const int32_t offset = type - InputAxis_JoyFirst;
    // The types come in groups of seven, the seventh of each a slider, so offsets 6, 13, 20 and 27
    // give -1. Every other offset drops one index per finished group: offset 7 gives axis 6 and
    // offset 14 gives axis 12, so the four groups cover axes 0 to 23.
    if (offset % 7 == 6)
        return -1;
    return offset - offset / 7;
}

// Presses a frame's events can hold for the frames after it: a burst mashed
// into a long stall is not played back at length.
constexpr uint8_t kMaxTakenPresses = 4;

// Saturates at kMaxTakenPresses, so any press past the fourth in one frame's events is lost.
void CountTakenPress(uint8_t& taken)
{
    if (taken < kMaxTakenPresses)
        ++taken;
}

// One taken press is shown a frame, each as an edge of its own: an input that
// read down in the last frame reads up first. So two taps between two updates
// are two presses, and a held key let go and pressed again is pressed anew.
// With no press left the device's own reading stands.
uint8_t ShowTakenPress(uint8_t& taken, uint8_t wasDown, uint8_t isDown)
{
    // With no press waiting, the polled reading passes through unchanged.
    if (taken == 0)
        return isDown;
    // The input was down last frame, so it shows up now and keeps its press for the next frame.
    // Example: two taps with both readings up and taken at 2 show down, up, down over three
    // frames, taken going to 1, staying 1, then 0.
    if (wasDown != 0)
        return 0;
    --taken;
    return 1;
}

void MergeTakenButtonPresses(uint8_t* taken, uint32_t takenCount, NUtilVector<NQELJoyButtonState>& current,
                             const NUtilVector<NQELJoyButtonState>& previous)
{
    // Walks every counter, not just the device's buttons, so counters past the current device's
    // count are zeroed instead of firing later.
    for (uint32_t button = 0; button < takenCount; ++button) {
        if (button >= current.count) {
            // The button is gone with its device.
            taken[button] = 0;
            continue;
        }
        // A button the previous snapshot lacked counts as up last frame, so its waiting press
        // shows at once.
        const uint8_t wasDown = button < previous.count ? previous[button].down : 0;
        current[button].down = ShowTakenPress(taken[button], wasDown, current[button].down);
    }
}

}  // namespace

// Shift, Ctrl, Alt and the system keys: held with another key, never a
// press of their own that the other must wait behind.
bool IsModifierKey(int32_t scancode)
{
    // Relies on SDL's scancode order, in which the eight modifier scancodes run without a gap from
    // left Ctrl to right GUI.
    return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
}

// ============================================================================
// Channels
// ============================================================================

float StickCurve(int32_t position)
{
    // Works on the magnitude so both directions share one curve; the sign is put back at the end.
    int32_t magnitude = position < 0 ? -position : position;
    // Clamping into the range from dead zone to full deflection maps any position inside the dead
    // zone to 0 and any position past full deflection to the top value.
    if (magnitude < NInputHandler::kStickDeadZone)
        magnitude = NInputHandler::kStickDeadZone;
    if (magnitude > NInputHandler::kStickFullDeflection)
        magnitude = NInputHandler::kStickFullDeflection;
    // Grows linearly from 0 at the dead-zone edge, kStickScale per unit of travel.
    const float value = float(magnitude - NInputHandler::kStickDeadZone) * kStickScale;
    return position < 0 ? -value : value;
}

float TriggerCurve(int32_t value)
{
    // The same clamp as StickCurve, one-sided because trigger readings are not mirrored.
    if (value < NInputHandler::kTriggerDeadZone)
        value = NInputHandler::kTriggerDeadZone;
    if (value > NInputHandler::kTriggerFullPull)
        value = NInputHandler::kTriggerFullPull;
    return float(value - NInputHandler::kTriggerDeadZone) * kTriggerScale;
}

void HatToAxes(uint32_t hatValue, float& outX, float& outY)
{
    outX = 0.0f;
    outY = 0.0f;
    // Any value other than the eight directions, centred included, leaves both axes at 0.
    switch (hatValue) {
    case SDL_HAT_UP: outY = 1.0f; break;
    case SDL_HAT_RIGHT: outX = 1.0f; break;
    case SDL_HAT_RIGHTUP: outX = kDiagonal; outY = kDiagonal; break;
    case SDL_HAT_DOWN: outY = -1.0f; break;
    case SDL_HAT_RIGHTDOWN: outX = kDiagonal; outY = -kDiagonal; break;
    case SDL_HAT_LEFT: outX = -1.0f; break;
    case SDL_HAT_LEFTUP: outX = -kDiagonal; outY = kDiagonal; break;
    case SDL_HAT_LEFTDOWN: outX = -kDiagonal; outY = -kDiagonal; break;
    default: break;
    }
}

bool IsMouseButtonCodeDown(uint32_t mouseButtons, int32_t code)
{
    // Code 1 is the middle button and 2 the left one; code 0 asks for bit 31,
    // which SDL never sets.
    int32_t bit;
    if (code == 0)
        bit = 31;
    else if (code == 1)
        bit = 1;
    else if (code == 2)
        bit = 0;
    else
        bit = code - 1;
    // Codes from 3 up take bit code-1, so code 3 reads bit 2; negative codes and codes past 32
    // fall outside the mask and read as up.
    if (bit < 0 || bit > 31)
        return false;
    return (mouseButtons & (1u << bit)) != 0;
}

_SDL_GameController* GetOpenGameController() { return gOpenController; }
_SDL_Joystick* GetOpenPlainJoystick() { return gOpenJoystick; }

int32_t GetOpenDeviceInstanceId()
{
    // A controller is asked for its underlying joystick, so both kinds report one instance id; -1
    // when nothing is open.
    SDL_Joystick* open = gOpenController != nullptr ? SDL_GameControllerGetJoystick(gOpenController) : gOpenJoystick;
    return open != nullptr ? SDL_JoystickInstanceID(open) : -1;
}

// Closes both kinds but leaves selected and controllerMode as they are, unlike CloseJoystick.
void CloseOpenDevices()
{
    CloseOpenController();
    CloseOpenJoystick();
}

// ============================================================================
// Snapshots
// ============================================================================

bool NInputHandler::IsWaitingInLine(int32_t scancode) const
{
    // A linear scan over the pending line of ordered key presses.
    for (uint32_t i = 0; i < orderedKeyPressCount; ++i) {
        if (orderedKeyPresses[i] == scancode)
            return true;
    }
    return false;
}

void NInputHandler::DropFirstInLine()
{
    if (orderedKeyPressCount == 0)
        return;
    // Shifts the rest of the line down one place, keeping press order.
    std::memmove(orderedKeyPresses, orderedKeyPresses + 1, orderedKeyPressCount - 1);
    --orderedKeyPressCount;
}

void CompleteInputState::CopyFrom(const CompleteInputState& other)
{
    if (&other == this)
        return;
    // Unlike CopyDeviceReadings this also carries the key-repeat state, so BeginFrame's previous
    // snapshot holds the whole of last frame.
    repeatKey = other.repeatKey;
    repeatTimer = other.repeatTimer;
    CopyDeviceReadings(other);
}

void CompleteInputState::CopyDeviceReadings(const CompleteInputState& other)
{
    if (&other == this)
        return;
    // keys is a fixed array copied whole; each device vector is resized to the source's count.
    std::memcpy(keys, other.keys, sizeof(keys));
    mouseDX = other.mouseDX;
    mouseDY = other.mouseDY;
    mouseButtons = other.mouseButtons;
    CopyVector(joyAxes, other.joyAxes);
    CopyVector(joyButtons, other.joyButtons);
    CopyVector(joyHats, other.joyHats);
    CopyVector(joyBalls, other.joyBalls);
    CopyVector(controllerAxes, other.controllerAxes);
    CopyVector(controllerButtons, other.controllerButtons);
}

bool NInputHandler::NRumbleWave::operator==(const NRumbleWave& other) const
{
    // Compares the whole object byte by byte, not field by field.
    return std::memcmp(this, &other, sizeof(NRumbleWave)) == 0;
}

// ============================================================================
// Lifetime and devices
// ============================================================================

NInputHandler::NInputHandler()
    : frameEventFlag1(false),
      frameEventFlag2(false),
      controllerMode(false),
      selected(-1),
      rumbleClock(0.0f),
      rumbleFlag(false),
      mouseScale(1.0f),
      frameStep(0.0f),
      inverseFrameStep(0.0f),
      stateSource(nullptr),
      orderedKeyPressCount(0),
      takenMouseButtons(0)
{
    // Zeroed so GetKeyChar returns 0 for every key until the character table is filled.
    std::memset(keyChars, 0, sizeof(keyChars));
    // All press counters and the ordered line start empty, so the first merge passes polled
    // readings through.
    std::memset(takenKeyPresses, 0, sizeof(takenKeyPresses));
    std::memset(orderedKeyPresses, 0, sizeof(orderedKeyPresses));
    std::memset(takenControllerPresses, 0, sizeof(takenControllerPresses));
    std::memset(takenJoystickPresses, 0, sizeof(takenJoystickPresses));
    std::memset(takenHatPresses, 0, sizeof(takenHatPresses));
}

NInputHandler::~NInputHandler()
{
    namedRumbleWaves.clear();
}

NInputHandler* NInputHandler::GetInstance()
{
    if (gInputHandler == nullptr)
        gInputHandler = new NInputHandler();
    return gInputHandler;
}

NInputHandler* NInputHandler::PeekInstance() { return gInputHandler; }

void NInputHandler::DestroyInstance()
{
    // Nulling after the delete makes a later GetInstance build a fresh handler rather than return
    // the deleted one.
    delete gInputHandler;
    gInputHandler = nullptr;
}

bool NInputHandler::InitInputDevices(bool relativeMouse, bool selectFirst)
{
    NLogger::Log("InitInputDevices");
    // The one flag sets both relative motion and a hidden cursor.
    SetMouseMode(relativeMouse, relativeMouse);
    frameEventFlag2 = false;
    // The selection is cleared before the list is rebuilt, since a place in the old list means
    // nothing in the new one.
    selected = -1;
    NLogger::Log("Enumerate joysticks");
    joysticks = EnumJoysticks();
    if (selectFirst && joysticks.count > 0)
        SelectJoystick(0);
    // Always reports success; with no pads attached the list is simply empty.
    return true;
}

NUtilVector<AvailableEnumedJoystick> NInputHandler::EnumJoysticks()
{
    NLogger::Log("EnumJoysticks");
    NUtilVector<AvailableEnumedJoystick> found;
    const int deviceCount = SDL_NumJoysticks();
    for (int deviceIndex = 0; deviceIndex < deviceCount; ++deviceIndex) {
        // Each device is opened only long enough to read its name, kind and instance id; one that
        // fails to open is left out, so list places need not match SDL device indexes.
        SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
        if (joystick == nullptr)
            continue;
        AvailableEnumedJoystick entry;
        entry.gameController = SDL_IsGameController(deviceIndex) == SDL_TRUE;
        const char* name = SDL_JoystickName(joystick);
        entry.name = NHashedString(name != nullptr ? name : "");
        entry.instanceId = SDL_JoystickInstanceID(joystick);
        found.push(entry);
        SDL_JoystickClose(joystick);
    }
    return found;
}

void NInputHandler::SelectJoystick(int32_t index)
{
    // Any index outside the list, -1 included, closes both devices and clears the selection and
    // controller mode.
    if (index < 0 || uint32_t(index) >= joysticks.count) {
        CloseJoystick();
        return;
    }
    selected = index;
    const AvailableEnumedJoystick& entry = joysticks[uint32_t(index)];
    // SDL renumbers its devices when one comes or goes: the list's place is
    // no device index. A device that has gone opens nothing.
    const int deviceIndex = DeviceIndexOf(entry.instanceId);
    // Both handles are closed before the new one opens, whichever kind was open before.
    if (entry.gameController) {
        CloseOpenJoystick();
        CloseOpenController();
        gOpenController = deviceIndex >= 0 ? SDL_GameControllerOpen(deviceIndex) : nullptr;
        // A failed open keeps controller mode; its channels then read 0.
        controllerMode = true;
    } else {
        CloseOpenController();
        CloseOpenJoystick();
        // A failed open leaves gOpenJoystick null; PollDevices then reports empty joystick
        // channels.
        gOpenJoystick = deviceIndex >= 0 ? SDL_JoystickOpen(deviceIndex) : nullptr;
        controllerMode = false;
    }
}

void NInputHandler::SelectJoystickByName(const char* name, int32_t preferredInstanceId)
{
    // A null or empty name selects nothing and leaves the current selection as it is.
    if (name == nullptr || name[0] == '\0')
        return;
    // Pads of one make share a name: the one in use stays in use.
    int32_t found = -1;
    // Names compare without regard to case. The first match is kept unless a later one has the
    // preferred id: with two entries named alike, ids 3 and 7, a preferred 7 picks the second and
    // a preferred -1 the first.
    for (uint32_t i = 0; i < joysticks.count; ++i) {
        const char* entryName = joysticks[i].name.GetString();
        if (entryName == nullptr || SDL_strcasecmp(entryName, name) != 0)
            continue;
        if (found < 0 || (preferredInstanceId >= 0 && joysticks[i].instanceId == preferredInstanceId))
            found = int32_t(i);
    }
    if (found >= 0)
        SelectJoystick(found);
}

NHashedString NInputHandler::GetSelectedJoystickName() const
{
    // An out-of-range selection, -1 included, yields an empty name.
    if (selected < 0 || uint32_t(selected) >= joysticks.count)
        return NHashedString("");
    return joysticks[uint32_t(selected)].name;
}

void NInputHandler::CloseJoystick()
{
    // Clearing controllerMode as well makes the next poll drop the controller channels.
    selected = -1;
    controllerMode = false;
    CloseOpenJoystick();
    CloseOpenController();
}

void NInputHandler::SetMouseMode(bool relative, bool hideCursor)
{
    // The two settings are independent: hideCursor true hides the cursor whether or not motion is
    // relative.
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(hideCursor ? SDL_DISABLE : SDL_ENABLE);
}

// ============================================================================
// Per frame
// ============================================================================

void NInputHandler::Update(uint32_t, float step)
{
    // The order matters: BeginFrame moves current into previous before new readings land, and
    // EndFrame merges taken presses against that previous.
    BeginFrame(step);
    // With a stateSource set, its readings replace the devices and nothing is polled.
    if (stateSource != nullptr)
        current.CopyDeviceReadings(*stateSource);
    else
        PollDevices();
    EndFrame(step);
}

void NInputHandler::UpdateFromState(const CompleteInputState& state, float step)
{
    BeginFrame(step);
    current.CopyDeviceReadings(state);
    EndFrame(step);
}

void NInputHandler::BeginFrame(float step)
{
    frameStep = step;
    // A zero or negative step gives 0, so mouse axes then read 0 instead of dividing by zero.
    inverseFrameStep = step > 0.0f ? 1.0f / step : 0.0f;
    // CopyFrom rather than CopyDeviceReadings, so previous also keeps the repeat key and timer.
    previous.CopyFrom(current);
}

void NInputHandler::EndFrame(float step)
{
    // Taken presses are folded in after the readings are final, so edges are judged against the
    // previous snapshot.
    MergeTakenPresses();
    // The repeat countdown stops at 0, which is where isKeyRepeating fires.
    current.repeatTimer -= step;
    if (current.repeatTimer < 0.0f)
        current.repeatTimer = 0.0f;
    // Both flags last only until the end of the frame.
    frameEventFlag1 = false;
    frameEventFlag2 = false;
}

void NInputHandler::PollDevices()
{
    int mouseX = 0;
    int mouseY = 0;
    // The button mask and the motion delta come from one call.
    current.mouseButtons = SDL_GetRelativeMouseState(&mouseX, &mouseY);
    current.mouseDX = mouseX;
    current.mouseDY = mouseY;

    int keyCount = 0;
    const Uint8* keyState = SDL_GetKeyboardState(&keyCount);
    // Cleared first so keys beyond SDL's reported count read up; at most kNumKeys bytes are
    // copied.
    std::memset(current.keys, 0, sizeof(current.keys));
    if (keyState != nullptr) {
        const int copied = keyCount < CompleteInputState::kNumKeys ? keyCount : CompleteInputState::kNumKeys;
        std::memcpy(current.keys, keyState, size_t(copied));
    }

    // Joystick channels are read only for a plain open joystick; otherwise all four lists are
    // emptied.
    if (gOpenJoystick != nullptr && !controllerMode) {
        const int axisCount = SDL_JoystickNumAxes(gOpenJoystick);
        const int buttonCount = SDL_JoystickNumButtons(gOpenJoystick);
        const int hatCount = SDL_JoystickNumHats(gOpenJoystick);
        const int ballCount = SDL_JoystickNumBalls(gOpenJoystick);
        // A negative count from SDL gives an empty list.
        current.joyAxes.setSize(axisCount > 0 ? uint32_t(axisCount) : 0);
        current.joyButtons.setSize(buttonCount > 0 ? uint32_t(buttonCount) : 0);
        current.joyHats.setSize(hatCount > 0 ? uint32_t(hatCount) : 0);
        current.joyBalls.setSize(ballCount > 0 ? uint32_t(ballCount) : 0);
        for (uint32_t i = 0; i < current.joyAxes.count; ++i)
            current.joyAxes[i].position = SDL_JoystickGetAxis(gOpenJoystick, int(i));
        for (uint32_t i = 0; i < current.joyButtons.count; ++i)
            current.joyButtons[i].down = SDL_JoystickGetButton(gOpenJoystick, int(i));
        for (uint32_t i = 0; i < current.joyHats.count; ++i)
            current.joyHats[i].value = SDL_JoystickGetHat(gOpenJoystick, int(i));
        for (uint32_t i = 0; i < current.joyBalls.count; ++i) {
            int dx = 0;
            int dy = 0;
            SDL_JoystickGetBall(gOpenJoystick, int(i), &dx, &dy);
            current.joyBalls[i].dx = dx;
            current.joyBalls[i].dy = dy;
        }
    } else {
        current.joyAxes.setSize(0);
        current.joyButtons.setSize(0);
        current.joyHats.setSize(0);
        current.joyBalls.setSize(0);
    }

    // In controller mode the lists always have full size; with no controller open every axis and
    // button reads 0, as after a failed open in SelectJoystick.
    if (controllerMode) {
        current.controllerAxes.setSize(CompleteInputState::kNumControllerAxes);
        current.controllerButtons.setSize(CompleteInputState::kNumControllerButtons);
        for (uint32_t i = 0; i < CompleteInputState::kNumControllerAxes; ++i) {
            current.controllerAxes[i].position =
                gOpenController != nullptr
                    ? SDL_GameControllerGetAxis(gOpenController, SDL_GameControllerAxis(i))
                    : int16_t(0);
        }
        for (uint32_t i = 0; i < CompleteInputState::kNumControllerButtons; ++i) {
            current.controllerButtons[i].down =
                gOpenController != nullptr
                    ? SDL_GameControllerGetButton(gOpenController, SDL_GameControllerButton(i))
                    : uint8_t(0);
        }
    } else {
        current.controllerAxes.setSize(0);
        current.controllerButtons.setSize(0);
    }
}

void NInputHandler::TakeEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN: {
        // A repeat comes while the key is held; after a release between the
        // updates it would keep the key down one frame too long.
        const int32_t scancode = event.key.keysym.scancode;
        // Scancodes outside the key array are ignored.
        if (event.key.repeat != 0 || scancode < 0 || scancode >= CompleteInputState::kNumKeys)
            break;
        const uint8_t before = takenKeyPresses[scancode];
        CountTakenPress(takenKeyPresses[scancode]);
        // Only a press the counter actually took, not one lost at the cap, joins the ordered line,
        // and modifiers never do, so a letter pressed with Shift held does not wait behind it.
        if (takenKeyPresses[scancode] != before && !IsModifierKey(scancode) &&
            orderedKeyPressCount < kMaxOrderedPresses)
            orderedKeyPresses[orderedKeyPressCount++] = uint8_t(scancode);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        // Presses from another pad, or of buttons past the controller's button count, are ignored.
        if (controllerMode && gOpenController != nullptr &&
            event.cbutton.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gOpenController)) &&
            event.cbutton.button < CompleteInputState::kNumControllerButtons)
            CountTakenPress(takenControllerPresses[event.cbutton.button]);
        break;
    case SDL_JOYBUTTONDOWN:
        // Only the open plain joystick's buttons count, and only outside controller mode.
        if (!controllerMode && gOpenJoystick != nullptr && event.jbutton.which == SDL_JoystickInstanceID(gOpenJoystick))
            CountTakenPress(takenJoystickPresses[event.jbutton.button]);
        break;
    case SDL_JOYHATMOTION:
        // The latest direction pushed counts; a return to centre is polled.
        if (!controllerMode && gOpenJoystick != nullptr && event.jhat.which == SDL_JoystickInstanceID(gOpenJoystick) &&
            event.jhat.value != SDL_HAT_CENTERED)
            takenHatPresses[event.jhat.hat] = event.jhat.value;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL numbers the buttons from 1; the state's mask has them from bit 0.
        if (event.button.button >= 1 && event.button.button <= 32)
            takenMouseButtons |= 1u << (event.button.button - 1);
        break;
    case SDL_JOYDEVICEADDED:
        // For this event SDL's which is a device index, while the removal event gives an instance
        // id.
        TakeReturningDevice(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        DropRemovedDevice(event.jdevice.which);
        break;
    default:
        break;
    }
}

void NInputHandler::TakeReturningDevice(int deviceIndex)
{
    // A pad pulled out and put back (a loose cable, a wireless pad waking up)
    // comes back under a new id; the handle the game held stays detached, so
    // the pad in use would stay dead.
    const int32_t instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id from SDL is ignored.
    if (instanceId < 0)
        return;
    // A device already listed under this id needs nothing.
    for (uint32_t i = 0; i < joysticks.count; ++i) {
        if (joysticks[i].instanceId == instanceId)
            return;
    }
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    const NHashedString deviceName(name != nullptr ? name : "");
    const bool gameController = SDL_IsGameController(deviceIndex) == SDL_TRUE;
    // The first entry of the same name and kind whose old device is no longer attached takes the
    // new id; a device matching no entry is not added.
    for (uint32_t i = 0; i < joysticks.count; ++i) {
        AvailableEnumedJoystick& entry = joysticks[i];
        if (entry.name != deviceName || entry.gameController != gameController ||
            DeviceIndexOf(entry.instanceId) >= 0)
            continue;
        entry.instanceId = instanceId;
        // Only the selected entry is reopened; any other keeps the new id for a later
        // SelectJoystick.
        if (int32_t(i) == selected)
            SelectJoystick(selected);
        return;
    }
}

void NInputHandler::DropRemovedDevice(int32_t instanceId)
{
    // The handle of a pad pulled out reads nothing yet still says a pad is
    // open: the controls page would list its bindings and prompts its
    // buttons. The selection stays, so the pad put back is opened again.
    if (gOpenController != nullptr &&
        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gOpenController)) == instanceId)
        CloseOpenController();
    // Closing leaves selected and controllerMode alone; in controller mode the next poll then
    // reads zeros.
    if (gOpenJoystick != nullptr && SDL_JoystickInstanceID(gOpenJoystick) == instanceId)
        CloseOpenJoystick();
}

void NInputHandler::MergeTakenPresses()
{
    // Keys pressed between two updates are shown one a frame in the order
    // they were pressed: a page that Enter opens gets the Down pressed after
    // it, and a Down pressed before Enter moves the row Enter then accepts.
    // The first in line is shown as any taken press; the others read as up
    // until their turn.
    while (orderedKeyPressCount > 0 && takenKeyPresses[orderedKeyPresses[0]] == 0)
        DropFirstInLine();
    // Once the front of the line is rid of keys with no press left, this is the one key allowed to
    // show a press; -1 when the line is empty.
    const int32_t first = orderedKeyPressCount > 0 ? orderedKeyPresses[0] : -1;
    for (int scancode = 0; scancode < CompleteInputState::kNumKeys; ++scancode) {
        // Keys behind the first are forced up, even when held this frame.
        if (scancode != first && IsWaitingInLine(scancode)) {
            current.keys[scancode] = 0;
            continue;
        }
        const uint8_t takenBefore = takenKeyPresses[scancode];
        current.keys[scancode] =
            ShowTakenPress(takenKeyPresses[scancode], previous.keys[scancode], current.keys[scancode]);
        // The first key leaves the line only when it spent a press; when it was down last frame it
        // reads up and stays first, so the key behind waits one frame more.
        if (scancode == first && takenKeyPresses[scancode] != takenBefore)
            DropFirstInLine();
    }
    // Controller and joystick buttons merge the same way, with no order kept among buttons.
    MergeTakenButtonPresses(takenControllerPresses, CompleteInputState::kNumControllerButtons,
                            current.controllerButtons, previous.controllerButtons);
    MergeTakenButtonPresses(takenJoystickPresses, sizeof(takenJoystickPresses), current.joyButtons,
                            previous.joyButtons);
    // A hat pushed elsewhere now keeps that: two directions do not combine.
    for (uint32_t hat = 0; hat < current.joyHats.count && hat < sizeof(takenHatPresses); ++hat) {
        // Only a centred reading is replaced; a hat polled in some direction keeps its polled
        // value.
        if (takenHatPresses[hat] != SDL_HAT_CENTERED && current.joyHats[hat].value == SDL_HAT_CENTERED)
            current.joyHats[hat].value = takenHatPresses[hat];
    }
    // Taken hat directions last one frame, unlike key presses, which wait for their counts to
    // drain.
    std::memset(takenHatPresses, 0, sizeof(takenHatPresses));
    // Taken mouse presses are ORed in for one frame with no up frame put before them, as
    // ShowTakenPress does for keys.
    current.mouseButtons |= takenMouseButtons;
    takenMouseButtons = 0;
}

// ============================================================================
// Keys
// ============================================================================

bool NInputHandler::IsCtrlDown() const
{
    return IsKeyDown(SDL_SCANCODE_LCTRL) || IsKeyDown(SDL_SCANCODE_RCTRL);
}

bool NInputHandler::IsAltDown() const
{
    return IsKeyDown(SDL_SCANCODE_LALT) || IsKeyDown(SDL_SCANCODE_RALT);
}

bool NInputHandler::IsShiftDown() const
{
    return IsKeyDown(SDL_SCANCODE_LSHIFT) || IsKeyDown(SDL_SCANCODE_RSHIFT);
}

bool NInputHandler::isKeyRepeating(int32_t scancode)
{
    // An up key reports nothing; its repeat timer keeps counting down in EndFrame.
    if (!IsKeyDown(scancode))
        return false;
    // A fresh press always fires and arms the longer initial delay, making this the key that
    // repeats.
    if (!WasKeyDown(scancode)) {
        current.repeatKey = uint8_t(scancode);
        current.repeatTimer = kKeyRepeatDelay;
        return true;
    }
    // Only the key that last started repeating fires again: a held key fires on its first frame,
    // again once kKeyRepeatDelay has run out, then every kKeyRepeatInterval.
    if (current.repeatKey == scancode && current.repeatTimer <= 0.0f) {
        current.repeatTimer = kKeyRepeatInterval;
        return true;
    }
    return false;
}

uint8_t NInputHandler::GetKeyChar(int32_t scancode, bool shift, bool alt) const
{
    // An out-of-range scancode gives 0.
    if (scancode < 0 || scancode >= CompleteInputState::kNumKeys)
        return 0;
    // Column 0 is plain, 1 shift, 2 alt and 3 shift with alt.
    return keyChars[scancode][(shift ? 1 : 0) + (alt ? 2 : 0)];
}

// ============================================================================
// Bindings
// ============================================================================

bool NInputHandler::GetInputValue(const NDefinedInput& input, const CompleteInputState& state, float& value,
                                  bool& active, bool& mouseMotion) const
{
    // For a button deviceOrAxis names the device; for an axis it names the axis.
    const int32_t type = input.deviceOrAxis;
    // A button whose code is out of range, or whose device kind is not the active one, leaves
    // value as the caller passed it.
    if (input.kind == DefinedInput_Button) {
        const int32_t code = input.code;
        switch (type) {
        case InputDevice_Keyboard:
            // Codes outside the key array are not keys at all.
            if (code >= 0 && code < CompleteInputState::kNumKeys)
                value = state.keys[code] != 0 ? 1.0f : 0.0f;
            break;
        case InputDevice_Mouse:
            value = IsMouseButtonCodeDown(state.mouseButtons, code) ? 1.0f : 0.0f;
            break;
        case InputDevice_Joystick:
            if (!controllerMode && code >= 0 && uint32_t(code) < state.joyButtons.count)
                value = state.joyButtons[uint32_t(code)].down != 0 ? 1.0f : 0.0f;
            break;
        case InputDevice_Controller:
            if (controllerMode && code >= 0 && uint32_t(code) < state.controllerButtons.count)
                value = state.controllerButtons[uint32_t(code)].down != 0 ? 1.0f : 0.0f;
            break;
        default: break;
        }
    } else if (input.kind == DefinedInput_Axis) {
        // Starts from the caller's value, so an axis type this chain does not name keeps it.
        float raw = value;
        const uint32_t controllerAxisCount = state.controllerAxes.count;
        if (type == InputAxis_MouseX || type == InputAxis_MouseY) {
            const int32_t motion = type == InputAxis_MouseX ? state.mouseDX : state.mouseDY;
            // The delta is turned into units per second by the frame step, then scaled by
            // mouseScale.
            raw = float(motion) * inverseFrameStep * mouseScale;
            if (raw != 0.0f)
                mouseMotion = true;
        } else if (type == InputAxis_MouseWheel) {
            raw = 0.0f;
        } else if (type >= InputAxis_JoyFirst && type <= InputAxis_JoyLast) {
            const int32_t axis = JoystickAxisOfType(type);
            if (axis < 0)
                raw = 0.0f;  // sliders have no source
            else if (!controllerMode && uint32_t(axis) < state.joyAxes.count)
                raw = StickCurve(state.joyAxes[uint32_t(axis)].position);
        } else if (type == InputAxis_HatX || type == InputAxis_HatY) {
            if (!controllerMode && state.joyHats.count > 0) {
                float hatX = 0.0f;
                float hatY = 0.0f;
                HatToAxes(state.joyHats[0].value, hatX, hatY);
                raw = type == InputAxis_HatX ? hatX : hatY;
            }
        } else if (type >= InputAxis_LeftStickX && type <= InputAxis_RightStickY) {
            // Needs at least the four stick axes; otherwise the caller's value stands.
            if (controllerMode && controllerAxisCount >= 4) {
                const int32_t position = state.controllerAxes[uint32_t(type - InputAxis_LeftStickX)].position;
                // Up is positive on the vertical stick axes.
                const bool vertical = type == InputAxis_LeftStickY || type == InputAxis_RightStickY;
                raw = StickCurve(vertical ? -position : position);
            }
        } else if (type == InputAxis_LeftTrigger || type == InputAxis_RightTrigger) {
            // Needs at least six controller axes, triggers included.
            if (controllerMode && controllerAxisCount >= 6)
                raw = TriggerCurve(state.controllerAxes[uint32_t(type - InputAxis_LeftStickX)].position);
        }
        // Only readings on the binding's side pass, multiplied by its direction so a kept value is
        // never negative: direction -1 turns raw -0.6 into 0.6 and raw 0.6 into 0.
        const bool keep = input.direction > 0.0f ? raw > 0.0f : raw < 0.0f;
        value = keep ? raw * input.direction : 0.0f;
    }
    // ORed in, so active stays true once any input of a set read non-zero.
    active = active || value != 0.0f;
    return active;
}

float NInputHandler::EvaluateInputs(NUtilVector<NDefinedInput>& inputs, bool usePrevious, bool& active,
                                    bool& mouseMotion, uint32_t& lastCategory, float now) const
{
    active = false;
    mouseMotion = false;
    float sum = 0.0f;
    // The previous snapshot serves callers asking how the controls read a frame ago.
    const CompleteInputState& state = usePrevious ? previous : current;
    for (uint32_t i = 0; i < inputs.count; ++i) {
        NDefinedInput& input = inputs[i];
        float value = 0.0f;
        GetInputValue(input, state, value, active, mouseMotion);
        sum += value;
        // Only live evaluation records changes: a non-zero value that differs from last frame's
        // makes this input the latest and stamps its time; an input falling to zero stamps
        // nothing.
        if (!usePrevious && value != 0.0f) {
            float previousValue = 0.0f;
            bool previousActive = false;
            bool previousMotion = false;
            GetInputValue(input, previous, previousValue, previousActive, previousMotion);
            if (previousValue != value) {
                lastCategory = GetInputCategory(input);
                input.lastChangeTime = now;
            }
        }
    }
    return sum;
}

float NInputHandler::GetInputsDelta(const NUtilVector<NDefinedInput>& inputs) const
{
    // Each input is read in both snapshots and the sums subtracted: a key pressed this frame gives
    // 1, one let go gives -1, one held gives 0.
    float now = 0.0f;
    float before = 0.0f;
    for (uint32_t i = 0; i < inputs.count; ++i) {
        bool active = false;
        bool motion = false;
        float value = 0.0f;
        GetInputValue(inputs[i], current, value, active, motion);
        now += value;
        value = 0.0f;
        GetInputValue(inputs[i], previous, value, active, motion);
        before += value;
    }
    return now - before;
}

NDefinedInput NInputHandler::GetLatestInputOfCategory(const NUtilVector<NDefinedInput>& inputs,
                                                      uint32_t category) const
{
    // An empty list yields a default input.
    if (inputs.count == 0)
        return NDefinedInput();
    // Starts from the first input whatever its category, so with no input of the category
    // inputs[0] comes back; an input must have a lastChangeTime above -1 to win.
    NDefinedInput latest = inputs[0];
    float best = -1.0f;
    for (uint32_t i = 0; i < inputs.count; ++i) {
        if (GetInputCategory(inputs[i]) == category && inputs[i].lastChangeTime > best) {
            latest = inputs[i];
            best = inputs[i].lastChangeTime;
        }
    }
    return latest;
}

// ============================================================================
// Rumble
// ============================================================================

void NInputHandler::AddRumbleWave(float strength1, float attack1, float sustain1, float release1, float strength2,
                                  float attack2, float sustain2, float release2)
{
    NRumbleWave wave;
    // All end times are absolute on the rumble clock: with the clock at 10, attack 0.1, sustain
    // 0.5 and release 0.2, channel one's attack ends at 10.1, its sustain at 10.6 and its release
    // at 10.8.
    wave.startTime = rumbleClock;
    wave.strength1 = strength1;
    wave.attackEnd1 = rumbleClock + attack1;
    wave.sustainEnd1 = wave.attackEnd1 + sustain1;
    wave.releaseEnd1 = wave.sustainEnd1 + release1;
    wave.strength2 = strength2;
    wave.attackEnd2 = rumbleClock + attack2;
    wave.sustainEnd2 = wave.attackEnd2 + sustain2;
    wave.releaseEnd2 = wave.sustainEnd2 + release2;
    rumbleWaves.push(wave);
}

void NInputHandler::StartNamedRumble(NHashedString name, float strength1, float attack1, float strength2,
                                     float attack2)
{
    // A named wave holds until it is released: a day on the rumble clock.
    constexpr float kHoldForever = 86400.0f;
    NRumbleWave wave;
    wave.startTime = rumbleClock;
    wave.strength1 = strength1;
    wave.attackEnd1 = rumbleClock + attack1;
    // The release ends with the sustain, so the wave would stop at once when the hold ran out;
    // ReleaseNamedRumble sets the real ends.
    wave.sustainEnd1 = wave.attackEnd1 + kHoldForever;
    wave.releaseEnd1 = wave.sustainEnd1;
    wave.strength2 = strength2;
    wave.attackEnd2 = rumbleClock + attack2;
    wave.sustainEnd2 = wave.attackEnd2 + kHoldForever;
    wave.releaseEnd2 = wave.sustainEnd2;
    namedRumbleWaves.insert(wave, name);
}

void NInputHandler::ReleaseNamedRumble(NHashedString name, float hold1, float fade1, float hold2, float fade2)
{
    // Both channels' holds restart from the present clock, and zeroed start and attack times put
    // the wave past its attack.
    NRumbleWave& wave = namedRumbleWaves[name];
    wave.startTime = 0.0f;
    wave.attackEnd1 = 0.0f;
    wave.attackEnd2 = 0.0f;
    wave.sustainEnd1 = rumbleClock + hold1;
    wave.releaseEnd1 = wave.sustainEnd1 + fade1;
    wave.sustainEnd2 = rumbleClock + hold2;
    wave.releaseEnd2 = wave.sustainEnd2 + fade2;
}

void NInputHandler::ClearRumbleWaves() { rumbleWaves.setSize(0); }

void NInputHandler::PruneRumbleWaves()
{
    // Outside controller mode nothing is pruned.
    if (!controllerMode)
        return;
    // The index advances only when nothing was erased, since erasing shifts the next wave into
    // this place.
    for (uint32_t i = 0; i < rumbleWaves.count;) {
        // A wave goes only when both channels' releases have passed.
        if (rumbleWaves[i].releaseEnd1 < rumbleClock && rumbleWaves[i].releaseEnd2 < rumbleClock)
            rumbleWaves.erase(i, 1);
        else
            ++i;
    }
    NUtilMapIter<NRumbleWave, NHashedString> iter(namedRumbleWaves);
    while (iter.isValid()) {
        const NRumbleWave& wave = iter.current->value;
        if (wave.releaseEnd1 < rumbleClock && wave.releaseEnd2 < rumbleClock)
            namedRumbleWaves.removeAndStepBack(iter);
        iter.next();
    }
}
