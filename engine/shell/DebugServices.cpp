// Services for developers and testers: numbered screenshots, dumps of the
// string tables and the packs, the (inert) address opener, edit mode, the
// start-up throttle, the free-flying debug camera, the checked stack that a
// crash report prints, and the build banners.

#include <SDL_scancode.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/Console.h"
#include "engine/shell/InputHandler.h"

namespace {

// Start-up frames count as settled below this delta (seconds) and above this
// average rate, or once this much time has passed since the timer started.
constexpr float kThrottleMaxDelta = 0.1f;
constexpr float kThrottleMinAverageFPS = 10.0f;
constexpr float kThrottleMaxWait = 5.0f;

// Debug camera speeds: units and radians per second of fixed step.
constexpr float kDebugCameraMoveSpeed = 3.0f;
constexpr float kDebugCameraRollSpeed = 1.5f;
constexpr float kDebugCameraMouseTurn = -0.001f;

// The crash report's buffer.
constexpr size_t kCrashReportSize = 1024;

// Writes the text to the log only; the start-up throttle report goes through here.
void LogAndEcho(const char* text)
{
    NLogger::Log(text);
}

// Each condition's state, as printed in the throttle report.
const char* MetText(bool met) { return met ? "MET" : "not met"; }

}  // namespace

// ============================================================================
// Screenshots
// ============================================================================

bool NBaseGame::WriteFinalPicture(const char* path)
{
    // A missing or empty target gives nothing to read back, so no file is made and the caller gets
    // false.
    if (finalTarget == nullptr || finalTarget->width < 1 || finalTarget->height < 1) {
        NLogger::Log("TakeScreenshot: there is no final render target to read");
        return false;
    }
    // The target would hold an older frame.
    if (finalPictureInWindow) {
        NLogger::Log("TakeScreenshot: the last frame was drawn straight into the window, not the final target");
        return false;
    }
    const int width = finalTarget->width;
    const int height = finalTarget->height;
    // Computed in size_t so a large target's product cannot overflow int; the vector size and the
    // byte count are then narrowed to uint32_t.
    const size_t pixelCount = size_t(width) * size_t(height);

    // Opaque black where the read-back leaves anything out.
    NUtilVector<uint32_t> pixels;
    pixels.setSize(uint32_t(pixelCount));
    for (size_t i = 0; i < pixelCount; ++i)
        pixels[uint32_t(i)] = 0xFF000000u;
    // The byte count is four per pixel: a 640 by 480 target reads 1,228,800 bytes.
    finalTarget->ReadPixels(&pixels[0], uint32_t(pixelCount * sizeof(uint32_t)));

    NBitmapImage image;
    // On failure the pixel buffer is freed before returning, as on the other paths after it was
    // filled.
    if (!image.Create(width, height, 3, -1)) {
        NLogger::Log("TakeScreenshot: cannot create the bitmap");
        pixels.free();
        return false;
    }
    // The read-back starts with the picture's bottom row; the bitmap counts
    // rows from the top, so the file comes out upright.
    for (int row = 0; row < height; ++row) {
        // Row r of the read-back starts at r times width and lands on bitmap row height-1-r, so
        // with height 480 row 0 becomes row 479.
        const uint32_t* source = &pixels[uint32_t(size_t(row) * size_t(width))];
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, height - 1 - row, source[x]);
    }
    pixels.free();
    // Save's result becomes the function's result; the bitmap is freed either way.
    const bool written = image.Save(path);
    if (!written)
        NLogger::Log(FormatTempString("TakeScreenshot: cannot write %s", path));
    image.Free();
    return written;
}

void NBaseGame::TakeScreenshot()
{
    NLogger::Log("Taking screenshot (legacy path)");
    // Checked here as well, so the folder lookup and the number search are skipped when there is
    // nothing to write.
    if (finalTarget == nullptr || finalTarget->width < 1 || finalTarget->height < 1) {
        NLogger::Log("TakeScreenshot: there is no final render target to read");
        return;
    }
    char folder[kMaxPathBufferSize];
    if (!GetUserFolderPath(folder, sizeof(folder), GetLocalAppDataPathName(), GetScreenshotFolderName(), true)) {
        NLogger::Log("TakeScreenshot: no per-user screenshot folder");
        return;
    }
    // The first number without a file: gaps are filled first.
    NString path;
    for (int number = 0;; ++number) {
        // Numbers are padded to four digits, so number 7 gives the prefix plus "0007.bmp"; with
        // 0000 and 0001 present and 0002 free, 0002 is chosen.
        path = NString(FormatTempString("%s%s%04d.bmp", folder, GetScreenshotPrefix(), number));
        if (!FileExists(path.c_str()))
            break;
    }
    // The result is not checked here; WriteFinalPicture logs its own failures.
    WriteFinalPicture(path.c_str());
}

