// The video options: the arithmetic of window size, back-buffer size, UI
// mapping, final-pass letterbox and mouse mapping, and NBaseGame's operations
// that store the options and apply them (the window itself is Window.cpp's).

#include "engine/shell/VideoOptions.h"

#include <SDL_mouse.h>
#include <SDL_video.h>

#include <algorithm>
#include <iterator>

#include "engine/foundation/Log.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ResSensQuad.h"
#include "engine/renderer/ResolutionSensitive.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"

namespace {

// The UI space is 1024 x 768 units.
constexpr float kUIWidth = 1024.0f;
constexpr float kUIHeight = 768.0f;
// Compared as a float, so 4:3 itself is exact (1.3333334).
constexpr float kUIAspect = 4.0f / 3.0f;
constexpr float kPi = 3.14159265358979323846f;

// Clamps sizes of 0 or less to 1, so the divisions below never divide by zero.
int32_t AtLeastOne(int32_t size) { return size < 1 ? 1 : size; }

}  // namespace

// ============================================================================
// Arithmetic
// ============================================================================

float EffectivePixelSize(float pixelSize)
{
    // Written so that NaN also gives 1.
    return pixelSize > 1.0f ? pixelSize : 1.0f;
}

// Example: 1920 x 1080 with FixedAspectRatio 4:3 and PixelSize 2 keeps a 1920 x 1080 window,
// narrows the picture to 1440 x 1080 and renders 720 x 540; with Tate 1 and no other option the
// picture is 1080 x 1920 while the window stays 1920 x 1080.
NScreenRes ComputeScreenRes(int32_t sourceWidth, int32_t sourceHeight, int32_t tate, float fixedAspectRatio,
                            float pixelSize)
{
    NScreenRes res;
    int32_t width = AtLeastOne(sourceWidth);
    int32_t height = AtLeastOne(sourceHeight);
    // The window size is taken before the sideways swap: only the picture turns, not the window.
    res.windowWidth = width;
    res.windowHeight = height;

    if (IsTateSideways(tate)) {
        const int32_t swapped = width;
        width = height;
        height = swapped;
    }

    // The window keeps its size; only the picture takes the fixed aspect.
    // Each branch only ever shrinks a side, so the float stays in range.
    if (fixedAspectRatio > 0.0f) {
        // A fixed aspect wider than the picture shrinks the height, a narrower one the width,
        // rounding to the nearest pixel.
        if (fixedAspectRatio > float(width) / float(height))
            height = int32_t(float(width) / fixedAspectRatio + 0.5f);
        else
            width = int32_t(fixedAspectRatio * float(height) + 0.5f);
        width = AtLeastOne(width);
        height = AtLeastOne(height);
    }

    const float pixel = EffectivePixelSize(pixelSize);
    // Truncates: 1000 pixels at PixelSize 3 give 333.
    res.backBufferWidth = AtLeastOne(int32_t(float(width) / pixel));
    res.backBufferHeight = AtLeastOne(int32_t(float(height) / pixel));
    // Taken from the rounded back buffer, so it can differ slightly from FixedAspectRatio.
    res.aspect = float(res.backBufferWidth) / float(res.backBufferHeight);
    res.ui = ComputeUIMapping(res.backBufferWidth, res.backBufferHeight);
    return res;
}

// Example: a 1920 x 1080 desktop and a largest render size of 16384 give windowed limits 1920 x
// 1080 and render limits 16384 x 16384; a render size of 0 keeps the render limits at INT32_MAX,
// and an unknown desktop side takes the render limit.
NVideoSizeLimits ComputeVideoSizeLimits(int32_t desktopWidth, int32_t desktopHeight, int32_t maxRenderSize)
{
    NVideoSizeLimits limits;
    if (maxRenderSize > 0) {
        limits.renderWidth = maxRenderSize;
        limits.renderHeight = maxRenderSize;
    }
    limits.windowedWidth = desktopWidth > 0 ? std::min(desktopWidth, limits.renderWidth) : limits.renderWidth;
    limits.windowedHeight = desktopHeight > 0 ? std::min(desktopHeight, limits.renderHeight) : limits.renderHeight;
    return limits;
}

