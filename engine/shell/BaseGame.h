#pragma once
// NBaseGame: the engine's one game object, and the engine core (NCore) for the
// whole run. A game derives its own class and overrides what it needs; the
// engine never names a folder, file, pass, group, font, menu, material or
// default itself but asks the game object through its virtual operations.
// That table is the contract between the engine and a game: its order is
// fixed (the NCore operations first), and every entry has a default here.
//
// The game object also runs the program: Run performs the start-up, turns the
// frame loop until the quit flag is set, then shuts down. It owns the frame
// clocks and time steps, the text-input stack and the world's entity lists.
//
// Source files:
//   BaseGame.cpp        construction, the accessor, the defaults of the table,
//                       text input, pause requests, exit and the reset chain
//   RunLoop.cpp         the run loop, frame timing, event pump, drawing,
//                       text-input delivery and the renderer reset
//   WorldEntities.cpp   the listed and named entities: clean-up and visibility
//   EngineConfig.cpp    the engine's configuration variables (registerConfigVars)
//   ConsoleCommands.cpp the console's command map, dispatch, completion search
//                       and the engine's command words
//   Startup.cpp         preinit, init, postinit and the sub-system start
//   Shutdown.cpp        the shutdown and the engine's teardown order
//   FrameUpdate.cpp     the per-frame update, hot keys, overlays, cursor lock
//   DebugServices.cpp   screenshots, dumps, edit mode, throttle, debug camera,
//                       checked stack and build banners
//   VideoOptions.cpp    the video options: window and back-buffer size, UI
//                       mapping, final-pass letterbox, mouse position
//   Window.cpp          the SDL window: creation, size, place and mode
//   EnginePasses.cpp    the engine's passes, groups, sound groups and assets
//   BaseGameMakers.cpp  the makers of the engine's pass materials and depth
//                       backdrop
//   BaseGameHosts.cpp   what the lower modules ask of the host
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/dialogue/DialogueHost.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/DisplayModes.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/shell/Console.h"
#include "engine/shell/ConsoleCommands.h"
#include "engine/shell/VideoOptions.h"

class NCamera;
class NConsoleBackdrop;
class NDefFileNode;
class NEntity;
class NFont;
class NGameMenu;
class NGlyphSet;
class NMaterial;
class NMesh;
class NQELTextInput;
class NRenderPass;
class NRenderable;
class NRenderTarget;
class NResolutionSensitive;
class NResSensQuad;
class NResSensTarget;
class NSubroutine;
class NVec4;
class NWindowSub;
struct SDL_TextEditingEvent;
struct SDL_TextInputEvent;
struct SDL_Window;

// Where BeginFrame takes its time from. The default reads the global
// high-resolution timer; tests hand in a clock they step themselves.
class NFrameClock {
public:
    virtual ~NFrameClock() {}
    // Starts timing from now (post-initialisation restarts the clock so the
    // first frame does not count the start-up).
    virtual void Restart() = 0;
    // Takes the time of the new frame.
    virtual void Update() = 0;
    // Seconds since the clock started, as of the last Update.
    virtual float GetElapsedSeconds() const = 0;
    // Seconds between the last two Updates.
    virtual float GetDeltaSeconds() const = 0;
};

class NBaseGame : public NCore, public NRendererHost, public NEntitiesHost, public NDialogueHost, public NMenusHost {
public:
    // One SDL text-input event of the frame, kept until FlushTextInput.
    struct SDLTextInputMirror {
        NString text;
        bool operator==(const SDLTextInputMirror& other) const { return text == other.text; }
    };

    NBaseGame();

    // The game object in the core slot. With none there, a plain NBaseGame is
    // made and stored, unless the quit flag is set: then the answer is null.
    static NBaseGame* GetInstance();
    // The game object in the core slot, or null; never creates one.
    static NBaseGame* PeekInstance();

    // ==== The hosts ==========================================================
    // The game object is the host of every module below it (the renderer's,
    // the entities', the dialogue's and the menus' interfaces, and a game's
    // own modules' too) while it holds the core slot: NCore::SetInstance
    // calls its class's InstallHosts as it takes the slot and WithdrawHosts as
    // it leaves, each one function that names every host the class answers.
    // It leaves the slot, so every host lets it go, while all of it is alive:
    // the run wrapper takes it out before deleting it, and a game class's
    // destructor leaves first. Whatever is torn down with it (a component, a
    // text entry) then reaches the defaults, never a part already gone.

    // Runs the program's whole life: start-up, the frame loop, shutdown.
    // Only the instance handle and the command line are used.
    void Run(void* instanceHandle, uint64_t secondHandle, const char* commandLine, int32_t showMode);

    // ==== Virtual operations, in table order ================================

