// The engine's configuration variables: their registration in "Config.ini"
// order, their slider ranges, and the change callbacks that carry a new value
// to the part of the engine that uses it.
//
// Every callback also runs once at registration, before the window, the
// camera or the audio device exist, so each one copes with their absence.

#include "engine/shell/EngineConfig.h"

#include <SDL_video.h>

#include <cmath>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/VideoOptions.h"

namespace {

// One windowed default size, in pixels.
struct WindowSize {
    int width;
    int height;
};

// Windowed defaults, largest first: the first that fits inside the desktop.
const WindowSize kWindowSizes[] = {{1024, 768}, {800, 600}, {640, 480}, {320, 240}};

// ---- Change callbacks ---------------------------------------------------------

void OnLanguageChanged()
{
    // Without a game object there is nothing to hand the language to.
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    // The stored name's text is passed to the localisation manager as the language to choose.
    NLocMgr::GetInstance()->ChooseLanguage(NameText(game->language), false);
}

void OnFrameRatesChanged()
{
    // A change to any of the three rates recomputes the step lengths together.
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->UpdateFrameRateSteps();
}

void OnFieldOfViewChanged()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    // Before the camera exists the new value stays only in the member.
    if (game == nullptr || game->GetCamera() == nullptr)
        return;
    // Degrees; the game's hook then moves the camera to suit.
    game->GetCamera()->SetFOV(game->fov);
    game->OnFOVChanged();
}

void OnScreenshotFormatChanged()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    // Built once and kept, so each branch below assigns a fixed hashed name.
    static const NHashedString Bmp("bmp");
    static const NHashedString Jpg("jpg");
    static const NHashedString Png("png");
    static const NHashedString Dds("dds");
    // Case and non-identifier characters are dropped first, so ".JPEG" becomes "jpeg" and is then
    // stored as "jpg".
    const NString format = NString(NameText(game->screenshotFormat)).KeepIdentifierChars().ToLower();
    // A name outside the four is left exactly as it was set.
    if (format == "bmp")
        game->screenshotFormat = Bmp;
    else if (format == "jpg" || format == "jpeg")
        game->screenshotFormat = Jpg;
    else if (format == "png")
        game->screenshotFormat = Png;
    else if (format == "dds")
        game->screenshotFormat = Dds;
}

void OnVideoOptionsChanged()
{
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->ReapplyVideoOptions();
}

// A size is limited as it is set: a size no window can take must not be
// saved, or every later start would fail with it.
void OnVideoSizeChanged()
{
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->LimitVideoSizes();
}

void OnBrightnessChanged()
{
    // The factor is 2 to the minus brightness: 0 gives 1, +1 gives 0.5 and -1 gives 2, which are
    // the ends of the slider range set below.
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->brightnessFactor = powf(2.0f, -game->brightness);
}

void OnTateChanged()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    if (game->tate < 0 || game->tate > 3) {
        // Said like the ranged values' corrections; 0 rather than the nearest
        // end, which would turn the picture.
        NLogger::Log(FormatTempString("Config value \"%d\" for [Video].Tate is outside 0 to 3; 0 is used",
                                      int(game->tate)));
        game->tate = 0;
    }
    // The video options are then reapplied with the checked value.
    game->ReapplyVideoOptions();
}

void OnPixelSizeChanged()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    // Written as a negated test, so a NaN also fails it and is replaced by 1.
    if (!(game->pixelSize >= 1.0f)) {
        NLogger::Log(FormatTempString("Config value \"%g\" for [Video].PixelSize is below 1; 1 is used",
                                      double(game->pixelSize)));
        game->pixelSize = 1.0f;
    }
    game->ReapplyVideoOptions();
}