// ============================================================================
// Dumps
// ============================================================================

void NBaseGame::DumpStringTables()
{
    NUtilVector<NString> fileNames;
    NLocMgr::GetInstance()->GetStringFileNames(fileNames);
    NStreamMgr* streams = NStreamMgr::GetInstance();
    // Each string file the localisation manager lists is copied byte for byte from the sources
    // into the user's localisation folder under "English".
    for (uint32_t i = 0; i < fileNames.count; ++i) {
        const char* fileName = fileNames[i].c_str();
        // The name becomes part of a path in the user's folder.
        if (!IsSafeDataPath(fileName) || !streams->Exists(fileName, NStreamMgr::LOOKUP_SOURCES))
            continue;
        char* bytes = nullptr;
        int size = 0;
        // A file that cannot be read is skipped without a message.
        if (!streams->ReadFile(fileName, &bytes, &size, NStreamMgr::LOOKUP_SOURCES, false))
            continue;

        char folder[kMaxPathBufferSize];
        GetUserFolderPath(folder, sizeof(folder), GetLocalAppDataPathName(), GetLocalizationFolderName(), true);
        const NString outFolder = NString(folder) + "English";
        // The mkdir result is not checked, so a folder that already exists is simply used.
        mkdir(outFolder.c_str(), 0777);
        const NString outPath = outFolder + "/" + fileName;
        NString tempPath;
        // The data goes through the temporary path that BeginReplaceFile fills in, and
        // CommitReplaceFile is handed both that path and the final one.
        if (FILE* file = BeginReplaceFile(outPath.c_str(), tempPath)) {
            // An empty file counts as written without any fwrite.
            const bool written = size <= 0 || fwrite(bytes, 1, size_t(size), file) == size_t(size);
            if (!written)
                NLogger::Log(FormatTempString("DumpStringTables: cannot write %s", outPath.c_str()));
            CommitReplaceFile(file, tempPath, outPath.c_str());
        }
        // Drops the name's last four characters for the message: "Menus.txt" would show as
        // "Menus".
        const NString tableName = fileNames[i].Left(fileNames[i].Length() - 4);
        ConsolePrint(FormatTempString("String table \"%s\" dumped to %s", tableName.c_str(), outPath.c_str()));
        // The buffer ReadFile handed back is released with delete[] once it has been written.
        delete[] bytes;
    }
    fileNames.free();
}

void NBaseGame::DumpContent()
{
    ConsolePrint("Dumping all content...");
    // The stream manager does all the work; the two prints only frame it in the console.
    NStreamMgr::GetInstance()->DumpPacks();
    ConsolePrint("...done!");
}

void NBaseGame::OpenURL(const NString& address)
{
    // Only logs the address and, in fullscreen, switches to a window.
    NLogger::Log(FormatTempString("Opening URL %s in a new window", address.c_str()));
    if (videoFlags.fullscreen)
        ToggleFullscreen();
}

// ============================================================================
// Edit mode, throttle and debug camera
// ============================================================================

void NBaseGame::ToggleEditMode()
{
    // Without permission nothing changes, not even the console or the menus.
    if (!AllowEditMode())
        return;
    if (console.IsOpen())
        console.Toggle();
    // The console and every menu are closed before the switch, whichever way it goes.
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);

    editMode = !editMode;
    // The game stays paused for exactly as long as edit mode is on.
    SetPaused(editMode);
    if (editMode) {
        if (videoFlags.fullscreen)
            ToggleFullscreen();
        ConsolePrint("Edit mode enabled");
    } else {
        ConsolePrint("Edit mode disabled");
        // Leaving edit mode resizes the window and centres it again.
        ResizeWindow();
        CenterWindow();
    }
}