// Example, pillarbox: 1920 x 1080 gives a 1440-pixel UI width, offsetX 0.25, pixelOffsetX -240
// (half of the 480 pixels of bars) and 1024/1440 = 768/1080, about 0.711 units per pixel both
// ways.
NUIMapping ComputeUIMapping(int32_t backBufferWidth, int32_t backBufferHeight)
{
    const float width = float(AtLeastOne(backBufferWidth));
    const float height = float(AtLeastOne(backBufferHeight));
    const float aspect = width / height;
    NUIMapping ui;
    // An exact 4:3 buffer takes this branch, with bars of about zero width.
    if (aspect >= kUIAspect) {
        // Pillarbox: bars left and right of the 4:3 width.
        const float uiWidth = 4.0f * height / 3.0f;
        ui.scaleX = 1.0f / (aspect * 0.75f * 512.0f);
        ui.scaleY = 1.0f / 384.0f;
        ui.offsetX = 1.0f - uiWidth / width;
        ui.offsetY = 0.0f;
        ui.unitsPerPixelX = kUIWidth / uiWidth;
        ui.unitsPerPixelY = kUIHeight / height;
        ui.pixelOffsetX = (width - uiWidth) * -0.5f;
        ui.pixelOffsetY = 0.0f;
    } else {
        // Letterbox: bars above and below the 4:3 height.
        const float uiHeight = 3.0f * width * 0.25f;
        // Example, letterbox: 1280 x 1024 gives a 960-pixel UI height, offsetY 0.0625,
        // pixelOffsetY -32 and 0.8 units per pixel both ways.
        ui.scaleX = 1.0f / 512.0f;
        ui.scaleY = aspect * 0.75f / 384.0f;
        ui.offsetX = 0.0f;
        ui.offsetY = 1.0f - uiHeight / height;
        ui.unitsPerPixelX = kUIWidth / width;
        ui.unitsPerPixelY = kUIHeight / uiHeight;
        ui.pixelOffsetX = 0.0f;
        ui.pixelOffsetY = (height - uiHeight) * -0.5f;
    }
    return ui;
}

// Example: with Tate 1 a 1920 x 1080 window renders 1080 x 1920 (aspect 0.5625); inverted to about
// 1.78 the picture fills the window, margin about 0. An unturned 4:3 picture in the same window
// gets margin (1920 - 1440) / 2 / 1920 = 0.125, so x 0.125 and width 0.75.
NPassViewport ComputeFinalPassViewport(float backBufferAspect, float fixedAspectRatio, int32_t tate,
                                       int32_t windowWidth, int32_t windowHeight)
{
    float pictureAspect = fixedAspectRatio > 0.0f ? fixedAspectRatio : backBufferAspect;
    if (IsTateSideways(tate))
        pictureAspect = 1.0f / pictureAspect;
    const float width = float(AtLeastOne(windowWidth));
    const float height = float(AtLeastOne(windowHeight));

    NPassViewport viewport;
    // A picture wider than the window gets bars above and below; otherwise bars left and right,
    // each margin a fraction of the window side.
    if (pictureAspect > width / height) {
        const float margin = (height - width / pictureAspect) * 0.5f / height;
        viewport.x = 0.0f;
        viewport.y = margin;
        viewport.width = 1.0f;
        viewport.height = 1.0f - 2.0f * margin;
    } else {
        const float margin = (width - pictureAspect * height) * 0.5f / width;
        viewport.x = margin;
        viewport.y = 0.0f;
        viewport.width = 1.0f - 2.0f * margin;
        viewport.height = 1.0f;
    }
    return viewport;
}

