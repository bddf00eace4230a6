// NBaseGame's window: creating the SDL window, sizing and centring it,
// switching between windowed, desktop full screen and exclusive full screen,
// and its activation. The sizes come from SetCurrentScreenRes
// (VideoOptions.cpp). Every SDL call is skipped while there is no SDL window
// (before setupWindow, or when SDL could not make one).

#include <SDL_video.h>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Window.h"

namespace {

// SDL refuses sizes below 1; a setting of 0 or less still gets a window.
int AtLeastOne(int size) { return size < 1 ? 1 : size; }

}  // namespace

// Only writes a log line.
void NBaseGame::setupWindowClass()
{
    NLogger::Log("setupWindowClass");
}

// Picks the size: a desktop-sized picture takes the desktop with stretch and the stored
// full-screen size without; exclusive full screen the stored full-screen size; else the stored
// windowed size. On failure it records SDL's error and the size in windowError and returns null.
SDL_Window* NBaseGame::CreateSDLWindow()
{
    const bool exclusive = videoFlags.fullscreen && !videoFlags.fullscreenWindowed;
    int width = widthWindowed;
    int height = heightWindowed;
    if (IsDesktopSized()) {
        width = videoFlags.fullscreenWindowedStretch ? desktopWidth : widthFullscreen;
        height = videoFlags.fullscreenWindowedStretch ? desktopHeight : heightFullscreen;
    } else if (exclusive) {
        width = widthFullscreen;
        height = heightFullscreen;
    }
    width = AtLeastOne(width);
    height = AtLeastOne(height);
    // The window is created windowed and centred on the desktop, at the chosen size.
    SDL_Window* sdlWindow = SDL_CreateWindow(GetProjectName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                             height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (sdlWindow == nullptr) {
        windowError = FormatTempString("%s (a %d x %d window)", SDL_GetError(), width, height);
        NLogger::Log(FormatTempString("setupWindow: SDL_CreateWindow failed: %s", windowError.c_str()));
    }
    return sdlWindow;
}

void NBaseGame::setupWindow()
{
    NLogger::Log("setupWindow");
    NLogger::Log("Window creation");

    // The renderer draws its depth-tested passes straight into the window's
    // back buffer.
    NRenderer::RequestWindowPixelFormat();

    // Cleared first, and again after a successful retry, so windowError holds a message only while
    // there is no SDL window.
    windowError = "";
    SDL_Window* sdlWindow = CreateSDLWindow();
    // No saved size may keep the program from starting: the default sizes
    // get one more try.
    if (sdlWindow == nullptr && UseDefaultVideoSizes()) {
        NLogger::Log(FormatTempString("setupWindow: falling back to the default sizes, %d x %d windowed",
                                      int(widthWindowed), int(heightWindowed)));
        SetCurrentScreenRes();
        sdlWindow = CreateSDLWindow();
    }
    if (sdlWindow != nullptr)
        windowError = "";
    // Made even when both tries failed; windowError then tells why.
    window = new NWindowSub(sdlWindow);

    const bool exclusive = videoFlags.fullscreen && !videoFlags.fullscreenWindowed;

    // Exclusive full screen is left at the size and position it was created with.
    if (!exclusive) {
        ResizeWindow();
        CenterWindow();
    }
    ApplyInputGrab(false);
}

void NBaseGame::ResizeWindow()
{
    NLogger::Log("Window adjustment (resize)");
    NLogger::Log("SDLDEBUG: Setting window size.");
    int width = windowWidth;
    int height = windowHeight;
    // A stretched desktop-sized picture fills the desktop; otherwise the window gets the size
    // SetCurrentScreenRes derived.
    if (IsDesktopSized() && videoFlags.fullscreenWindowedStretch) {
        width = desktopWidth;
        height = desktopHeight;
        NLogger::Log("SDLDEBUG: Setting window size AND we're fullscreen windowed.");
    }
    width = AtLeastOne(width);
    height = AtLeastOne(height);
    NLogger::Log(FormatTempString("SDLDEBUG: Setting window size to %dx%d.", width, height));
    if (SDL_Window* sdlWindow = GetSDLWindow())
        SDL_SetWindowSize(sdlWindow, width, height);
    ApplyInputGrab(false);
}

void NBaseGame::CenterWindow()
{
    NLogger::Log("Window adjustment (center)");
    int width = windowWidth;
    int height = windowHeight;
    if (IsDesktopSized() && videoFlags.fullscreenWindowedStretch) {
        width = desktopWidth;
        height = desktopHeight;
    }
    width = AtLeastOne(width);
    height = AtLeastOne(height);
    // Example: a 1280 x 720 window on a 1920 x 1080 desktop goes to (320, 180); a window larger
    // than the desktop gets a negative position.
    if (SDL_Window* sdlWindow = GetSDLWindow())
        SDL_SetWindowPosition(sdlWindow, (desktopWidth - width) / 2, (desktopHeight - height) / 2);
}

// With preReset the window is not moved or centred, only resized and given its mode; after the
// reset, outside exclusive full screen, it is also resized and centred as below.
void NBaseGame::ApplyWindowMode(bool preReset)
{
    SDL_Window* sdlWindow = GetSDLWindow();
    if (sdlWindow == nullptr)
        return;

    const bool exclusive = videoFlags.fullscreen && !videoFlags.fullscreenWindowed;
    if (!exclusive && !preReset) {
        const bool atDesktopSize = backBufferWidth == desktopWidth && backBufferHeight == desktopHeight;
        // Full screen and desktop-sized windows are always centred.
        if (videoFlags.fullscreen || atDesktopSize) {
            ResizeWindow();
            CenterWindow();
        } else {
            // A window the player moved stays where it is; one still at the
            // origin (never placed) is centred.
            int x = 0;
            int y = 0;
            SDL_GetWindowPosition(sdlWindow, &x, &y);
            ResizeWindow();
            if (x == 0 && y == 0)
                CenterWindow();
        }
    }

    NLogger::Log("SDLDEBUG: Setting fullscreen mode to windowed, maybe?");
    // Mode 0 is a plain window; SDL_SetWindowFullscreen switches between the three modes.
    uint32_t mode = 0;
    if (videoFlags.fullscreen) {
        if (videoFlags.fullscreenWindowed) {
            NLogger::Log("SDLDEBUG: Nope, fullscreen windowed!");
            mode = SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else {
            NLogger::Log("SDLDEBUG: Nope, exclusive fullscreen!");
            mode = SDL_WINDOW_FULLSCREEN;
        }
    }

    NLogger::Log("Additional ResizeWindow() call for SDL because maybe it needs it?");
    ResizeWindow();
    // A failure is only logged; the flags keep the requested mode.
    if (SDL_SetWindowFullscreen(sdlWindow, mode) != 0)
        NLogger::Log(FormatTempString("ApplyWindowMode: SDL_SetWindowFullscreen failed: %s", SDL_GetError()));
}

void NBaseGame::ActivateWindow(bool active)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer != nullptr && renderer->IsInitialised()) {
        NLogger::Log("(D3DHasBeenInitialized)");
        const bool exclusive = videoFlags.fullscreen && !videoFlags.fullscreenWindowed;
        // Outside exclusive full screen, or with a lost device, nothing is reset.
        if (exclusive && !renderer->IsDeviceLost()) {
            NLogger::Log("(ExclusiveFullscreen() && !DeviceLost)");
            NLogger::Log(
                "### Resetting in ActivateWindow due to fullscreen and lost device (10/05/2009: possibly unnecessary!)");
            ResetRendererIfNeeded();
        }
    }
    NInputHandler::GetInstance();
    // Deactivation calls ApplyInputGrab(true); activation leaves the grab as it is here.
    if (!active)
        ApplyInputGrab(true);
}