    // ---- NCore's operations ------------------------------------------------
    ~NBaseGame() override;
    const char* GetConfigFolderName() const override;
    const char* GetLocalizationFolderName() const override;
    const char* GetContentDumpFolderName() const override;
    const char* GetLogsFolderName() const override;
    const char* GetModsFolderName() const override;
    const char* GetScreenshotFolderName() const override;
    const char* GetLocalAppDataPathName() const override;
    const char* GetPublisherName() const override;
    // GetAppDataBaseFolderName and SupportsRift keep NCore's answers.
    bool IsUTF8() const override;
    bool IsCommandLineTool() const override;
    void TouchLibs() override;
    void DebuggerHook() override;
    bool DoLogging() const override;
    void SetDoLogging(bool doLogging) override;
    bool PopulateUnhandledExceptionString(char* buffer, unsigned long bufferSize) override;
    void OnQuit() override;

    // ---- Frame and console -------------------------------------------------
    // False ends the run loop: once the quit flag is set, or on a window close.
    virtual bool PumpEvents();
    virtual bool WantsFrameUpdate();
    virtual void BeginFrame();
    virtual void FrameUpdate();
    virtual void FixedTick();
    // This frame's fixed ticks, each after the fixed clock moved on by the
    // step length (the count and length are read afresh, a tick may change
    // them).
    void RunFixedTicks();
    virtual void TickGameTimeGroup();
    virtual void PreRenderHook();
    virtual void PostRenderHook();
    virtual void Render();
    virtual void FlushTextInput();
    virtual void RegisterConsoleCommands();
    virtual void DispatchConsoleCommand(NUtilVector<char*>& words);
    virtual void RunCommandLineArguments(NUtilVector<char*>& words, bool secondPass);

    // ---- Life cycle --------------------------------------------------------
    virtual void preinit();
    virtual void init();
    virtual void postinit();
    virtual void addStreamSources();
    virtual void registerConfigVars();
    virtual void setupWindowClass();
    virtual void setupWindow();
    virtual void Shutdown();

    // ---- Render, sound and input set-up, called by init in this order ------
    virtual void SetPreHUDDefaultRenderTarget();
    virtual void CreateRenderPasses();
    virtual void SetFinalDefaultRenderTarget();
    virtual void CreateHUDRenderPasses();
    virtual void SetActualDefaultRenderTarget();
    virtual void CreateFinalRenderPass();
    virtual void CreateRenderGroups();
    virtual void AssignGroupsToPasses();
    virtual void CreateSoundGroups();
    virtual void CreateControls();
    virtual void LoadControlBindings();
    virtual void SetUpDefaultControlBindings();
    virtual void AddLocStringFiles();
    virtual void AddLocLanguages();
    // Holds the frame's engine step at 0 while start-up frames are unsteady.
    virtual void ThrottleStartup(float& engineStep);
    virtual void OnStartupThrottleReached();
    virtual void RegisterAchievements();

    // ---- Name getters ------------------------------------------------------
    virtual NHashedString GetPreHUDRTSetterName();
    virtual NHashedString GetDefaultPassName();
    virtual NHashedString GetFinalRTSetterName();
    virtual NHashedString GetPreHUDPassName();
    virtual NHashedString GetHUDPassName();
    virtual NHashedString GetMenuPassName();
    virtual NHashedString GetConsolePassName();
    virtual NHashedString GetActualRTSetterName();
    virtual NHashedString GetFinalPassName();
    virtual NHashedString GetDefaultGroupName();
    virtual NHashedString GetDefaultBackdropGroupName() override;
    virtual NHashedString GetDefaultAlphaGroupName();
    virtual NHashedString GetPreHUDGroupName();
    virtual NHashedString GetHUDGroupName();
    virtual NHashedString GetHUDGlyphGroupName();
    virtual NHashedString GetMenuGroupName();
    virtual NHashedString GetMenuGlyphGroupName();
    virtual NHashedString GetMenuBackdropGroupName() override;
    virtual NHashedString GetMenuUnderlayGroupName() override;
    virtual NHashedString GetConsoleBackdropGroupName();
    virtual NHashedString GetConsoleGroupName();
    virtual NHashedString GetConsoleGlyphGroupName();
    virtual NHashedString GetFinalGroupName();
    virtual NHashedString GetAudioGroupSFX();
    virtual NHashedString GetAudioGroupBGM();
    virtual const char* GetPreferencesFileName();
    virtual const char* GetConsoleMemoryFileName();
    virtual const char* GetControlBindingsFileName();
    virtual const char* GetSplashScreenFileName();
    virtual const char* GetSetupHeaderFileName();
    virtual const char* GetLanguageListFileName();
    virtual const char* GetVersionFileName();
    virtual const char* GetScreenshotPrefix();
    virtual const char* GetProjectName() override;
    virtual const char* GetProjectVersion();
    virtual const char* GetProjectSite();
    virtual const char* GetEngineName();
    // "1.08.NNNN" with the build number of "Version.ini"; a temporary string.
    virtual const char* GetEngineVersion();
    virtual const char* GetCopyright();
    virtual const char* GetAuthorName();
    virtual const char* GetAuthorSite() override;
    virtual const char* GetScriptHost();