// Example: window 1920 x 1080, PixelSize 2, Tate 0, back buffer 960 x 540; the mouse at (1440,
// 270) is (240, -135) from the centre in back-buffer pixels, so (720, 135), or normalised (0.5,
// 0.5).
NVec2 MapMouseToBackBuffer(float mouseX, float mouseY, const NMouseSpace& space, bool normalised)
{
    const float windowWidth = float(AtLeastOne(space.windowWidth));
    const float windowHeight = float(AtLeastOne(space.windowHeight));
    float x = mouseX;
    float y = mouseY;
    // SDL counts desktop pixels while the stretched picture stands for the
    // window size; an unknown desktop leaves the position as it is.
    if (space.stretchedToDesktop && space.desktopWidth > 0 && space.desktopHeight > 0) {
        // E.g. a 1280 x 720 window stretched over a 1920 x 1080 desktop maps desktop x 960 to 640.
        x = x * windowWidth / float(space.desktopWidth);
        y = y * windowHeight / float(space.desktopHeight);
    }

    const float pixel = EffectivePixelSize(space.pixelSize);
    x = (x - windowWidth * 0.5f) / pixel;
    y = (y - windowHeight * 0.5f) / pixel;

    // Turned by Tate quarter turns (angle Tate times -π/2) about the centre, so the offset lies
    // along the back buffer's axes before its centre is added back.
    const NVec3 turned = TransformPoint(MatrixRotationZ(float(space.tate) * (-kPi / 2.0f)), NVec3(x, y, 0.0f));
    const float backBufferWidth = float(AtLeastOne(space.backBufferWidth));
    const float backBufferHeight = float(AtLeastOne(space.backBufferHeight));
    x = turned.x + backBufferWidth * 0.5f;
    y = turned.y + backBufferHeight * 0.5f;

    if (normalised) {
        x = (x / backBufferWidth - 0.5f) * 2.0f;
        // The factor -2 makes y grow upwards.
        y = (y / backBufferHeight - 0.5f) * -2.0f;
    }
    return NVec2(x, y);
}

// ============================================================================
// NBaseGame: storing and applying the options
// ============================================================================

void NBaseGame::SetAllVideoOptions(int width, int height, bool vsync, bool fullscreen, bool fullscreenWindowed,
                                   bool stretch, int fxaa, int newTate)
{
    NLogger::Log("SetAllVideoOptions() called");
    videoFlags.vsync = vsync;
    videoFlags.fullscreen = fullscreen;
    videoFlags.fullscreenWindowed = fullscreenWindowed;
    videoFlags.fullscreenWindowedStretch = stretch;
    // Clamped to 0..kMaxFXAA: 7 becomes 4, -1 becomes 0.
    videoFlags.fxaa = fxaa < 0 ? 0 : (fxaa > kMaxFXAA ? kMaxFXAA : fxaa);
    tate = newTate;

    // The pre-HUD material carries the FXAA level: it is rebuilt after the reset.
    if (preHUDQuad != nullptr) {
        // Between here and the rebuild at the end preHUDQuad has no material.
        delete preHUDQuad->material;
        preHUDQuad->material = nullptr;
    }

    // A windowed request stays windowed, at the desktop size too: a window
    // size limited to the desktop must not come back as full screen.
    if (videoFlags.fullscreen) {
        // Only the current mode's stored size is replaced; the other mode's size waits for a later
        // toggle.
        widthFullscreen = width;
        heightFullscreen = height;
    } else {
        widthWindowed = width;
        heightWindowed = height;
    }

    // Clamps the stored sizes and derives the new sizes before the window mode and the renderer
    // reset use them.
    SetCurrentScreenRes();

    NLogger::Log("Setting window style on video options applied. (Pre-reset)");
    // Pre-reset pass: the window is not centred, only resized and given its full-screen mode.
    ApplyWindowMode(true);

    NLogger::Log("Resetting renderer (SetAllVideoOptions())");
    ResetRendererIfNeeded();
    // Needs the window's context; before the window there is nothing to set.
    if (GetSDLWindow() != nullptr)
        SDL_GL_SetSwapInterval(videoFlags.vsync ? 1 : 0);

    NLogger::Log("Setting window style on video options applied. (Post-reset)");
    // Post-reset pass: outside exclusive full screen the window is also resized and centred as
    // ApplyWindowMode decides.
    ApplyWindowMode(false);

    if (preHUDQuad != nullptr)
        preHUDQuad->material = GetNewPreHUDPassMaterial();

    ApplyInputGrab(false);
}