void NBaseGame::ThrottleStartup(float& engineStepToThrottle)
{
    // Once the threshold is reached the throttle leaves the step alone for good.
    if (startupThrottleReached)
        return;
    const float average = GetAverageFPS();
    const bool deltaMet = measuredDelta < kThrottleMaxDelta;
    const bool averageMet = average > kThrottleMinAverageFPS;
    const bool absoluteMet = timerElapsed > kThrottleMaxWait;
    // Settled means a small delta together with a good average, or enough elapsed time alone: a
    // 0.05 s delta at 30 fps passes, as does a 0.3 s delta after 6 s.
    if (!((deltaMet && averageMet) || absoluteMet)) {
        // The caller's engine step is zeroed for this frame.
        engineStepToThrottle = 0.0f;
        return;
    }
    LogAndEcho(FormatTempString("#### Startup throttling threshold reached.\r\n"
                                "####     True delta: %f (%s)\r\n"
                                "####     True absolute: %f (%s)\r\n"
                                "####     Average FPS: %f (%s)",
                                double(measuredDelta), MetText(deltaMet), double(timerElapsed), MetText(absoluteMet),
                                double(average), MetText(averageMet)));
    startupThrottleReached = true;
    // The flag is set before the hook, so the hook runs only once, even if it calls back in here.
    OnStartupThrottleReached();
}

void NBaseGame::UpdateDebugCamera()
{
    // While paused the camera neither moves nor turns.
    if (IsPaused())
        return;
    NCamera* camera = GetCamera();
    if (camera == nullptr)
        return;
    const NInputHandler& input = *NInputHandler::GetInstance();
    const float step = stepLength;
    // At these speeds and a 1/60 s step, a held key moves 0.05 units or rolls 0.025 radians per
    // step.
    const float move = kDebugCameraMoveSpeed * step;
    const float roll = kDebugCameraRollSpeed * step;
    if (input.IsKeyDown(SDL_SCANCODE_W))
        camera->MoveForward(move);
    if (input.IsKeyDown(SDL_SCANCODE_S))
        camera->MoveForward(-move);
    if (input.IsKeyDown(SDL_SCANCODE_A))
        camera->MoveRight(move);
    if (input.IsKeyDown(SDL_SCANCODE_D))
        camera->MoveRight(-move);
    if (input.IsKeyDown(SDL_SCANCODE_Q))
        camera->Roll(-roll);
    if (input.IsKeyDown(SDL_SCANCODE_E))
        camera->Roll(roll);
    if (input.IsKeyDown(SDL_SCANCODE_SPACE))
        camera->MoveUp(move);
    if (input.IsKeyDown(SDL_SCANCODE_LCTRL))
        camera->MoveUp(-move);
    // The frame's mouse movement spread over its fixed steps; a frame without
    // engine time turns nothing.
    const float share = engineStep > 0.0f ? step / engineStep : 0.0f;
    // The turn is negative for a positive mouse delta; with a 1/30 s frame and 1/60 s steps the
    // share is 0.5, so each of the two steps turns half the frame's movement.
    camera->Yaw(float(input.GetMouseDX()) * kDebugCameraMouseTurn * share);
    camera->Pitch(float(input.GetMouseDY()) * kDebugCameraMouseTurn * share);
}

// ============================================================================
// Checked stack and crash report
// ============================================================================

void NBaseGame::PushCheckedStack(NHashedString name)
{
    // Asks for room for at least 16 names on every push and sets the stack to keep its storage as
    // it shrinks.
    checkedStack.setMinAllocLength(16);
    checkedStack.noShrink = true;
    checkedStack.push(name);
}

void NBaseGame::PopCheckedStack()
{
    // Popping an empty stack does nothing.
    if (checkedStack.count > 0)
        checkedStack.setSize(checkedStack.count - 1);
}

void NBaseGame::DerefNullInt()
{
    static const NHashedString DerefNullIntName("DerefNullInt");
    // The name is pushed first, so the report is built with it on the stack.
    PushCheckedStack(DerefNullIntName);
    // An orderly stop after the report: the report is what this exercises.
    char report[kCrashReportSize];
    // The report is built in a 1024-byte local buffer, then sent to the log and to standard error
    // before the process aborts.
    PopulateUnhandledExceptionString(report, sizeof(report));
    NLogger::Log(report);
    fprintf(stderr, "%s\n", report);
    fflush(stderr);
    // abort ends the process without running exit handlers or destructors.
    abort();
}

// ============================================================================
// Build configuration and debug name
// ============================================================================

NString NBaseGame::GetLibConfig()
{
    // The banners are joined in this order, with no separator added between them.
    NString text(GetMathBanner());
    text += GetUtilBanner();
    text += GetRendererBuildBanner();
    text += GetAudioBuildBanner();
    text += GetGameModuleBanner();
    return text;
}

NString NBaseGame::GetDebugNameHash()
{
    // An empty debug name falls back to the host name.
    const NString& name = debugPCName.IsEmpty() ? hostName : debugPCName;
    // The PJW hash is printed as eight lowercase hex digits, so 0x1a2b shows as "0x00001a2b".
    return NString(FormatTempString("0x%08x", HashStringPJW(name.c_str())));
}
