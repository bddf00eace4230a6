// The game object: construction, the accessor, the defaults of its table of
// virtual operations, text input, pause requests, exit and the reset chain.

#include "engine/shell/BaseGame.h"

#include <SDL_hints.h>
#include <SDL_video.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Vector.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/LanguageMenus.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/QELTextInput.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/VideoMenus.h"
#include "engine/shell/ControlsMenus.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/Window.h"

namespace {

// The game object in the core slot, kept by its hosts' installation and
// withdrawal: asked for every step, it is not worked out from the slot each
// time.
NBaseGame* gGame = nullptr;

// The names behind the pass, group and audio-group getters, made once.
const NHashedString PreHUDRTSetterName("__YOTL_PreHUD_RT_Setter");
// Each name is a file-scope constant built once and returned by value from its getter further
// down.
const NHashedString DefaultPassName("__YOTL_Default_Pass");
const NHashedString FinalRTSetterName("__YOTL_Final_RT_Setter");
const NHashedString PreHUDPassName("__YOTL_PreHUD_Pass");
const NHashedString HUDPassName("__YOTL_HUD_Pass");
const NHashedString MenuPassName("__YOTL_Menu_Pass");
const NHashedString ConsolePassName("__YOTL_Console_Pass");
const NHashedString ActualRTSetterName("__YOTL_Actual_RT_Setter");
const NHashedString FinalPassName("__YOTL_Final_Pass");
const NHashedString DefaultGroupName("__YOTL_Default_Group");
const NHashedString DefaultBackdropGroupName("__YOTL_Default_Backdrop_Group");
const NHashedString DefaultAlphaGroupName("__YOTL_Default_Alpha_Group");
const NHashedString PreHUDGroupName("__YOTL_PreHUD_Group");
const NHashedString HUDGroupName("__YOTL_HUD_Group");
const NHashedString HUDGlyphGroupName("__YOTL_HUD_Glyph_Group");
const NHashedString MenuGroupName("__YOTL_Menu_Group");
const NHashedString MenuGlyphGroupName("__YOTL_Menu_Glyph_Group");
const NHashedString MenuBackdropGroupName("__YOTL_Menu_Backdrop_Group");
const NHashedString MenuUnderlayGroupName("__YOTL_Menu_Underlay_Group");
const NHashedString ConsoleBackdropGroupName("__YOTL_Console_Backdrop_Group");
const NHashedString ConsoleGroupName("__YOTL_Console_Group");
const NHashedString ConsoleGlyphGroupName("__YOTL_Console_Glyph_Group");
const NHashedString FinalGroupName("__YOTL_Final_Group");
const NHashedString DefaultTitleScreenGroupName("__YOTL_Default_Title_Screen_Group");
const NHashedString AudioGroupSFX("__YOTL_AudioGroup_SFX");
const NHashedString AudioGroupBGM("__YOTL_AudioGroup_BGM");

// Shared by every caller of the anaglyph getters.
float gAnaglyphDistance = 0.0f;
float gAnaglyphDistanceOffset = 0.0f;
float gAnaglyphDesat = 0.0f;

// Appends text to a report buffer of bufferSize bytes, always terminated.
void AppendBounded(char* buffer, size_t bufferSize, size_t& length, const char* text)
{
    // With zero bytes there is no room even for the terminator, so the buffer is left untouched.
    if (bufferSize == 0)
        return;
    // length never exceeds bufferSize - 1 because each call adds at most room, so this subtraction
    // cannot wrap. With bufferSize 8, length 5 and text "abcdef", room is 2, "ab" is copied,
    // length becomes 7 and buffer[7] gets the terminator. Once the buffer is full, later calls
    // copy nothing.
    const size_t room = bufferSize - 1 - length;
    size_t textLength = strlen(text);
    if (textLength > room)
        textLength = room;
    memcpy(buffer + length, text, textLength);
    length += textLength;
    buffer[length] = '\0';
}

}  // namespace

// ============================================================================
// Construction and the accessor
// ============================================================================

NBaseGame::NBaseGame() : NBaseGame(&HandInHosts) {}

