// The start-up sequence: from an empty process to the first frame. The run
// loop calls the three stages in order; each step may use what the steps
// before it set up, so the order below is the contract:
//   preinit   data sources, configuration, "Version.ini", the critical
//             strings, console commands, screen modes, the other strings,
//             then the engine's component creator and action handler
//   init      window, input, renderer, audio, console, render set-up,
//             controls and bindings, engine assets
//   postinit  video options, cursor, world reset, timer restart, the splash
// Every stage logs its steps by name before it acts (only while logging is on).

#include "engine/shell/Startup.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/foundation/DisplayModes.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Timer.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/ConsoleCommands.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/Window.h"

namespace {

// SDL's sub-systems in the order they start. Events come with video and
// joysticks anyway; listing them keeps event-only machines working.
struct SDLSubsystem {
    uint32_t flag;
    const char* name;
};

const SDLSubsystem kSDLSubsystems[] = {
    {SDL_INIT_TIMER, "timer"},
    {SDL_INIT_AUDIO, "audio"},
    {SDL_INIT_VIDEO, "video"},
    {SDL_INIT_JOYSTICK, "joystick"},
    {SDL_INIT_HAPTIC, "haptic"},
    {SDL_INIT_GAMECONTROLLER, "game controller"},
    {SDL_INIT_EVENTS, "events"},
};

// The audio manager reports a device it cannot open as one id of this
// section; the renderer names its own ids.
const char* const kAudioDeviceFailed = "AudioDeviceFailed";

bool IsEmptyName(NHashedString name)
{
    return name == NHashedString() || NameText(name)[0] == '\0';
}

// "Config/" in the per-user folder, created when missing, then fileName.
NString UserConfigPath(NBaseGame& game, const char* fileName)
{
    char folder[kMaxPathBufferSize];
    GetUserFolderPath(folder, sizeof(folder), game.GetLocalAppDataPathName(), game.GetConfigFolderName(), true);
    return NString(folder) + fileName;
}

// The configured language with the startup flag: "xxx" only switches the
// test mode on, any other non-empty name loads that language.
void ApplyConfiguredLanguage(NHashedString language, bool startup)
{
    if (IsEmptyName(language))
        return;
    NLocMgr* loc = NLocMgr::GetInstance();
    if (strcasecmp(NameText(language), NLocMgr::kTestLanguageName) == 0)
        loc->testMode = true;
    else
        loc->SetLocalizedPath(NameText(language), startup);
}

void ShowInitWarnings(NHashedString section, const NUtilVector<NHashedString>& warningIds)
{
    const NString text = BuildInitWarningText(section, warningIds);
    ShowMessageBox(text.c_str(), "Warning", MESSAGEBOX_WARNING);
}

}  // namespace

// ============================================================================
// Process preparation
// ============================================================================

uint32_t InitSDLSubsystems()
{
    uint32_t started = 0;
    for (const SDLSubsystem& subsystem : kSDLSubsystems) {
        if (SDL_InitSubSystem(subsystem.flag) == 0) {
            started |= subsystem.flag;
            continue;
        }
        const char* line = FormatTempString("SDL %s start-up failed: %s", subsystem.name, SDL_GetError());
        fprintf(stderr, "%s\n", line);
        NLogger::Log(line);
    }
    return started;
}

NStartup::NStartup()
{
    char resources[kMaxPathBufferSize];
    if (GetBundleResourcesPath(resources, sizeof(resources))) {
        if (chdir(resources) != 0)
            fprintf(stderr, "Cannot enter the resources folder %s\n", resources);
    }
    // Loose files beside the program come before everything mounted later.
    NStreamMgr::GetInstance()->AddFolder("");
    InitSDLSubsystems();
    SDL_DisableScreenSaver();
    gTimer.Start();
}

// ============================================================================
// Pre-initialisation
// ============================================================================