    // ---- Window, pause and reset -------------------------------------------
    virtual void OnPreInitStart();
    virtual void ActivateWindow(bool active);
    virtual void ReleaseWindowGrab();
    virtual void WindowEventHook();
    // Adds (true) or withdraws (false) one pause request.
    virtual void SetPaused(bool paused) override;
    // Starts the end of the program: the loop ends at the next event pump.
    virtual void Exit() override;
    virtual void ResetToTitle(bool save) override;
    virtual void ResetGameState(bool save);
    virtual void ReloadWorld(bool save);
    virtual bool RevealWorld() override;
    virtual void ResetForNewGame() override;
    // A menu is open or queued, the console is open or edit mode is on; game
    // time stands still meanwhile.
    virtual bool IsPaused() override;
    // A press gameplay consumed this frame does not also open the pause menu.
    void IgnorePauseThisFrame() { suppressPause = true; }

    // ---- Camera, depth backdrop, screenshots and rings ---------------------
    virtual NCamera* GetCamera() override;
    virtual NCamera* GetDefaultCameraForComponents() override;
    virtual NCamera* GetCameraForPass(NHashedString passName) override;
    // Told when the first pause request arrives and the last is withdrawn.
    virtual void PauseChanged(bool paused);
    virtual bool GameWantsDepthBackdrop();
    // The three depth-backdrop getters hand the caller a new object it owns.
    virtual NEntity* GetNewDepthBackdropEntity();
    virtual NMaterial* GetNewDepthBackdropMaterial() override;
    virtual NRenderable* GetNewDepthBackdropRenderable() override;
    virtual void RequestScreenshot();
    virtual void ClearScreenshotRequest();
    virtual int GetNumFrameTimes();
    virtual int GetNumStepNums();

    // ---- Assets, fonts, edit mode and numeric defaults ---------------------
    virtual void PreLoadEngineAssets();
    virtual NFont* GetDefaultFont() override;
    virtual NFont* GetDefaultMenuFont() override;
    virtual NFont* GetDefaultConsoleFont();
    virtual NFont* GetDefaultInGameFont() override;
    virtual bool AllowEditMode();
    virtual void ToggleEditMode();
    virtual float GetDefaultCameraFOV();
    virtual float GetDefaultFixedAspectRatio();
    virtual float GetDefaultPixelRatio();
    virtual float GetDefaultFixedEngineFPS();
    virtual float GetDefaultFixedGameFPS();
    virtual float GetDefaultMinGameFPS();
    virtual void UpdateFinalPassViewport();
    virtual void OnSetScreenRes();
    virtual void OnFOVChanged();
    virtual void* GetAppIcon();
    bool IsEditMode() override;

    // ---- Default menus: each call hands the caller a new page it owns ------
    virtual NGameMenu* GetTitleScreenMenu(bool unused) override;
    virtual NGameMenu* GetPauseMenu();
    virtual NGameMenu* GetTopLevelControlsMenu() override;
    virtual NGameMenu* GetControlGroupsMenu();
    virtual NGameMenu* GetJoysticksMenu();
    virtual NGameMenu* GetMouseControlsMenu();
    virtual NGameMenu* GetOptionsMenu() override;
    virtual NGameMenu* GetAboutMenu() override;
    virtual NGameMenu* GetLanguageMenu() override;
    virtual NGameMenu* GetVideoMenu() override;
    virtual NGameMenu* GetBrightnessMenu() override;
    virtual NGameMenu* GetAudioMenu() override;
    virtual NGameMenu* GetGameOptionsMenu() override;
    virtual NGameMenu* GetConfirmationMenu(bool withCancel) override;
    virtual NGameMenu* GetControlBindingsMenu(NHashedString group, NHashedString control);
    virtual NGameMenu* GetTextEntryMenu(bool flag);
    virtual bool AllowConsoleInDemoMode();

    // ---- Materials and the splash: new objects owned by the caller ---------
    virtual NMaterial* GetNewPreHUDPassMaterial();
    virtual NMaterial* GetNewFinalPassMaterial();
    virtual NMaterial* GetMeshUnderlayMaterial() override;
    virtual NSubroutine* GetSplashCinematic();

    // ---- Entity clean-up and visibility ------------------------------------
    // deferred: marks the entities through their delete components (the next
    // fixed tick removes them); immediate: saves and deletes them now.
    virtual void DestroyListedEntities(bool deferred);
    virtual void DestroyListedEntitiesOfClasses(const NUtilVector<NHashedString>& classNames, bool deferred);
    virtual void DestroyListedEntitiesNotOfClasses(const NUtilVector<NHashedString>& classNames, bool deferred);
    virtual void SetListedEntitiesVisible(bool visible);
    virtual void DestroyMappedEntities(bool deferred);
    virtual void SetMappedEntitiesVisible(bool visible);

    // ---- Title screen and calibration defaults -----------------------------
    virtual bool DrawTextualTitle() override;
    virtual bool DrawTexturalTitle() override;
    virtual NHashedString GetDefaultTitleScreenGroupName() override;
    virtual const char* GetDefaultTitleScreenTextureFilename() override;
    virtual float GetDefaultTitleScreenScale() override;
    virtual float GetDefaultTitleScreenOffset() override;
    virtual const char* GetDefaultCalibrationTextureFilename() override;
    virtual float GetDefaultCalibrationScale() override;
    virtual float GetDefaultCalibrationOffset() override;