// Changes only the size; every flag and the Tate stay as they are.
void NBaseGame::SetAllVideoOptions(int width, int height)
{
    SetAllVideoOptions(width, height, videoFlags.vsync, videoFlags.fullscreen, videoFlags.fullscreenWindowed,
                       videoFlags.fullscreenWindowedStretch, videoFlags.fxaa, tate);
}

void NBaseGame::ReapplyVideoOptions()
{
    // Rebuilds everything from the stored size of the current mode.
    if (videoFlags.fullscreen)
        SetAllVideoOptions(widthFullscreen, heightFullscreen);
    else
        SetAllVideoOptions(widthWindowed, heightWindowed);
}

void NBaseGame::ToggleFullscreen()
{
    NLogger::Log("ToggleFullscreen() called");
    // Flipping the flag first makes ReapplyVideoOptions pick the other mode's stored size.
    videoFlags.fullscreen = !videoFlags.fullscreen;
    ReapplyVideoOptions();
}

void NBaseGame::LeaveFullscreen()
{
    if (videoFlags.fullscreen)
        ToggleFullscreen();
}

void NBaseGame::LimitVideoSizes()
{
    const NRenderer* renderer = NRenderer::PeekInstance();
    // A renderer not yet initialised gives 0, which leaves the render limits open.
    const int32_t maxRenderSize = renderer != nullptr && renderer->IsInitialised() ? renderer->GetMaxRenderSize() : 0;
    const NVideoSizeLimits limits = ComputeVideoSizeLimits(desktopWidth, desktopHeight, maxRenderSize);
    // A desktop smaller than the smallest size keeps its own size; a size
    // of 0 or less is one no window takes, which falls back to the defaults
    // when the window is made.
    const int32_t smallestWidth = desktopWidth > 0 ? std::min(kMinVideoWidth, desktopWidth) : kMinVideoWidth;
    const int32_t smallestHeight = desktopHeight > 0 ? std::min(kMinVideoHeight, desktopHeight) : kMinVideoHeight;
    struct Stored {
        const char* name;
        int32_t* size;
        int32_t limit;
        int32_t smallest;
    };
    const Stored sizes[] = {
        {"WidthWindowed", &widthWindowed, limits.windowedWidth, smallestWidth},
        {"HeightWindowed", &heightWindowed, limits.windowedHeight, smallestHeight},
        {"WidthFullscreen", &widthFullscreen, limits.renderWidth, smallestWidth},
        {"HeightFullscreen", &heightFullscreen, limits.renderHeight, smallestHeight},
    };
    for (const Stored& stored : sizes) {
        // The raise never passes the limit: a limit of 200 under a smallest of 224 makes 200 the
        // smallest.
        const int32_t smallest = std::min(stored.smallest, stored.limit);
        // Example with a 1920 x 1080 desktop: WidthWindowed 2560 becomes 1920, 200 becomes 256,
        // and 0 is left for the window's defaults.
        if (*stored.size > stored.limit) {
            NLogger::Log(FormatTempString("Video: %s %d is more than the display and the renderer allow; %d is used",
                                          stored.name, int(*stored.size), int(stored.limit)));
            *stored.size = stored.limit;
        } else if (*stored.size > 0 && *stored.size < smallest) {
            NLogger::Log(FormatTempString("Video: %s %d is less than one room's size; %d is used", stored.name,
                                          int(*stored.size), int(smallest)));
            *stored.size = smallest;
        }
    }
}