void OnAudioChanged()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    NAudioMgr* audio = NAudioMgr::GetInstance();
    // Master volume first, then each group that exists; a group that is not there yet is skipped.
    audio->SetMasterVolume(game->masterVolume);
    if (NSoundGroup* sounds = audio->GetSoundGroup(game->GetAudioGroupSFX()))
        sounds->SetVolume(game->soundVolume);
    if (NSoundGroup* music = audio->GetSoundGroup(game->GetAudioGroupBGM()))
        music->SetVolume(game->musicVolume);
    audio->SetZuvuvEvedoExclusiveChannels(game->zuvuvEvedoExclusiveChannels);
    audio->SetStreamWriteDelay(game->streamWriteDelay);
    // The music and sound volumes are also handed to the manager directly, besides their groups.
    audio->SetMusicVolume(game->musicVolume);
    audio->SetSoundVolume(game->soundVolume);
}

void OnMouseScaleChanged()
{
    if (NBaseGame* game = NBaseGame::PeekInstance())
        NInputHandler::GetInstance()->SetMouseScale(MouseScaleFromScalar(game->mouseScalar));
}

void OnLockCursorChanged()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    // Locking goes through the game's own routine; unlocking only releases SDL's grab on the
    // window, and only if there is a window.
    if (game->lockCursor) {
        game->UpdateCursorLock(true);
    } else if (SDL_Window* window = game->GetSDLWindow()) {
        SDL_SetWindowGrab(window, SDL_FALSE);
    }
}

// Logging is switched by the member itself, which every log call reads.
void OnDoLoggingChanged() {}

}  // namespace

// ============================================================================
// Mouse scale
// ============================================================================

float MouseScaleFromScalar(float scalar)
{
    // Symmetric around 0: 0 gives 1, 2 gives 3 and -2 gives 1/3, so equal steps either way scale
    // up or down by the same factor; the -5 to 5 slider spans 1/6 to 6.
    return scalar >= 0.0f ? scalar + 1.0f : 1.0f / (1.0f - scalar);
}

// ============================================================================
// Registration
// ============================================================================