// The hook goes to NCore. Every pointer starts null, every count and clock starts at zero and both
// time scales start at 1, so the destructor's delete[] of frameTimes and stepNums does nothing on
// an object that never filled them.
NBaseGame::NBaseGame(SlotHook hook)
    : NCore(hook),
      doLogging(false),
      fixedEngineFPS(0.0f),
      fixedGameFPS(0.0f),
      minGameFPS(0.0f),
      tate(0),
      delayPresentation(false),
      widthWindowed(0),
      heightWindowed(0),
      widthFullscreen(0),
      heightFullscreen(0),
      windowWidth(0),
      windowHeight(0),
      maximised(false),
      grabAllowed(false),
      mainCamera(nullptr),
      hudFont(nullptr),
      menuFont(nullptr),
      consoleFont(nullptr),
      entryInstanceHandle(nullptr),
      entrySecondHandle(0),
      entryCommandLine(nullptr),
      entryShowMode(0),
      frameTimes(nullptr),
      frameTimeIndex(0),
      frameTimeSum(0.0f),
      stepNums(nullptr),
      stepNumIndex(0),
      stepNumSum(0.0f),
      editMode(false),
      timerElapsed(0.0f),
      measuredDelta(0.0f),
      engineClock(0.0f),
      engineStep(0.0f),
      gameClock(0.0f),
      gameStep(0.0f),
      fixedClock(0.0f),
      stepLength(0.0f),
      accumulator(0.0f),
      blendFactor(0.0f),
      stepCount(0),
      clampedStep(0.0f),
      renderTime(0.0f),
      fixedEngineStep(0.0f),
      fixedGameStep(0.0f),
      maxGameStep(0.0f),
      timeScale1(1.0f),
      timeScale2(1.0f),
      frameClock(nullptr),
      pauseCount(0),
      screenshotRequested(false),
      startupThrottleReached(false),
      window(nullptr)
{
    // videoFlags is not in the initialiser list, so its fields are set one by one here.
    videoFlags.vsync = false;
    videoFlags.fullscreen = false;
    videoFlags.fullscreenWindowed = false;
    videoFlags.fullscreenWindowedStretch = false;
    videoFlags.fxaa = 0;

    // Exit leaves the quitting flag set, and GetInstance returns null while the flag is set and no
    // game is installed. Clearing it here lets GetInstance work again in a later run.
    NCore::SetQuitting(false);
    // A run before this one in the same process left the handle table torn
    // down: without this, every object of the new run would get the null
    // handle and nothing could be found by handle.
    NHandleTable::SetTeardown(false);

    // SDL would turn SIGINT and SIGTERM into a quit event, which the event pump
    // ignores: Ctrl-C or a time-out could then never stop the program. The game
    // object exists before anything initialises SDL, so the default signal
    // behaviour stays in force.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// The destructor frees the containers, strings and version data, then deletes the frame-time and
// step-number arrays and nulls both pointers.
NBaseGame::~NBaseGame()
{
    // A plain game object's hosts go before anything of it.
    LeaveCoreSlot();
    checkedStack.free();
    textInputStack.free();
    debugPCName.FreeData();
    hostName.FreeData();
    // Entities were released by the shutdown; whatever is left is not ours to delete here.
    namedEntities.clear();
    listedEntities.free();
    versionInfo.Clear();
    resolutionSensitiveObjects.free();
    textInputMirror.free();
    delete[] frameTimes;
    frameTimes = nullptr;
    delete[] stepNums;
    stepNums = nullptr;
}

// The installed game object is returned when there is one. While quitting, the method returns null
// rather than building a new object. Otherwise it makes a default NBaseGame, whose constructor
// passes HandInHosts, and hands that object the core slot through TakeSlot.
NBaseGame* NBaseGame::GetInstance()
{
    if (gGame != nullptr)
        return gGame;
    if (NCore::IsQuitting())
        return nullptr;
    // A bare core may have answered the foundation's questions before any
    // game object existed; the game object takes its place.
    NBaseGame* game = new NBaseGame();
    NCore::TakeSlot(game);
    return game;
}

// Unlike GetInstance, this never creates an object, and it returns null whenever none is
// installed.
NBaseGame* NBaseGame::PeekInstance()
{
    return gGame;
}

// ============================================================================
// NCore's operations
// ============================================================================

const char* NBaseGame::GetConfigFolderName() const { return "Config/"; }
const char* NBaseGame::GetLocalizationFolderName() const { return "Localization/"; }
const char* NBaseGame::GetContentDumpFolderName() const { return "Content Dump/"; }
const char* NBaseGame::GetLogsFolderName() const { return "Logs/"; }
const char* NBaseGame::GetModsFolderName() const { return "Mods/"; }
const char* NBaseGame::GetScreenshotFolderName() const { return "Screenshots/"; }
const char* NBaseGame::GetLocalAppDataPathName() const { return "YOTL Base Game"; }
const char* NBaseGame::GetPublisherName() const { return "YOTL"; }
bool NBaseGame::IsUTF8() const { return true; }
bool NBaseGame::IsCommandLineTool() const { return false; }
void NBaseGame::TouchLibs() {}
void NBaseGame::DebuggerHook() {}
bool NBaseGame::DoLogging() const { return doLogging; }
void NBaseGame::SetDoLogging(bool newDoLogging) { doLogging = newDoLogging; }

// This builds one line from the checked stack, writing a null name as nothing: names A and B give
// "Checked stack: A / B". Every piece goes through AppendBounded, so a long stack is cut at
// bufferSize - 1 characters. It returns true in every case, including a null or empty buffer,
// which is left untouched.
bool NBaseGame::PopulateUnhandledExceptionString(char* buffer, unsigned long bufferSize)
{
    // The report must stay inside the caller's buffer, however deep the stack.
    if (buffer == nullptr || bufferSize == 0)
        return true;
    size_t length = 0;
    buffer[0] = '\0';
    AppendBounded(buffer, bufferSize, length, "Checked stack:");
    for (uint32_t i = 0; i < checkedStack.count; ++i) {
        if (i > 0)
            AppendBounded(buffer, bufferSize, length, " /");
        AppendBounded(buffer, bufferSize, length, " ");
        const char* name = checkedStack[i].GetString();
        AppendBounded(buffer, bufferSize, length, name != nullptr ? name : "");
    }
    return true;
}

// ============================================================================
// The hosts
// ============================================================================

void NBaseGame::HandInHosts(NCore* core, bool entering)
{
    // Only NBaseGame's own constructor passes this hook: core is one.
    NBaseGame* game = static_cast<NBaseGame*>(core);
    // entering set to true installs this object's hosts, and false withdraws them.
    if (entering)
        game->InstallHosts();
    else
        game->WithdrawHosts();
}

void NBaseGame::InstallHosts()
{
    // gGame is set before the four hosts are installed, in the order renderer, entities, dialogue,
    // menus. WithdrawHosts goes through them in the same order.
    gGame = this;
    NRendererHost::Install(this);
    NEntitiesHost::Install(this);
    NDialogueHost::Install(this);
    NMenusHost::Install(this);
}

void NBaseGame::WithdrawHosts()
{
    // gGame is cleared only when this object is the one recorded, so withdrawing a game object
    // that is not current leaves the current pointer alone.
    if (gGame == this)
        gGame = nullptr;
    // Each goes back to its default only when this object is the one handed in.
    NRendererHost::Withdraw(this);
    NEntitiesHost::Withdraw(this);
    NDialogueHost::Withdraw(this);
    NMenusHost::Withdraw(this);
}

void NBaseGame::OnQuit()
{
    // Every sound is stopped before all of them are unloaded.
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->StopAllSounds();
    audio->UnloadAllSounds();
}

// ============================================================================
// Frame defaults (the loop itself is in RunLoop.cpp)
// ============================================================================

bool NBaseGame::WantsFrameUpdate() { return true; }
void NBaseGame::PreRenderHook() {}
void NBaseGame::PostRenderHook() {}
void NBaseGame::OnStartupThrottleReached() {}
void NBaseGame::RegisterAchievements() {}

// ============================================================================
// Name getters
// ============================================================================

NHashedString NBaseGame::GetPreHUDRTSetterName() { return PreHUDRTSetterName; }
NHashedString NBaseGame::GetDefaultPassName() { return DefaultPassName; }
NHashedString NBaseGame::GetFinalRTSetterName() { return FinalRTSetterName; }
NHashedString NBaseGame::GetPreHUDPassName() { return PreHUDPassName; }
NHashedString NBaseGame::GetHUDPassName() { return HUDPassName; }
NHashedString NBaseGame::GetMenuPassName() { return MenuPassName; }
NHashedString NBaseGame::GetConsolePassName() { return ConsolePassName; }
NHashedString NBaseGame::GetActualRTSetterName() { return ActualRTSetterName; }
NHashedString NBaseGame::GetFinalPassName() { return FinalPassName; }
NHashedString NBaseGame::GetDefaultGroupName() { return DefaultGroupName; }
NHashedString NBaseGame::GetDefaultBackdropGroupName() { return DefaultBackdropGroupName; }
NHashedString NBaseGame::GetDefaultAlphaGroupName() { return DefaultAlphaGroupName; }
NHashedString NBaseGame::GetPreHUDGroupName() { return PreHUDGroupName; }
NHashedString NBaseGame::GetHUDGroupName() { return HUDGroupName; }
NHashedString NBaseGame::GetHUDGlyphGroupName() { return HUDGlyphGroupName; }
NHashedString NBaseGame::GetMenuGroupName() { return MenuGroupName; }
NHashedString NBaseGame::GetMenuGlyphGroupName() { return MenuGlyphGroupName; }
NHashedString NBaseGame::GetMenuBackdropGroupName() { return MenuBackdropGroupName; }
NHashedString NBaseGame::GetMenuUnderlayGroupName() { return MenuUnderlayGroupName; }
NHashedString NBaseGame::GetConsoleBackdropGroupName() { return ConsoleBackdropGroupName; }
NHashedString NBaseGame::GetConsoleGroupName() { return ConsoleGroupName; }
NHashedString NBaseGame::GetConsoleGlyphGroupName() { return ConsoleGlyphGroupName; }
NHashedString NBaseGame::GetFinalGroupName() { return FinalGroupName; }
NHashedString NBaseGame::GetAudioGroupSFX() { return AudioGroupSFX; }
NHashedString NBaseGame::GetAudioGroupBGM() { return AudioGroupBGM; }

const char* NBaseGame::GetPreferencesFileName() { return "Config.ini"; }
const char* NBaseGame::GetConsoleMemoryFileName() { return "ConsoleMemory.txt"; }
const char* NBaseGame::GetControlBindingsFileName() { return "ControlBindings.bnd"; }
const char* NBaseGame::GetSplashScreenFileName() { return "splash.bmp"; }
const char* NBaseGame::GetSetupHeaderFileName() { return "header.bmp"; }
const char* NBaseGame::GetLanguageListFileName() { return "Language List.ini"; }
const char* NBaseGame::GetVersionFileName() { return "Version.ini"; }
const char* NBaseGame::GetScreenshotPrefix() { return "screen_"; }
const char* NBaseGame::GetProjectName() { return "YOTL Base Game"; }
const char* NBaseGame::GetProjectVersion() { return "1.00.0000"; }
const char* NBaseGame::GetProjectSite() { return "https://yotl.example/"; }
const char* NBaseGame::GetEngineName() { return "NQEL Game Engine"; }

// Reads EngineVersion from the Version section of versionInfo and formats it after a fixed 1 and
// 08. A value of "42" gives "1.08.0042", and a non-numeric value goes through atoi as 0, giving
// "1.08.0000".
const char* NBaseGame::GetEngineVersion()
{
    static const NHashedString VersionSection("Version");
    static const NHashedString EngineVersionKey("EngineVersion");
    NString value;
    versionInfo.GetValue(VersionSection, EngineVersionKey, value);
    return FormatTempString("%d.%02d.%04d", 1, 8, atoi(value.c_str()));
}

const char* NBaseGame::GetCopyright()
{
    // IsUTF8 returns true in this class, so the first line is returned unless an override of
    // IsUTF8 answers false.
    if (IsUTF8())
        return "Copyright \xC2\xA9 YOTL. All rights reserved.";
    // The same line in a single-byte code page (Latin-1).
    return "Copyright \xA9 YOTL. All rights reserved.";
}

const char* NBaseGame::GetAuthorName() { return "YOTL"; }
const char* NBaseGame::GetAuthorSite() { return "https://yotl.example/"; }
const char* NBaseGame::GetScriptHost() { return "scripts.yotl.example"; }

// ============================================================================
// Window, pause and reset
// ============================================================================

void NBaseGame::OnPreInitStart() {}

void NBaseGame::ReleaseWindowGrab()
{
    // Does nothing when no SDL window exists.
    if (SDL_Window* sdlWindow = GetSDLWindow())
        SDL_SetWindowGrab(sdlWindow, SDL_FALSE);
}

void NBaseGame::WindowEventHook() {}

// Pause requests are counted. PauseChanged(true) fires only when the count leaves zero, and
// PauseChanged(false) only when it returns to zero. Pause, pause, unpause leaves the count at 1
// with no report, and a second unpause brings it to 0 and reports the change.
void NBaseGame::SetPaused(bool paused)
{
    if (paused) {
        if (pauseCount == 0)
            PauseChanged(true);
        ++pauseCount;
        return;
    }
    // A release without a request does nothing.
    if (pauseCount > 0) {
        --pauseCount;
        if (pauseCount == 0)
            PauseChanged(false);
    }
}

// The world is reloaded with save set to true while the quitting flag is still clear. After the
// flag is set, PauseChanged skips its cursor update and GetInstance stops creating objects. Sounds
// are then stopped and unloaded, the window hidden, grabbing forbidden, edit mode left and all
// subroutines cleared.
void NBaseGame::Exit()
{
    NLogger::Log("Exiting");
    ReloadWorld(true);
    NCore::SetQuitting(true);
    OnQuit();
    if (SDL_Window* sdlWindow = GetSDLWindow())
        SDL_HideWindow(sdlWindow);
    grabAllowed = false;
    // ToggleEditMode is called only when editMode is set.
    if (editMode)
        ToggleEditMode();
    NSubroutineMgr::GetInstance()->Clear();
}

// ResetToTitle reaches ReloadWorld through ResetGameState, passing save along unchanged. In this
// class both end in DestroyListedEntities(false).
void NBaseGame::ResetToTitle(bool save) { ResetGameState(save); }
void NBaseGame::ResetGameState(bool save) { ReloadWorld(save); }

void NBaseGame::ReloadWorld(bool)
{
    // The base world has nothing to save; a game's override does.
    DestroyListedEntities(false);
}

// Shows the listed entities and always returns true.
bool NBaseGame::RevealWorld()
{
    SetListedEntitiesVisible(true);
    return true;
}

// Unlike ReloadWorld, this also clears the subroutines, and it leaves the listed entities hidden.
void NBaseGame::ResetForNewGame()
{
    DestroyListedEntities(false);
    NSubroutineMgr::GetInstance()->Clear();
    SetListedEntitiesVisible(false);
}

// Paused here means a menu is open, the console is open or edit mode is on. The pauseCount kept by
// SetPaused is not consulted at all.
bool NBaseGame::IsPaused()
{
    return !NMenuMgr::GetInstance()->IsEmpty() || console.IsOpen() || editMode;
}

// ============================================================================
// Camera, depth backdrop, screenshots and rings
// ============================================================================

NCamera* NBaseGame::GetCamera() { return mainCamera; }
NCamera* NBaseGame::GetDefaultCameraForComponents() { return mainCamera; }
NCamera* NBaseGame::GetCameraForPass(NHashedString) { return mainCamera; }

// The change is logged even while quitting, but the cursor lock is not updated then.
void NBaseGame::PauseChanged(bool paused)
{
    NLogger::Log(paused ? "Pausing" : "Unpausing");
    if (NCore::IsQuitting())
        return;
    UpdateCursorLock(false);
}

bool NBaseGame::GameWantsDepthBackdrop() { return true; }
void NBaseGame::RequestScreenshot() { screenshotRequested = true; }
void NBaseGame::ClearScreenshotRequest() { screenshotRequested = false; }
int NBaseGame::GetNumFrameTimes() { return 16; }
int NBaseGame::GetNumStepNums() { return 32; }

// ============================================================================
// Assets, fonts, edit mode and numeric defaults
// ============================================================================

NFont* NBaseGame::GetDefaultFont() { return hudFont; }
NFont* NBaseGame::GetDefaultMenuFont() { return menuFont; }
NFont* NBaseGame::GetDefaultConsoleFont() { return consoleFont; }
NFont* NBaseGame::GetDefaultInGameFont() { return hudFont; }
bool NBaseGame::AllowEditMode() { return true; }
float NBaseGame::GetDefaultCameraFOV() { return 75.0f; }
float NBaseGame::GetDefaultFixedAspectRatio() { return 0.0f; }
float NBaseGame::GetDefaultPixelRatio() { return 1.0f; }
float NBaseGame::GetDefaultFixedEngineFPS() { return 0.0f; }
float NBaseGame::GetDefaultFixedGameFPS() { return 0.0f; }
float NBaseGame::GetDefaultMinGameFPS() { return 10.0f; }
void NBaseGame::OnSetScreenRes() { UpdateFinalPassViewport(); }
void NBaseGame::OnFOVChanged() {}
void* NBaseGame::GetAppIcon() { return nullptr; }
bool NBaseGame::IsEditMode() { return editMode; }

// ============================================================================
// Default menus
// ============================================================================

NGameMenu* NBaseGame::GetTitleScreenMenu(bool unused) { return new NDefaultTitleScreenMenu(unused); }
// Each menu getter builds a new menu object on every call. The flag taken by the title screen,
// confirmation and text-entry getters is passed straight to the menu's constructor.
NGameMenu* NBaseGame::GetPauseMenu() { return new NDefaultPauseMenu(); }
NGameMenu* NBaseGame::GetTopLevelControlsMenu() { return new NDefaultControlsTopMenu(); }
NGameMenu* NBaseGame::GetControlGroupsMenu() { return new NDefaultControlGroupsMenu(); }
NGameMenu* NBaseGame::GetJoysticksMenu() { return new NDefaultJoysticksMenu(); }
NGameMenu* NBaseGame::GetMouseControlsMenu() { return new NDefaultMouseMenu(); }

NGameMenu* NBaseGame::GetOptionsMenu()
{
    // Among the default menus, only the options menu has BuildButtons called before it is
    // returned.
    NDefaultOptionsMenu* menu = new NDefaultOptionsMenu();
    menu->BuildButtons();
    return menu;
}

NGameMenu* NBaseGame::GetAboutMenu() { return new NDefaultAboutMenu(); }
NGameMenu* NBaseGame::GetLanguageMenu() { return new NDefaultLanguageMenu(); }
NGameMenu* NBaseGame::GetVideoMenu() { return new NDefaultVideoMenu(); }
NGameMenu* NBaseGame::GetBrightnessMenu() { return new NDefaultBrightnessMenu(); }
NGameMenu* NBaseGame::GetAudioMenu() { return new NDefaultAudioMenu(); }
NGameMenu* NBaseGame::GetGameOptionsMenu() { return new NDefaultGameOptionsMenu(); }
NGameMenu* NBaseGame::GetConfirmationMenu(bool withCancel) { return new NDefaultConfirmationMenu(withCancel); }

NGameMenu* NBaseGame::GetControlBindingsMenu(NHashedString group, NHashedString control)
{
    return new NDefaultBindingMenu(group, control);
}

NGameMenu* NBaseGame::GetTextEntryMenu(bool flag) { return new NDefaultTextEntryMenu(flag); }
bool NBaseGame::AllowConsoleInDemoMode() { return false; }

// ============================================================================
// Title screen and calibration defaults
// ============================================================================

bool NBaseGame::DrawTextualTitle() { return false; }
bool NBaseGame::DrawTexturalTitle() { return true; }
NHashedString NBaseGame::GetDefaultTitleScreenGroupName() { return DefaultTitleScreenGroupName; }
const char* NBaseGame::GetDefaultTitleScreenTextureFilename() { return "default_title.dds"; }
float NBaseGame::GetDefaultTitleScreenScale() { return 0.5f; }
float NBaseGame::GetDefaultTitleScreenOffset() { return 0.35f; }
const char* NBaseGame::GetDefaultCalibrationTextureFilename() { return "default_calibration.dds"; }
float NBaseGame::GetDefaultCalibrationScale() { return 0.45f; }
float NBaseGame::GetDefaultCalibrationOffset() { return 0.3f; }

// ============================================================================
// Diagnostics, renderer hooks, sprites, dialogue and game hooks
// ============================================================================

void NBaseGame::OnPreResetRenderer() { NLogger::Log("#### NBaseGame::OnPreResetRenderer"); }
void NBaseGame::OnPostResetRenderer() { NLogger::Log("#### NBaseGame::OnPostResetRenderer"); }
void NBaseGame::OnLostDevice() { NLogger::Log("#### NBaseGame::OnLostDevice"); }
bool NBaseGame::GameWantsDebugCameraMovement() { return false; }
bool NBaseGame::GameWantsMenuUnderlays() { return true; }
NMesh* NBaseGame::GetSpriteRenderableTemplate() { return nullptr; }
NMaterial* NBaseGame::GetSpriteRenderableMaterial() { return nullptr; }
// The name comes through GetDefaultGroupName rather than straight from the constant.
NHashedString NBaseGame::GetSpriteRenderableGroupName() { return GetDefaultGroupName(); }
NHashedString NBaseGame::GetDialogLocFilename() { return NHashedString(); }
void NBaseGame::OnEntityRebuilt(NEntity*) {}
void NBaseGame::OnCheckpointActivated(NHandle, NHandle) {}
NHandle NBaseGame::GetPlayerHandle() { return NHandle(); }

// ============================================================================
// Reset data, audio defaults and hooks of the game modes
// ============================================================================

NString NBaseGame::GetAdditionalDataForReset() { return NString("?"); }
void NBaseGame::PlayDialogAudio(DialogAudioCue) {}
float NBaseGame::GetDefaultMasterVolume() { return 0.7f; }
float NBaseGame::GetDefaultBGMVolume() { return 0.3f; }
float NBaseGame::GetDefaultSFXVolume() { return 0.7f; }
// These return references to the file-scope floats, so a write through one is seen by every later
// caller.
float& NBaseGame::HACK_GetAnaglyphDistance() { return gAnaglyphDistance; }
float& NBaseGame::HACK_GetAnaglyphDistanceOffset() { return gAnaglyphDistanceOffset; }

NVec4& NBaseGame::HACK_GetAnaglyphColor()
{
    // This is a function-local static, created on the first call and shared by all callers, who
    // can change it through the returned reference.
    static NVec4 color(0.0f, 0.0f, 0.0f, 0.0f);
    return color;
}

bool NBaseGame::HACK_GetAnaglyphSilhFix() { return false; }
float& NBaseGame::HACK_GetAnaglyphDesat() { return gAnaglyphDesat; }

NVec4& NBaseGame::HACK_GetAnaglyphGamma()
{
    static NVec4 gamma(0.0f, 0.0f, 0.0f, 0.0f);
    return gamma;
}

uint32_t NBaseGame::HACK_GetSessionGUID() { return 0; }
bool NBaseGame::HACK_AllowHalfDeadEntityCreation(const NDefFileNode&) { return false; }
bool NBaseGame::HACK_IsSpeedrunBest() { return false; }
bool NBaseGame::HACK_IsRandomizerMode() { return false; }

// ============================================================================
// Text input
// ============================================================================

void NBaseGame::AddTextInput(NQELTextInput* receiver)
{
    // Receivers are kept as a stack, and only the last element gets the editing and input events
    // forwarded below.
    textInputStack.pushUniqueElement(receiver);
}

void NBaseGame::RemoveTextInput(NQELTextInput* receiver)
{
    textInputStack.eraseElement(receiver);
}

void NBaseGame::ForwardTextEditing(const SDL_TextEditingEvent& event)
{
    // With no receiver, the event is dropped.
    if (textInputStack.count > 0)
        textInputStack[textInputStack.count - 1]->OnTextEditing(event);
}

void NBaseGame::ForwardTextInput(const SDL_TextInputEvent& event)
{
    if (textInputStack.count > 0)
        textInputStack[textInputStack.count - 1]->OnTextInput(event);
}

// ============================================================================
// Window access
// ============================================================================

SDL_Window* NBaseGame::GetSDLWindow() const
{
    // Returns null when there is no window object. Otherwise it returns the SDL window that object
    // holds.
    return window != nullptr ? window->window : nullptr;
}
