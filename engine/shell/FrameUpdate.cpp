// The per-frame update between the fixed ticks and the drawing: frame-rate
// and step-count statistics, the console and pause controls, the engine's hot
// keys, the frame-rate and recorder overlays, and the cursor lock that pause,
// edit mode and the input category decide.
//
// Hot keys read the input back end's key snapshots by SDL scancode: a key is
// held when down now, pressed when down now and up in the previous snapshot,
// so a held combination acts once per press.

#include <SDL_keyboard.h>
#include <SDL_video.h>

#include <cstdio>
#include <cstring>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/RenderStates.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/InputRecorder.h"

namespace {

constexpr float kControlThreshold = 0.5f;
constexpr uint32_t kOverlayColour = 0xFFFFFFFF;
// Overlay texts are cut to these many bytes, terminator included.
constexpr int kFPSOverlaySize = 128;
constexpr int kRecorderOverlaySize = 40;

// Hot-key lines go to the log file only, not to standard output.
void LogHotKey(const char* text)
{
    NCore* core = NCore::GetInstance();
    if (core != nullptr && core->DoLogging())
        NLogger::GetInstance()->LogToFile(text);
}

bool AltHeld(const NInputHandler& input)
{
    return input.IsKeyDown(SDL_SCANCODE_LALT) || input.IsKeyDown(SDL_SCANCODE_RALT);
}

bool CtrlHeld(const NInputHandler& input)
{
    return input.IsKeyDown(SDL_SCANCODE_LCTRL) || input.IsKeyDown(SDL_SCANCODE_RCTRL);
}

// The render-state names the effects' state files used, each with the values met.
void PrintRenderStates()
{
    typedef NUtilMap<bool, NHashedString> ValueSet;
    for (NUtilMapIter<ValueSet, NHashedString> state(RenderStateRegistry); state.isValid(); state.next()) {
        const char* name = state.current->key.GetString();
        printf("%s\r\n", name != nullptr ? name : "");
        for (NUtilMapIter<bool, NHashedString> value(state.current->value); value.isValid(); value.next()) {
            const char* text = value.current->key.GetString();
            printf("\t%s\r\n", text != nullptr ? text : "");
        }
    }
    fflush(stdout);
}

void QueueOverlay(NFont* font, const char* text, float y)
{
    font->QueueShadowedString(text, int32_t(strlen(text)), kOverlayColour, kOverlayColour, false, 8.0f, y, 1.0f,
                              1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace

void NBaseGame::FrameUpdate()
{
    static const NHashedString GeneralName("General");
    static const NHashedString UtilityName("Utility");
    static const NHashedString PauseName("Pause");
    static const NHashedString OpenConsoleName("OpenConsole");
    static const NHashedString ScreenshotName("Screenshot");

    UpdateFrameTimes();
    UpdateStepNums();

    // ---- Console and pause -------------------------------------------------
    const bool consoleAllowed = !demoMode || AllowConsoleInDemoMode();
    if (ControlPressed(UtilityName, OpenConsoleName, kControlThreshold) && !bindingCapture) {
        if (consoleAllowed)
            console.Toggle();
    } else if (console.IsOpen() && ControlPressed(GeneralName, PauseName, kControlThreshold)) {
        // The pause control closes the console and opens nothing this frame.
        if (consoleAllowed)
            console.Toggle();
    } else if (IsPaused()) {
        if (!console.IsOpen())
            NMenuMgr::GetInstance()->UpdateInput();
    } else if (ControlPressed(GeneralName, PauseName, kControlThreshold) && !suppressPause) {
        NMenuMgr::GetInstance()->OpenMenu(GetPauseMenu(), MenuNavigation_Forward);
    }
    suppressPause = false;

    // ---- Hot keys -----------------------------------------------------------
    const NInputHandler& input = *NInputHandler::GetInstance();
    const bool alt = AltHeld(input);
    const bool ctrl = CtrlHeld(input);
    if (alt && input.IsKeyPressed(SDL_SCANCODE_F4))
        Exit();
    if (alt && input.IsKeyPressed(SDL_SCANCODE_E))
        ToggleEditMode();
    if (ctrl && input.IsKeyPressed(SDL_SCANCODE_R) && devMode)
        NInputRecorder::GetInstance()->ToggleRecording();
    if (ctrl && input.IsKeyPressed(SDL_SCANCODE_P) && devMode)
        NInputRecorder::GetInstance()->TogglePlayback();
    if (alt && (input.IsKeyPressed(SDL_SCANCODE_RETURN) || input.IsKeyPressed(SDL_SCANCODE_KP_ENTER))) {
        LogHotKey("************************** Alt + Enter **************************");
        ToggleFullscreen();
    }
    if (input.IsKeyPressed(SDL_SCANCODE_LGUI) || input.IsKeyPressed(SDL_SCANCODE_RGUI))
        LogHotKey("************************** Windows key **************************");
    if (ControlPressed(UtilityName, ScreenshotName, kControlThreshold))
        RequestScreenshot();
    if (alt && input.IsKeyPressed(SDL_SCANCODE_R))
        PrintRenderStates();

    // ---- Overlays -------------------------------------------------------------
    NFont* font = GetDefaultFont();
    if (font != nullptr && showFPS) {
        static const NHashedString FPSKey("FPS");
        static const NString fpsText = NLocMgr::GetInstance()->GetString(GeneralName, NHashedString(), FPSKey);
        char text[kFPSOverlaySize];
        snprintf(text, sizeof(text), "%s: %d\n", fpsText.c_str(), int(GetAverageFPS()));
        QueueOverlay(font, text, 8.0f);
    }
    const NInputRecorder* recorder = NInputRecorder::PeekInstance();
    if (font != nullptr && recorder != nullptr && recorder->IsActive()) {
        static const NHashedString RecordingKey("RM_Rec");
        static const NHashedString PlayingKey("RM_Play");
        static const NString recordingText =
            NLocMgr::GetInstance()->GetString(GeneralName, NHashedString(), RecordingKey);
        static const NString playingText = NLocMgr::GetInstance()->GetString(GeneralName, NHashedString(), PlayingKey);
        const NString& shown = recorder->GetMode() == NInputRecorder::MODE_RECORDING ? recordingText : playingText;
        char text[kRecorderOverlaySize];
        snprintf(text, sizeof(text), "%s", shown.c_str());
        QueueOverlay(font, text, 8.0f + 2.0f * float(font->GetLineHeight()));
    }

    if (console.IsOpen())
        console.Draw();
}

// ============================================================================
// Cursor lock
// ============================================================================

void NBaseGame::UpdateCursorLock(bool force)
{
    const bool wasFree = cursorFree;
    cursorFree = IsPaused() || IsEditMode();
    // With a pad in hand there is no cursor to hand over.
    if (NControlConfig::GetInstance()->GetActiveInputCategory() != 1)
        cursorFree = false;
    if (cursorFree == wasFree && !force)
        return;
    // The mouse mode and the grab belong to the window: nothing to set without one.
    SDL_Window* sdlWindow = GetSDLWindow();
    if (sdlWindow == nullptr)
        return;
    NInputHandler::GetInstance()->SetMouseMode(false, !cursorFree);
    SDL_SetWindowGrab(sdlWindow, SDL_FALSE);
    ApplyInputGrab(false);
}

void NBaseGame::ApplyInputGrab(bool)
{
    SDL_Window* sdlWindow = GetSDLWindow();
    if (sdlWindow != nullptr && grabAllowed && (lockCursor || !cursorFree))
        SDL_SetWindowGrab(sdlWindow, SDL_TRUE);
}