void NBaseGame::preinit()
{
    // Created and deleted at once: it only prepares the process.
    NStartup* startup = new NStartup();
    delete startup;

    NLogger::Log("preinit");
    OnPreInitStart();

    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        desktopWidth = desktop.w;
        desktopHeight = desktop.h;
    }

    addStreamSources();
    registerConfigVars();

    NLogger::Log("#### Load version info.");
    LoadINIFile(versionInfo, GetVersionFileName(), false, false, false);
    char version[kVersionStringSize];
    BuildVersionString(version, sizeof(version));
    NLogger::Log(version);

    NLogger::Log("Loading config vars from file...");
    // "DoLogging" keeps its registered default (on) unless "Config.ini" says
    // otherwise: a first run logs, and writes that default out.
    NConfigFile::Load(UserConfigPath(*this, GetPreferencesFileName()).c_str());
    for (uint32_t i = 0; i < pendingStartupProblems.count; ++i)
        NLogger::Log(pendingStartupProblems[i].c_str());
    pendingStartupProblems.setSize(0);

    NLogger::Log("Initializing localization... (CRITICAL)");
    NLogger::Log("Load table of contents...");
    AddLocLanguages();
    AddLocStringFiles();
    NLogger::Log("Set default path...");
    NLocMgr::GetInstance()->SetDefaultPath("", true);
    ApplyConfiguredLanguage(language, true);

    NLogger::Log("Registering console command callbacks...");
    RegisterConsoleCommands();

    NLogger::Log("Running command line arguments (first pass)...");
    RunCommandLine(entryCommandLine, 0);

    NLogger::Log("Get and parse screen modes...");
    EnumerateScreenResolutions(screenResolutions);
    BuildOperatorTable();

    NLogger::Log("Initializing localization... (NON-CRITICAL)");
    NLogger::Log("Set default path...");
    NLocMgr::GetInstance()->SetDefaultPath("", false);
    ApplyConfiguredLanguage(language, false);

    // The engine's resolvers first: a game's pre-init runs this one and then
    // adds its own, so the engine's component and command words win.
    NLogger::Log("Registering component creators and script commands...");
    RegisterComponentCreator(CreateEngineComponentByName);
    RegisterLogicActionHandler(RunEngineScriptCommand);
}

void NBaseGame::addStreamSources()
{
    NLogger::Log("addStreamSources");
    char mods[kMaxPathBufferSize];
    NStreamMgr* streams = NStreamMgr::GetInstance();
    if (GetUserFolderPath(mods, sizeof(mods), GetLocalAppDataPathName(), GetModsFolderName(), true))
        streams->AddFolder(mods);
    // Relative to the working folder, the resources folder. Without it there
    // is no splash, no font and no console: a missing or damaged pack is
    // said, though the program runs on.
    static const char* const EnginePack = "Engine.ypk";
    NString problem;
    const bool mounted = streams->AddPackFile(EnginePack, &problem);
    if (!mounted || !problem.IsEmpty()) {
        char folder[kMaxPathBufferSize];
        if (getcwd(folder, sizeof(folder)) == nullptr)
            folder[0] = '\0';
        ReportStartupProblem(FormatTempString(mounted ? "The engine pack \"%s\" in \"%s\" is damaged: %s."
                                                      : "The engine pack \"%s\" in \"%s\" cannot be used: %s. "
                                                        "The splash and the console need it.",
                                              EnginePack, folder, problem.c_str()));
    }
}

void NBaseGame::ReportStartupProblem(const char* text)
{
    if (text == nullptr)
        return;
    fprintf(stderr, "%s\n", text);
    pendingStartupProblems.push(NString(text));
}

void NBaseGame::AddLocStringFiles()
{
    NLogger::Log("AddLocStringFiles");
    NLocMgr* loc = NLocMgr::GetInstance();
    loc->AddStringFile("Startup.txt");
    loc->AddStringFile("General.txt");
    loc->AddStringFile("Input.txt");
    loc->AddStringFile("EngineControls.txt");
    loc->AddStringFile("Menus.txt");
}

void NBaseGame::AddLocLanguages()
{
    NLogger::Log("AddLocLanguages");
    static const NHashedString PrefixesSection("Prefixes");
    NINIFile list;
    LoadINIFile(list, GetLanguageListFileName(), false, false, false);
    if (!list.base.exists(PrefixesSection))
        return;
    NLocMgr* loc = NLocMgr::GetInstance();
    const NINIKeyMap& prefixes = list.base[PrefixesSection];
    for (NUtilMapIter<NString, NHashedString> entry(prefixes); entry.isValid(); entry.next())
        loc->AddKnownLanguage(NameText(entry.current->key), entry.current->value.c_str());
}

void NBaseGame::RunCommandLine(const char* commandLine, int pass)
{
    if (commandLine == nullptr || commandLine[0] == '\0')
        return;
    NUtilVector<char*> words;
    TokenizeCommandLine(commandLine, words);
    RunCommandLineArguments(words, pass != 0);
    // Releases the tokenizer's line.
    TokenizeCommandLine("", words);
    words.free();
}

void NBaseGame::BuildVersionString(char* buffer, size_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return;
    snprintf(buffer, bufferSize, "%s (%s) %s (%s)", GetProjectName(), GetProjectVersion(), GetEngineName(),
             GetEngineVersion());
}

// ============================================================================
// Initialisation
// ============================================================================