// Resets the four size variables of the "Video" section and reports whether any of the four
// members differs afterwards, that is whether a retry with the defaults can give anything new.
bool NBaseGame::UseDefaultVideoSizes()
{
    static const NHashedString Video("Video");
    static const NHashedString Names[] = {NHashedString("WidthWindowed"), NHashedString("HeightWindowed"),
                                          NHashedString("WidthFullscreen"), NHashedString("HeightFullscreen")};
    const int32_t before[] = {widthWindowed, heightWindowed, widthFullscreen, heightFullscreen};
    for (const NHashedString& name : Names)
        NConfigFile::ResetVariable(Video, name);
    const int32_t after[] = {widthWindowed, heightWindowed, widthFullscreen, heightFullscreen};
    return !std::equal(std::begin(before), std::end(before), std::begin(after));
}

void NBaseGame::SetCurrentScreenRes()
{
    // Clamping first keeps the derived sizes inside the desktop and renderer limits.
    LimitVideoSizes();
    const bool fullscreen = videoFlags.fullscreen;
    const NScreenRes res = ComputeScreenRes(fullscreen ? widthFullscreen : widthWindowed,
                                            fullscreen ? heightFullscreen : heightWindowed, tate, fixedAspectRatio,
                                            pixelSize);
    windowWidth = res.windowWidth;
    windowHeight = res.windowHeight;
    backBufferWidth = res.backBufferWidth;
    backBufferHeight = res.backBufferHeight;
    aspect = res.aspect;
    uiMapping = res.ui;

    // An object may join or leave the list while it is told: the count is
    // read afresh each step.
    for (uint32_t i = 0; i < resolutionSensitiveObjects.count; ++i)
        resolutionSensitiveObjects[i]->OnResolutionChanged(backBufferWidth, backBufferHeight);
    // Called after the objects have been told the new back-buffer size.
    OnSetScreenRes();
}

void NBaseGame::UpdateFinalPassViewport()
{
    // Only look: the configuration callbacks run before the renderer exists.
    NRenderer* renderer = NRenderer::PeekInstance();
    // A renderer without a pass of the final pass's name leaves nothing to update.
    NRenderPass* pass = renderer != nullptr ? renderer->FindRenderPass(GetFinalPassName()) : nullptr;
    if (pass == nullptr)
        return;
    const NPassViewport viewport =
        ComputeFinalPassViewport(aspect, fixedAspectRatio, tate, windowWidth, windowHeight);
    pass->viewportX = viewport.x;
    pass->viewportY = viewport.y;
    pass->viewportWidth = viewport.width;
    pass->viewportHeight = viewport.height;
}

// In full screen only desktop full screen counts; in a window, only a back buffer exactly the
// desktop's size, so PixelSize above 1 or a narrowing FixedAspectRatio makes it false there.
bool NBaseGame::IsDesktopSized() const
{
    if (videoFlags.fullscreen)
        return videoFlags.fullscreenWindowed;
    return backBufferWidth == desktopWidth && backBufferHeight == desktopHeight;
}

NVec2 NBaseGame::GetMousePosition(bool normalised)
{
    float x = 0.0f;
    float y = 0.0f;
    // Without a window the position stays (0, 0) in window pixels and is still mapped.
    if (GetSDLWindow() != nullptr) {
        int mouseX = 0;
        int mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        x = float(mouseX);
        y = float(mouseY);
    }
    NMouseSpace space;
    space.windowWidth = windowWidth;
    space.windowHeight = windowHeight;
    space.desktopWidth = desktopWidth;
    space.desktopHeight = desktopHeight;
    // Only a desktop-sized, stretched picture has SDL positions in desktop pixels.
    space.stretchedToDesktop = IsDesktopSized() && videoFlags.fullscreenWindowedStretch;
    space.pixelSize = pixelSize;
    space.tate = tate;
    space.backBufferWidth = backBufferWidth;
    space.backBufferHeight = backBufferHeight;
    return MapMouseToBackBuffer(x, y, space, normalised);
}