    // ---- Diagnostics, renderer hooks, sprites, dialogue and game hooks -----
    virtual NString GetLibConfig();
    virtual void OnPreResetRenderer();
    virtual void OnPostResetRenderer();
    virtual void OnLostDevice();
    virtual bool GameWantsDebugCameraMovement();
    virtual void UpdateDebugCamera();
    virtual bool GameWantsMenuUnderlays() override;
    virtual NMesh* GetSpriteRenderableTemplate() override;
    virtual NMaterial* GetSpriteRenderableMaterial() override;
    virtual NHashedString GetSpriteRenderableGroupName() override;
    virtual NHashedString GetDialogLocFilename() override;
    virtual void OnEntityRebuilt(NEntity* entity) override;
    virtual void OnCheckpointActivated(NHandle checkpoint, NHandle activator) override;
    virtual NHandle GetPlayerHandle() override;

    // ---- Reset data, audio defaults and hooks of the game modes ------------
    virtual NString GetAdditionalDataForReset();
    virtual void PlayDialogAudio(DialogAudioCue cue) override;
    virtual float GetDefaultMasterVolume();
    virtual float GetDefaultBGMVolume();
    virtual float GetDefaultSFXVolume();
    // The anaglyph values are shared statics: a write through one reference
    // is what the next caller reads.
    virtual float& HACK_GetAnaglyphDistance() override;
    virtual float& HACK_GetAnaglyphDistanceOffset() override;
    virtual NVec4& HACK_GetAnaglyphColor() override;
    virtual bool HACK_GetAnaglyphSilhFix();
    virtual float& HACK_GetAnaglyphDesat() override;
    virtual NVec4& HACK_GetAnaglyphGamma() override;
    virtual uint32_t HACK_GetSessionGUID();
    virtual bool HACK_AllowHalfDeadEntityCreation(const NDefFileNode& node) override;
    virtual bool HACK_IsSpeedrunBest() override;
    virtual bool HACK_IsRandomizerMode() override;

    // ==== Non-virtual operations ===========================================

    // ---- Text input --------------------------------------------------------
    // Pushes the receiver unless it is on the stack already.
    void AddTextInput(NQELTextInput* receiver);
    // Removes its first occurrence; nothing when absent.
    void RemoveTextInput(NQELTextInput* receiver);
    // Hand an event to the top receiver; nothing with an empty stack.
    void ForwardTextEditing(const SDL_TextEditingEvent& event);
    void ForwardTextInput(const SDL_TextInputEvent& event);
    const NUtilVector<NQELTextInput*>& GetTextInputStack() const { return textInputStack; }

    // ---- Frame timing ------------------------------------------------------
    // Null restores the global high-resolution timer. Not owned.
    void SetFrameClock(NFrameClock* clock);
    NFrameClock* GetFrameClock();
    // The three derived steps, recomputed from "FixedEngineFPS",
    // "FixedGameFPS" and "MinGameFPS" by their change callback. A "MinGameFPS"
    // above kMaxMinGameFPS counts as that: a smaller largest step would slow
    // game time on any display.
    static constexpr float kMaxMinGameFPS = 60.0f;
    // Fixed engine and game rates count as at most kMaxFixedFPS and at least
    // kMinFixedFPS: a step of a few nanoseconds stops the clock (or, for the
    // game step, never leaves the frame's step loop), and a step of hours
    // never comes.
    static constexpr float kMaxFixedFPS = 1000.0f;
    static constexpr float kMinFixedFPS = 1.0f;
    void UpdateFrameRateSteps();
    // The fixed game step, or 1/60 s while the input recorder records or plays.
    float GetFixedGameStep() const;
    float GetAverageFPS();
    float GetAverageStepNum();
    void UpdateFrameTimes();
    void UpdateStepNums();
    // Resets the device when the renderer asks for it.
    void ResetRendererIfNeeded();

    float GetTimerElapsed() const { return timerElapsed; }
    float GetMeasuredDelta() const { return measuredDelta; }
    float GetEngineClock() const override { return engineClock; }
    float GetEngineStep() const override { return engineStep; }
    float GetGameClock() const { return gameClock; }
    float GetGameStep() const { return gameStep; }
    float GetFixedClock() const override { return fixedClock; }
    float GetStepLength() const override { return stepLength; }
    int32_t GetStepCount() const { return stepCount; }
    float GetBlendFactor() const override { return blendFactor; }
    float GetAccumulator() const { return accumulator; }
    float GetClampedStep() const { return clampedStep; }
    float GetRenderTime() const override { return renderTime; }
    float GetFixedEngineStep() const { return fixedEngineStep; }
    float GetMaxGameStep() const { return maxGameStep; }
    // Scale 1 belongs to gameplay systems (the dialogue box), scale 2 to the
    // console's "slomo" (0 to 10).
    float GetTimeScale1() const { return timeScale1; }
    float GetTimeScale2() const { return timeScale2; }
    void SetTimeScale1(float scale) override { timeScale1 = scale; }
    void SetTimeScale2(float scale) { timeScale2 = scale; }