void NBaseGame::init()
{
    NLogger::Log("init");
    engineClock = 0.0f;
    engineStep = 0.0f;
    gameClock = 0.0f;
    gameStep = 0.0f;
    fixedClock = 0.0f;
    stepLength = 0.0f;
    accumulator = 0.0f;
    blendFactor = 0.0f;
    stepCount = 0;
    clampedStep = 0.0f;
    renderTime = 0.0f;
    timeScale1 = 1.0f;
    timeScale2 = 1.0f;
    screenshotRequested = false;

    NLogger::Log("Set current screen res...");
    SetCurrentScreenRes();

    NLogger::Log("Date and time logging...");
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        host[0] = '\0';
    hostName = NString(host);

    NLogger::Log("Setting up windows...");
    if (DoLogging())
        NLogger::GetInstance()->LogToFile("Window class registering");
    setupWindowClass();
    setupWindow();

    NLogger::Log("RNG seeding");
    srand(unsigned(time(nullptr)));

    NLogger::Log("Initializing frame time array");
    delete[] frameTimes;
    frameTimes = new float[GetNumFrameTimes()]();
    frameTimeIndex = 0;
    frameTimeSum = 0.0f;
    NLogger::Log("Initializing step num array");
    delete[] stepNums;
    stepNums = new float[GetNumStepNums()]();
    editMode = false;
    stepNumIndex = 0;
    stepNumSum = 0.0f;

    initSubSystems();
    // Nothing can be drawn: the program ends before anything would touch
    // the missing context or the user's files.
    if (!NRenderer::GetInstance()->IsInitialised()) {
        ReportStartFailure();
        return;
    }

    NLogger::Log("Initialize console...");
    console.PrintVersionLines();
    NLogger::Log("Load console memory...");
    console.LoadHistory(UserConfigPath(*this, GetConsoleMemoryFileName()).c_str());

    SetPreHUDDefaultRenderTarget();
    CreateRenderPasses();
    SetFinalDefaultRenderTarget();
    CreateHUDRenderPasses();
    SetActualDefaultRenderTarget();
    CreateFinalRenderPass();
    CreateRenderGroups();
    AssignGroupsToPasses();
    CreateSoundGroups();
    CreateControls();
    LoadControlBindings();
    PreLoadEngineAssets();
    LoadEngineAssets();
}

void NBaseGame::initSubSystems()
{
    NLogger::Log("initSubSystems");
    InitInput();

    NLogger::Log(" -- Init renderer");
    RegisterAchievements();
    NSteamworks::GetInstance()->Init();
    NRenderer* renderer = NRenderer::GetInstance();
    rendererWarnings.setSize(0);
    renderer->Init(GetSDLWindow(), &windowWidth, &windowHeight, &videoFlags, false, rendererWarnings);
    renderer->preResetCallbacks.pushUniqueElement(PreResetRendererCallback);
    renderer->postResetCallbacks.pushUniqueElement(PostResetRendererCallback);
    renderer->deviceLostCallbacks.pushUniqueElement(LostDeviceCallback);
    static const NHashedString D3DSection("D3DInitWarnings");
    if (rendererWarnings.count > 0 && showInitWarnings)
        ShowInitWarnings(D3DSection, rendererWarnings);

    // Without a device there is nothing to present with.
    if (renderer->IsInitialised()) {
        NLogger::Log("Presenting a blank scene");
        renderer->BeginScene();
        renderer->ClearColor(NColor32(0, 0, 0, 255));
        renderer->EndScene();
        renderer->Present();
    }

    NLogger::Log(" -- Init audio");
    NAudioMgr* audio = NAudioMgr::GetInstance();
    NUtilVector<NHashedString> audioWarnings;
    if (!audio->Init())
        audioWarnings.push(NHashedString(kAudioDeviceFailed));
    audio->SetMasterVolume(masterVolume);
    audio->SetStreamLength(streamLength);
    audio->SetStreamUpdatePercent(streamUpdatePercent);
    audio->SetStreamWriteDelay(streamWriteDelay);
    audio->SetMuteWhenUnfocused(muteWhenUnfocused);
    audio->SetZuvuvEvedoExclusiveChannels(zuvuvEvedoExclusiveChannels);
    audio->SetMusicVolume(musicVolume);
    audio->SetSoundVolume(soundVolume);
    audio->Start();
    static const NHashedString DSoundSection("DSoundInitWarnings");
    if (audioWarnings.count > 0 && showInitWarnings)
        ShowInitWarnings(DSoundSection, audioWarnings);
}