void NBaseGame::registerConfigVars()
{
    NLogger::Log("registerConfigVars");

    // If no size fits, the smallest one is kept.
    WindowSize windowed = kWindowSizes[sizeof(kWindowSizes) / sizeof(kWindowSizes[0]) - 1];
    for (const WindowSize& size : kWindowSizes) {
        // Both sides must be strictly smaller than the desktop: a 1024 by 768 desktop gets 800 by
        // 600, while a 1920 by 1080 one gets 1024 by 768.
        if (size.width < desktopWidth && size.height < desktopHeight) {
            windowed = size;
            break;
        }
    }

    const NHashedString none;
    const NHashedString empty("");
    NConfigFile::RegisterBool(none, NHashedString("ShowInitialSetup"), &showInitialSetup, true, nullptr);
    NConfigFile::RegisterString(none, NHashedString("Language"), &language, empty, OnLanguageChanged);
    NConfigFile::RegisterBool(none, NHashedString("QuickStart"), &quickStart, false, nullptr);
    NConfigFile::RegisterBool(none, NHashedString("StartInConsole"), &startInConsole, false, nullptr);
    NConfigFile::RegisterBool(none, NHashedString("ShowInitWarnings"), &showInitWarnings, true, nullptr);
    // The three frame-rate values start from the game's defaults and share one callback.
    NConfigFile::RegisterFloat(none, NHashedString("FixedEngineFPS"), &fixedEngineFPS, GetDefaultFixedEngineFPS(),
                               OnFrameRatesChanged);
    NConfigFile::RegisterFloat(none, NHashedString("FixedGameFPS"), &fixedGameFPS, GetDefaultFixedGameFPS(),
                               OnFrameRatesChanged);
    NConfigFile::RegisterFloat(none, NHashedString("MinGameFPS"), &minGameFPS, GetDefaultMinGameFPS(),
                               OnFrameRatesChanged);
    NConfigFile::RegisterFloat(none, NHashedString("FOV"), &fov, GetDefaultCameraFOV(), OnFieldOfViewChanged);
    NConfigFile::RegisterBool(none, NHashedString("ShowFPS"), &showFPS, false, nullptr);
    NConfigFile::RegisterBool(none, NHashedString("DemoMode"), &demoMode, false, nullptr);
    NConfigFile::RegisterInt(none, NHashedString("DemoModeHLD"), &demoModeHLD, 2, nullptr);
    NConfigFile::RegisterInt(none, NHashedString("ScreenshotNumber"), &screenshotNumber, 0, nullptr);
    NConfigFile::RegisterString(none, NHashedString("ScreenshotFormat"), &screenshotFormat, NHashedString("png"),
                                OnScreenshotFormatChanged);
    NConfigFile::RegisterFloat(none, NHashedString("DeadlockCheckTime"), &deadlockCheckTime, 10.0f, nullptr);
    NConfigFile::RegisterBool(none, NHashedString("DevMode"), &devMode, false, nullptr);
    NConfigFile::RegisterBool(none, NHashedString("DoLogging"), &doLogging, true, OnDoLoggingChanged);
    NConfigFile::RegisterBool(none, NHashedString("OpaqueDialogBoxes"), &opaqueDialogBoxes, false, nullptr);

    const NHashedString video("Video");
    // Windowed sizes default to the size picked above and fullscreen ones to the desktop's; all
    // four go through the limiting callback.
    NConfigFile::RegisterInt(video, NHashedString("WidthWindowed"), &widthWindowed, windowed.width,
                             OnVideoSizeChanged);
    NConfigFile::RegisterInt(video, NHashedString("HeightWindowed"), &heightWindowed, windowed.height,
                             OnVideoSizeChanged);
    NConfigFile::RegisterInt(video, NHashedString("WidthFullscreen"), &widthFullscreen, desktopWidth,
                             OnVideoSizeChanged);
    NConfigFile::RegisterInt(video, NHashedString("HeightFullscreen"), &heightFullscreen, desktopHeight,
                             OnVideoSizeChanged);
    NConfigFile::RegisterBool(video, NHashedString("Fullscreen"), &videoFlags.fullscreen, true,
                              OnVideoOptionsChanged);
    NConfigFile::RegisterBool(video, NHashedString("FullscreenWindowed"), &videoFlags.fullscreenWindowed, true,
                              OnVideoOptionsChanged);
    NConfigFile::RegisterBool(video, NHashedString("FullscreenWindowedStretch"),
                              &videoFlags.fullscreenWindowedStretch, true, OnVideoOptionsChanged);
    // FXAA is an integer level, not an on/off flag; its upper bound is set at the end.
    NConfigFile::RegisterInt(video, NHashedString("FXAA"), &videoFlags.fxaa, 0, OnVideoOptionsChanged);
    NConfigFile::RegisterBool(video, NHashedString("VSync"), &videoFlags.vsync, true, OnVideoOptionsChanged);
    NConfigFile::RegisterBool(video, NHashedString("DelayPresentation"), &delayPresentation, false, nullptr);
    // Brightness 0 gives a factor of 1 through its callback.
    NConfigFile::RegisterFloat(video, NHashedString("Brightness"), &brightness, 0.0f, OnBrightnessChanged);
    NConfigFile::RegisterInt(video, NHashedString("Tate"), &tate, 0, OnTateChanged);
    NConfigFile::RegisterFloat(video, NHashedString("FixedAspectRatio"), &fixedAspectRatio,
                               GetDefaultFixedAspectRatio(), OnVideoOptionsChanged);
    NConfigFile::RegisterFloat(video, NHashedString("PixelSize"), &pixelSize, GetDefaultPixelRatio(),
                               OnPixelSizeChanged);
    // The colour defaults to black with the fourth component at 1.
    NConfigFile::RegisterVec4(video, NHashedString("BackgroundColor"), &backgroundColor, 0.0f, 0.0f, 0.0f, 1.0f,
                              nullptr);

    const NHashedString audio("Audio");
    NConfigFile::RegisterFloat(audio, NHashedString("MasterVolume"), &masterVolume, GetDefaultMasterVolume(),
                               OnAudioChanged);
    NConfigFile::RegisterFloat(audio, NHashedString("MusicVolume"), &musicVolume, GetDefaultBGMVolume(),
                               OnAudioChanged);
    NConfigFile::RegisterFloat(audio, NHashedString("SoundVolume"), &soundVolume, GetDefaultSFXVolume(),
                               OnAudioChanged);
    NConfigFile::RegisterFloat(audio, NHashedString("StreamLength"), &streamLength, 0.5f, nullptr);
    NConfigFile::RegisterFloat(audio, NHashedString("StreamUpdatePercent"), &streamUpdatePercent, 0.25f, nullptr);
    NConfigFile::RegisterFloat(audio, NHashedString("StreamWriteDelay"), &streamWriteDelay, 0.05f, OnAudioChanged);
    NConfigFile::RegisterBool(audio, NHashedString("MuteWhenUnfocused"), &muteWhenUnfocused, false, nullptr);
    NConfigFile::RegisterBool(audio, NHashedString("ZuvuvEvedoExclusiveChannels"), &zuvuvEvedoExclusiveChannels,
                              false, OnAudioChanged);

    const NHashedString input("Input");
    // Scalar 0 gives a multiplier of 1.
    NConfigFile::RegisterFloat(input, NHashedString("MouseScalar"), &mouseScalar, 0.0f, OnMouseScaleChanged);
    NConfigFile::RegisterBool(input, NHashedString("LockCursor"), &lockCursor, false, OnLockCursorChanged);
    NConfigFile::RegisterString(input, NHashedString("Controller"), &controller, empty, nullptr);
    NConfigFile::RegisterBool(input, NHashedString("UsePreferredController"), &usePreferredController, true,
                              nullptr);

    // Each range gives a step, then the lower and upper bound: brightness moves by 0.05 between -1
    // and 1.
    NConfigFile::SetRange(video, NHashedString("Brightness"), 0.05f, -1.0f, 1.0f);
    NConfigFile::SetRange(audio, NHashedString("MasterVolume"), 0.05f, 0.0f, 1.0f);
    NConfigFile::SetRange(audio, NHashedString("MusicVolume"), 0.05f, 0.0f, 1.0f);
    NConfigFile::SetRange(audio, NHashedString("SoundVolume"), 0.05f, 0.0f, 1.0f);
    NConfigFile::SetRange(input, NHashedString("MouseScalar"), 0.25f, -5.0f, 5.0f);

    // No slider shows these; their ranges keep a hand-edited "Config.ini"
    // from stopping time, hanging a frame or sizing the audio rings beyond
    // reason, and say in the log an anti-aliasing level that does not exist.
    NConfigFile::SetRange(none, NHashedString("MinGameFPS"), 1.0f, 0.0f, kMaxMinGameFPS);
    // The fixed rates share one upper bound, and 0 is allowed as their lower end.
    NConfigFile::SetRange(none, NHashedString("FixedEngineFPS"), 1.0f, 0.0f, kMaxFixedFPS);
    NConfigFile::SetRange(none, NHashedString("FixedGameFPS"), 1.0f, 0.0f, kMaxFixedFPS);
    NConfigFile::SetRange(video, NHashedString("FXAA"), 1.0f, 0.0f, float(kMaxFXAA));
    NConfigFile::SetRange(audio, NHashedString("StreamLength"), 0.05f, NAudioMgr::kMinStreamLength,
                          NAudioMgr::kMaxStreamLength);
    NConfigFile::SetRange(audio, NHashedString("StreamUpdatePercent"), 0.05f, NAudioMgr::kMinStreamUpdatePercent,
                          NAudioMgr::kMaxStreamUpdatePercent);
    // The write delay may go down to 0, but not above the audio manager's maximum.
    NConfigFile::SetRange(audio, NHashedString("StreamWriteDelay"), 0.01f, 0.0f, NAudioMgr::kMaxStreamWriteDelay);
}