    // ---- Window and video (filled in with the window) ----------------------
    bool HasWindow() const { return window != nullptr; }
    SDL_Window* GetSDLWindow() const;
    void SetAllVideoOptions(int width, int height, bool vsync, bool fullscreen, bool fullscreenWindowed, bool stretch,
                            int fxaa, int tate) override;
    // The same with every other option as stored.
    void SetAllVideoOptions(int width, int height);
    // The stored size of the current mode and every stored option.
    void ReapplyVideoOptions();
    void ToggleFullscreen();
    void LeaveFullscreen();
    // Derives window size, back-buffer size, aspect and UI mapping from the
    // stored options (first limited by LimitVideoSizes), then tells the
    // resolution-sensitive objects.
    void SetCurrentScreenRes();
    // Lowers a stored size ("WidthWindowed" ... "HeightFullscreen") that is
    // larger than the desktop (windowed sizes) or than the renderer can draw
    // (every size, once it runs) to that limit, and raises one below one
    // room's size (kMinVideoWidth x kMinVideoHeight), with a log line.
    void LimitVideoSizes();
    // Puts the four stored sizes back to their registered defaults; whether
    // any changed.
    bool UseDefaultVideoSizes();
    // The SDL window at the stored options' size; null (logged, the reason
    // kept for the start-failure box) when SDL cannot make it.
    SDL_Window* CreateSDLWindow();
    void ResizeWindow();
    void CenterWindow();
    void ApplyWindowMode(bool preReset);
    // Full screen windowed, or windowed with the back buffer at the desktop size.
    bool IsDesktopSized() const;
    // In back-buffer pixels, or normalised (-1 to 1, y up).
    NVec2 GetMousePosition(bool normalised) override;
    // Captures the mouse when the cursor settings want it. The callers' flag
    // changes nothing: the settings alone decide.
    void ApplyInputGrab(bool unused);
    // Releases or captures the mouse as pause, edit mode and the input
    // category say; force applies it even when nothing changed.
    void UpdateCursorLock(bool force);
    // UpdateCursorLock without force; the control configuration calls it when
    // the active input category changes.
    void RefreshCursorLock() { UpdateCursorLock(false); }

    // ---- Engine assets (EnginePasses.cpp) ------------------------------------
    // Fonts, console backdrop, camera, targets and quads; binds the setter
    // passes; creates the depth backdrop. Called by init after PreLoadEngineAssets.
    void LoadEngineAssets();
    // Deletes what LoadEngineAssets and PreLoadEngineAssets made (Shutdown).
    void ReleaseEngineAssets();

    // ---- Start-up and shutdown (Startup.cpp, Shutdown.cpp) -----------------
    // Input, renderer and audio, with the warning boxes; called by init.
    // Audio is not started when the renderer could not start.
    void initSubSystems();
    // A problem found while the data sources are mounted, before "Config.ini"
    // decides whether logging is on: written to standard error at once and
    // to the log once the configuration is read.
    void ReportStartupProblem(const char* text);
    // True once init found that the window or the renderer cannot start (a
    // message box has said so): the run then ends without its frame loop and
    // without saving any of the user's files.
    bool StartFailed() const { return startFailed; }
    // What the program returns: 0, or 1 after a failed start.
    int GetExitStatus() const { return startFailed ? 1 : 0; }
    // Marks the start as failed and shows why in an error box (the log and
    // standard error when headless).
    void ReportStartFailure();
    // Start and stop the input back end (the controls menus restart input).
    void InitInput();
    void DeinitInput();
    // Splits the text into words and hands them to RunCommandLineArguments;
    // pass 0 runs in preinit, pass 1 at the end of postinit.
    void RunCommandLine(const char* commandLine, int pass);
    // "%s (%s) %s (%s)": project, its version, engine, its version.
    static constexpr size_t kVersionStringSize = 260;
    void BuildVersionString(char* buffer, size_t bufferSize);
    const NString& GetHostName() const { return hostName; }
    // Waits until only the main thread is left, showing the deadlock box once
    // after "DeadlockCheckTime" seconds (then shutdown goes on). Answers
    // whether the box was shown.
    bool WaitForWorkerThreads();