void NBaseGame::ReportStartFailure()
{
    startFailed = true;
    static const NHashedString GeneralFile("General");
    static const NHashedString D3DSection("D3DInitWarnings");
    NString text("The game cannot start: its graphics did not start.\n\n");
    if (!windowError.IsEmpty())
        text += FormatTempString("No window could be made: %s.\n", windowError.c_str());
    for (uint32_t i = 0; i < rendererWarnings.count; ++i) {
        text += NLocMgr::GetInstance()->GetString(GeneralFile, D3DSection, rendererWarnings[i]);
        text += "\n";
    }
    text += "\nThe game needs OpenGL 2.1 with framebuffer objects and GLSL shaders. Updating the graphics "
            "driver may help.";
    ShowMessageBox(text.c_str(), "Error", MESSAGEBOX_ERROR);
}

void NBaseGame::InitInput()
{
    NLogger::Log(" -- Init input");
    // The device read until now (the controls pages start input again),
    // before the enumeration opens the first one.
    const int32_t readBefore = GetOpenDeviceInstanceId();
    NInputHandler* input = NInputHandler::GetInstance();
    input->InitInputDevices(false, usePreferredController);
    NLogger::Log(" -- Update controller state");
    input->UpdateControllerState();
    NLogger::Log(" -- Toggle XInput");
    input->ToggleXInput(true);
    NLogger::Log(" -- Select joystick");
    input->SelectJoystickByName(NameText(controller), readBefore);
    // Both snapshots hold the devices as they are now: a key held while the
    // back end restarts (the Enter that opened a controls page) is no press
    // in the next frame.
    input->Update(0, 0.0f);
    input->Update(0, 0.0f);
}

void NBaseGame::DeinitInput()
{
    NLogger::Log(" -- Init deinit");
    NInputHandler::DestroyInstance();
}

NString BuildInitWarningText(NHashedString section, const NUtilVector<NHashedString>& warningIds)
{
    static const NHashedString GeneralFile("General");
    static const NHashedString HeaderKey("Header");
    static const NHashedString FooterKey("Footer");
    NLocMgr* loc = NLocMgr::GetInstance();
    NString text = loc->GetString(GeneralFile, section, HeaderKey);
    text += "\n\n";
    for (uint32_t i = 0; i < warningIds.count; ++i) {
        text += loc->GetString(GeneralFile, section, warningIds[i]);
        text += "\n";
    }
    text += "\n";
    text += loc->GetString(GeneralFile, section, FooterKey);
    return text;
}

void PreResetRendererCallback()
{
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->OnPreResetRenderer();
}

void PostResetRendererCallback()
{
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->OnPostResetRenderer();
}

void LostDeviceCallback()
{
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->OnLostDevice();
}

// ============================================================================
// Post-initialisation
// ============================================================================

void NBaseGame::postinit()
{
    NLogger::Log("postinit");
    if (videoFlags.fullscreen && !videoFlags.fullscreenWindowed)
        ResetRendererIfNeeded();
    grabAllowed = true;

    if (SDL_Window* sdlWindow = GetSDLWindow()) {
        SDL_ShowWindow(sdlWindow);
        // The shown window's size is taken as after a resize.
        HandleWindowResize();
    } else {
        ResetRendererIfNeeded();
    }
    UpdateCursorLock(true);
    ApplyInputGrab(false);

    ResetGameState(false);

    // Both snapshots now hold the keys as they are at the end of loading: a
    // key held through the start-up is no press in the first frame.
    NInputHandler* input = NInputHandler::GetInstance();
    input->Update(0, 0.0f);
    input->Update(0, 0.0f);
    // Named controls tell a press by their value before the last evaluation:
    // evaluate both passes once now, so that a control held through the
    // loading is held, not pressed, in the first frame as well.
    NControlConfig* controls = NControlConfig::GetInstance();
    controls->Update(NControlConfig::kEnginePass, 0.0f, engineClock);
    controls->Update(NControlConfig::kFixedPass, 0.0f, fixedClock);
    controls->ResetActiveInputCategory();

    NLogger::Log("####");
    gTimer.Update();
    NLogger::Log(FormatTempString("#### Initialization took %f seconds. Resetting gTimer.",
                                  double(gTimer.GetElapsedSeconds())));
    NLogger::Log("####");
    // The first frame's delta counts from here.
    gTimer.Start();
    if (frameClock != nullptr)
        frameClock->Restart();

    // The splash's own channel and priority apply.
    NSubroutineMgr::GetInstance()->Start(GetSplashCinematic(), NHashedString(), -1);

    if (startInConsole && (!demoMode || AllowConsoleInDemoMode()))
        console.Toggle();

    NLogger::Log("Running command line arguments (second pass)...");
    RunCommandLine(entryCommandLine, 1);
}
