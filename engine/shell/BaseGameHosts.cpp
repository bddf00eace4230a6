// NBaseGame as the host of the lower modules: what each asks of it through
// the one interface it states (engine/renderer/RendererHost.h, ...), and what
// the shell's own controls pages change. Most of each is the game object's own
// operations of the same names.

#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputHandler.h"

// ============================================================================
// The renderer's host
// ============================================================================

int32_t NBaseGame::GetBackBufferWidth() const { return backBufferWidth; }
int32_t NBaseGame::GetBackBufferHeight() const { return backBufferHeight; }
float NBaseGame::GetBackBufferAspect() const { return aspect; }
int NBaseGame::GetWindowPixelWidth() const { return windowWidth; }
int NBaseGame::GetWindowPixelHeight() const { return windowHeight; }
const NUIMapping& NBaseGame::GetUIMapping() const { return uiMapping; }
int32_t NBaseGame::GetTate() const { return tate; }
float NBaseGame::GetBrightnessFactor() const { return brightnessFactor; }
float NBaseGame::GetTitleFade() const { return titleFade; }

// The list keeps only the pointer and nothing here deletes it, so whoever registers an object
// pairs this call with RemoveResolutionSensitive.
void NBaseGame::AddResolutionSensitive(NResolutionSensitive* object)
{
    resolutionSensitiveObjects.pushUniqueElement(object);
}

void NBaseGame::RemoveResolutionSensitive(NResolutionSensitive* object)
{
    resolutionSensitiveObjects.eraseElement(object);
}

// ============================================================================
// The entities' host: the game's state
// ============================================================================

bool NBaseGame::IsDemoMode() const { return demoMode; }

// ============================================================================
// The dialogue's host
// ============================================================================

bool NBaseGame::GetOpaqueDialogBoxes() const { return opaqueDialogBoxes; }

// ============================================================================
// The menus' host
// ============================================================================

void NBaseGame::SetTitleFade(float fade) { titleFade = fade; }

bool NBaseGame::IsAltDown() const
{
    // PeekInstance can return null, and the check then makes every key query report false rather
    // than dereference a missing input handler.
    const NInputHandler* input = NInputHandler::PeekInstance();
    return input != nullptr && input->IsAltDown();
}

bool NBaseGame::IsShiftDown() const
{
    const NInputHandler* input = NInputHandler::PeekInstance();
    return input != nullptr && input->IsShiftDown();
}

bool NBaseGame::IsKeyDown(int32_t scancode) const
{
    const NInputHandler* input = NInputHandler::PeekInstance();
    return input != nullptr && input->IsKeyDown(scancode);
}

bool NBaseGame::IsKeyPressed(int32_t scancode) const
{
    const NInputHandler* input = NInputHandler::PeekInstance();
    return input != nullptr && input->IsKeyPressed(scancode);
}

// Unlike the other key queries this one is non-const, because it calls isKeyRepeating through a
// mutable handler pointer.
bool NBaseGame::IsKeyRepeating(int32_t scancode)
{
    NInputHandler* input = NInputHandler::PeekInstance();
    return input != nullptr && input->isKeyRepeating(scancode);
}

// Example: passing (r, true) hands r to AddTextInput, and passing (r, false) hands it to
// RemoveTextInput; nothing else is changed.
void NBaseGame::SetTextInputReceiver(NQELTextInput* receiver, bool receiving)
{
    if (receiving)
        AddTextInput(receiver);
    else
        RemoveTextInput(receiver);
}

bool NBaseGame::IsConsoleOpen() const { return console.IsOpen(); }

// All five outputs come straight from NConfigFile::GetRange for that section and name; this method
// adds no defaults or checks of its own.
void NBaseGame::GetConfigRange(NHashedString section, NHashedString name, float& step, float& minimum,
                               float& maximum, float& defaultValue, float& current)
{
    NConfigFile::GetRange(section, name, step, minimum, maximum, defaultValue, current);
}

// The result is NConfigFile's own success flag, returned unchanged.
bool NBaseGame::SetConfigFromText(NHashedString section, NHashedString name, const char* text)
{
    return NConfigFile::SetConfigFromText(section, name, text);
}

// Only the folder name is stored here; nothing in this method reloads text.
void NBaseGame::SetLanguage(NHashedString folder) { language = folder; }
const NVideoFlags& NBaseGame::GetVideoFlags() const { return videoFlags; }
const NUtilVector<ScreenResolution>& NBaseGame::GetScreenResolutions() const { return screenResolutions; }

// Both outputs are always written. Example: fullscreen true yields widthFullscreen and
// heightFullscreen, and false yields widthWindowed and heightWindowed.
void NBaseGame::GetStoredVideoSize(bool fullscreen, int32_t& width, int32_t& height) const
{
    width = fullscreen ? widthFullscreen : widthWindowed;
    height = fullscreen ? heightFullscreen : heightWindowed;
}

// ============================================================================
// What the controls pages change
// ============================================================================

bool NBaseGame::IsDevMode() const { return devMode; }
// Only records the flag; what it holds back is decided wherever bindingCapture is read.
void NBaseGame::SetBindingCapture(bool capturing) { bindingCapture = capturing; }

// The joystick name is stored on every call. pickedNone can only clear usePreferredController,
// never set it, so choosing a real joystick leaves that preference as it was.
void NBaseGame::ChooseController(NHashedString joystickName, bool pickedNone)
{
    controller = joystickName;
    if (pickedNone)
        usePreferredController = false;
}