    // ---- Debug services (DebugServices.cpp) ---------------------------------
    // The final target, upright, into the next free "Screenshots/screen_NNNN.bmp".
    void TakeScreenshot();
    // The final target, upright, into a 24-bit BMP at path; false (logged)
    // without a final target, when the last frame was drawn straight into
    // the window (see WantFinalPicture) or when the file cannot be written.
    bool WriteFinalPicture(const char* path);
    // The string files of the table of contents into "Localization/English/".
    void DumpStringTables() override;
    // Every pack entry into "Content Dump/".
    void DumpContent();
    // Logs the request; nothing is opened on this platform, so no address
    // ever reaches a shell.
    void OpenURL(const NString& address) override;
    void PushCheckedStack(NHashedString name);
    void PopCheckedStack();
    const NUtilVector<NHashedString>& GetCheckedStack() const { return checkedStack; }
    // Writes the crash report, then ends the program abnormally.
    [[noreturn]] void DerefNullInt();
    // The PJW hash of the debug PC name (or the host name) as "0x%08x".
    NString GetDebugNameHash();
    // Once reached, ThrottleStartup leaves every frame's step alone. Tests
    // that drive frames by hand start past it.
    bool IsStartupThrottleReached() const { return startupThrottleReached; }
    void SetStartupThrottleReached(bool reached) { startupThrottleReached = reached; }
    bool IsScreenshotRequested() const { return screenshotRequested; }
    // Where the final picture is drawn this frame, and the final RT setter's
    // target: the window itself (null) where the final pass would only copy
    // the final target into it and nothing reads that target after the
    // frame; otherwise the final target (EnginePasses.cpp).
    NRenderTarget* RouteFinalPicture();
    // The final pass's step, before it would draw: the final target copied
    // into the window where a copy is all the pass would do, nothing where
    // the frame went straight into the window; the pass runs only otherwise.
    void FinishFinalPicture();
    // The next frame is drawn into the final target, for a reader of it
    // after that frame (a screenshot the caller writes itself).
    void WantFinalPicture() { finalPictureWanted = true; }
    // The last frame went straight into the window: the final target does
    // not hold it.
    bool IsFinalPictureInWindow() const { return finalPictureInWindow; }
    int32_t GetPauseCount() const { return pauseCount; }

    // ---- World entity lists ------------------------------------------------
    // Takes ownership of material: it becomes the depth backdrop's material
    // when there is a backdrop to take it, else it is deleted.
    void SetDepthBackdropMaterial(NMaterial* material);
    // The quad of the depth backdrop the engine's assets made, while that
    // entity lives; null without one.
    NRenderableInterface* GetDepthBackdropQuad() const;
    // The list owns its entities: whoever removes one deletes it.
    NUtilVector<NEntity*>& GetListedEntities() override { return listedEntities; }
    // The map owns its entities too.
    NUtilMap<NEntity*, NHashedString>& GetNamedEntities() override { return namedEntities; }

    // ---- Console commands (ConsoleCommands.cpp) -----------------------------
    // A word added again replaces the earlier entry.
    void AddConsoleCommand(NHashedString word, NConsoleCommandHandler handler, const NString& help, bool devOnly);
    // Echoes "> line" to the console and dispatches the line's first word.
    void ExecuteConsoleLine(const char* line);
    // The command words the line's first word completes: every word it
    // begins while it is still being typed, only the exact word once white
    // space follows it. Answers the first word's byte length.
    int FindCommandMatches(const char* line, NUtilVector<ConsoleCommandMatch>& outMatches);

    // ==== Configuration-bound settings ======================================
    // Members the configuration variables bind to; the code that uses one
    // reads it here directly.
    bool doLogging;            // "DoLogging"
    float fixedEngineFPS;      // "FixedEngineFPS"
    float fixedGameFPS;        // "FixedGameFPS"
    float minGameFPS;          // "MinGameFPS"
    NVideoFlags videoFlags;    // "VSync", "Fullscreen", "FullscreenWindowed", "FullscreenWindowedStretch", "FXAA"
    int32_t tate;              // "Tate": quarter turns of the picture
    bool delayPresentation;    // "DelayPresentation": present the previous frame before drawing
    int32_t widthWindowed;     // "WidthWindowed"
    int32_t heightWindowed;    // "HeightWindowed"
    int32_t widthFullscreen;   // "WidthFullscreen"
    int32_t heightFullscreen;  // "HeightFullscreen"
    // The rest of the engine's variables (EngineConfig.cpp registers them all).
    bool showInitialSetup = false;          // "ShowInitialSetup"
    NHashedString language;                 // "Language"
    bool quickStart = false;                // "QuickStart"
    // A quick start asked for by the game's command-line handling; the
    // splash treats it like "QuickStart".
    bool quickStartRequested = false;
    bool startInConsole = false;            // "StartInConsole"
    bool showInitWarnings = false;          // "ShowInitWarnings"
    float fov = 0.0f;                       // "FOV", degrees
    bool showFPS = false;                   // "ShowFPS"
    int32_t demoModeHLD = 0;                // "DemoModeHLD"
    int32_t screenshotNumber = 0;           // "ScreenshotNumber"
    NHashedString screenshotFormat;         // "ScreenshotFormat"
    float deadlockCheckTime = 0.0f;         // "DeadlockCheckTime", seconds
    bool devMode = false;                   // "DevMode"
    bool opaqueDialogBoxes = false;         // "OpaqueDialogBoxes"
    float brightness = 0.0f;                // "Brightness", -1 to 1
    float fixedAspectRatio = 0.0f;          // "FixedAspectRatio", 0: none
    float pixelSize = 1.0f;                 // "PixelSize", at least 1
    NVec4 backgroundColor;                  // "BackgroundColor"
    float masterVolume = 0.0f;              // "MasterVolume"
    float musicVolume = 0.0f;               // "MusicVolume"
    float soundVolume = 0.0f;               // "SoundVolume"
    float streamLength = 0.0f;              // "StreamLength", seconds
    float streamUpdatePercent = 0.0f;       // "StreamUpdatePercent"
    float streamWriteDelay = 0.0f;          // "StreamWriteDelay", seconds
    bool muteWhenUnfocused = false;         // "MuteWhenUnfocused"
    bool zuvuvEvedoExclusiveChannels = false;  // "ZuvuvEvedoExclusiveChannels"
    float mouseScalar = 0.0f;               // "MouseScalar", -5 to 5
    bool lockCursor = false;                // "LockCursor"
    NHashedString controller;               // "Controller": the joystick's name
    bool usePreferredController = false;    // "UsePreferredController"
    // 2 to the power of minus "Brightness"; the final pass reads it.
    float brightnessFactor = 1.0f;
    // Display 0's desktop mode, read at pre-initialisation; -1 before.
    int32_t desktopWidth = -1;
    int32_t desktopHeight = -1;

    // Derived window state: the size the window's drawable should have.
    int windowWidth;
    int windowHeight;
    bool maximised;
    bool grabAllowed;
    // The mouse cursor is released to the user (menus, console or edit mode
    // with keyboard-and-mouse input).
    bool cursorFree = false;
    // Set while the rebinding menu waits for an input: the console control
    // is ignored meanwhile.
    bool bindingCapture = false;
    // Every resolution-sensitive object, each once; not owned.
    NUtilVector<NResolutionSensitive*> resolutionSensitiveObjects;
    // Derived render resolution (VideoOptions.cpp), valid from init's first
    // SetCurrentScreenRes: the size the game renders at, its aspect and the
    // place of the 1024 x 768 UI space in it.
    // The width is kept private below; GetBackBufferWidth answers it.
    int32_t backBufferHeight = 0;
    float aspect = 0.0f;
    NUIMapping uiMapping;
    // The distinct screen resolutions, sorted; filled at pre-initialisation.
    NUtilVector<ScreenResolution> screenResolutions;

    // Engine assets, made by the render set-up; null until then.
    NCamera* mainCamera;
    NFont* hudFont;
    NFont* menuFont;
    NFont* consoleFont;
    // Back-buffer-sized targets and the full-screen quads that carry one into
    // the next (EnginePasses.cpp); each quad owns its current material.
    NResSensTarget* preHUDTarget = nullptr;
    NResSensQuad* preHUDQuad = nullptr;
    NResSensTarget* finalTarget = nullptr;
    NResSensQuad* finalQuad = nullptr;
    // The controller and UI glyph sets, in this order: HUD, menu and console
    // controller glyphs, HUD, menu and console generic-pad glyphs, menu UI
    // glyphs. Each owns its material.
    static constexpr int kEngineGlyphSetCount = 7;
    NGlyphSet* engineGlyphSets[kEngineGlyphSetCount] = {};
    // Behind the console; the console shows it while open.
    NConsoleBackdrop* consoleBackdrop = nullptr;

    // The developer console, embedded (Console.h).
    NGameConsole console;

    // ==== What the lower modules ask of the host (BaseGameHosts.cpp) ========
    int32_t GetBackBufferWidth() const override;
    int32_t GetBackBufferHeight() const override;
    float GetBackBufferAspect() const override;
    int GetWindowPixelWidth() const override;
    int GetWindowPixelHeight() const override;
    const NUIMapping& GetUIMapping() const override;
    int32_t GetTate() const override;
    float GetBrightnessFactor() const override;
    float GetTitleFade() const override;
    void AddResolutionSensitive(NResolutionSensitive* object) override;
    void RemoveResolutionSensitive(NResolutionSensitive* object) override;
    bool GetOpaqueDialogBoxes() const override;
    void SetTitleFade(float fade) override;
    bool IsDemoMode() const override;
    bool IsAltDown() const override;
    bool IsShiftDown() const override;
    bool IsKeyDown(int32_t scancode) const override;
    bool IsKeyPressed(int32_t scancode) const override;
    bool IsKeyRepeating(int32_t scancode) override;
    void SetTextInputReceiver(NQELTextInput* receiver, bool receiving) override;
    bool IsConsoleOpen() const override;
    void GetConfigRange(NHashedString section, NHashedString name, float& step, float& minimum, float& maximum,
                        float& defaultValue, float& current) override;
    bool SetConfigFromText(NHashedString section, NHashedString name, const char* text) override;
    void SetLanguage(NHashedString folder) override;
    const NVideoFlags& GetVideoFlags() const override;
    const NUtilVector<ScreenResolution>& GetScreenResolutions() const override;
    void GetStoredVideoSize(bool fullscreen, int32_t& width, int32_t& height) const override;

    // ==== What the controls pages change (BaseGameHosts.cpp) ================
    // "DevMode": every control group may be rebound.
    bool IsDevMode() const;
    // While set, the run loop leaves the keys to the binding page.
    void SetBindingCapture(bool capturing);
    // The joystick picked on the joysticks page ("Controller"); picking none
    // also stops preferring the configured one.
    void ChooseController(NHashedString joystickName, bool pickedNone);

protected:
    // A game class passes the slot hook that calls its own InstallHosts and
    // WithdrawHosts.
    explicit NBaseGame(SlotHook hook);
    // Hands this object in as the engine modules' hosts; puts each default
    // back where this object is the one handed in.
    void InstallHosts();
    void WithdrawHosts();

    // The engine's command words reach the debug members they change.
    friend class NEngineConsoleCommands;

    // Command words to handlers, by case-insensitive hashed name.
    NUtilMap<ConsoleCommandData, NHashedString> consoleCommands;

    // ---- Entry values ------------------------------------------------------
    void* entryInstanceHandle;
    uint64_t entrySecondHandle;
    const char* entryCommandLine;
    int32_t entryShowMode;

    // ---- Frame timing (seconds) --------------------------------------------
    float* frameTimes;       // instantaneous frame rates, GetNumFrameTimes() entries
    int32_t frameTimeIndex;
    float frameTimeSum;
    float* stepNums;         // fixed-step counts, GetNumStepNums() entries
    int32_t stepNumIndex;
    float stepNumSum;
    bool editMode;
    float timerElapsed;
    float measuredDelta;
    float engineClock;
    float engineStep;
    float gameClock;
    float gameStep;          // 0 while paused
    float fixedClock;        // sum of the lengths of the fixed ticks run so far
    float stepLength;        // length of each fixed tick this frame
    float accumulator;       // game time not yet consumed by fixed ticks
    float blendFactor;       // accumulator / fixed game step
    int32_t stepCount;       // fixed ticks to run this frame
    float clampedStep;
    float renderTime;        // game time at which the frame is drawn
    float fixedEngineStep;   // 1 / "FixedEngineFPS", or 0: measured
    float fixedGameStep;     // 1 / "FixedGameFPS", or 0: one tick of the whole step
    float maxGameStep;       // 1 / "MinGameFPS", or 0: no clamp
    float timeScale1;
    float timeScale2;
    NFrameClock* frameClock;  // null: the global timer

    // ---- Pause, screenshots and debug services -----------------------------
    int32_t pauseCount;
    bool screenshotRequested;
    bool finalPictureWanted = false;
    bool finalPictureInWindow = false;
    // The final RT setter and the final pass, kept where the graph is made so
    // that a frame's final-picture steps search no list; the renderer owns
    // them, and the shutdown lets go of them before the renderer goes.
    NRenderPass* finalSetterPass = nullptr;
    NRenderPass* finalPass = nullptr;
    bool startupThrottleReached;
    NUtilVector<NHashedString> checkedStack;
    NString hostName;
    NString debugPCName;

    // ---- Window -------------------------------------------------------------
    NWindowSub* window;
    // Why SDL made no window, and the renderer's start-up problems, for the
    // start-failure box.
    NString windowError;
    NUtilVector<NHashedString> rendererWarnings;
    bool startFailed = false;
    // ReportStartupProblem's lines, until logging is decided.
    NUtilVector<NString> pendingStartupProblems;

    // ---- Text input ---------------------------------------------------------
    NUtilVector<SDLTextInputMirror> textInputMirror;
    NUtilVector<NQELTextInput*> textInputStack;

    // ---- World -------------------------------------------------------------
    NUtilVector<NEntity*> listedEntities;
    NUtilMap<NEntity*, NHashedString> namedEntities;
    // The depth backdrop filed in namedEntities by LoadEngineAssets.
    NHandle depthBackdrop;

    // ---- "Version.ini" -----------------------------------------------------
    NINIFile versionInfo;

private:
    // Tests set and read these directly (engine/shell/tests/BaseGameTestAccess.h);
    // everything else goes through IsDemoMode, Get/SetTitleFade,
    // IgnorePauseThisFrame and GetBackBufferWidth.
    friend struct NBaseGameTestAccess;

    bool demoMode = false;  // "DemoMode"
    // The fade of the game's picture, 0 black to 1 whole; the title page
    // drives it and the pre-HUD pass hands it to its effect ("FadeOut").
    float titleFade = 1.0f;
    // Set by gameplay when a press it consumed must not open the pause menu;
    // cleared by every frame update.
    bool suppressPause = false;
    // The derived render width, beside backBufferHeight.
    int32_t backBufferWidth = 0;

    NBaseGame(const NBaseGame&) = delete;
    NBaseGame& operator=(const NBaseGame&) = delete;

    // The slot hook: InstallHosts as it takes the slot, WithdrawHosts as it
    // leaves.
    static void HandInHosts(NCore* core, bool entering);

    // Re-reads the window's size (once shown, and after a resize, maximise or
    // restore), then resets the renderer when that is needed.
    void HandleWindowResize();
    // The fixed tick's removal of listed entities whose deletion is pending.
    void DestroyMarkedListedEntities();
    void DestroyListedEntitiesMatching(const NUtilVector<NHashedString>& classNames, bool wantMatch, bool deferred);
};
