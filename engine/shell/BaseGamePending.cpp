// Game-object operations whose substance belongs to services that are not in
// the engine yet: the start-up and shutdown sequences, the window and video
// options, the engine's render passes and assets, the controls, the frame
// update with its hot keys, and the debug services. Each body here does only what the game
// object itself owns (its clocks, rings and entity lists); each moves out to
// its service's source file as that service is written, and this file
// shrinks away.

#include <SDL_video.h>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/menus/MenuMgr.h"
#include "engine/shell/BaseGame.h"

// ---- Frame update and console ---------------------------------------------

void NBaseGame::FrameUpdate()
{
    UpdateFrameTimes();
    UpdateStepNums();
}

// ---- Start-up --------------------------------------------------------------

void NBaseGame::preinit()
{
    NLogger::Log("preinit");
    OnPreInitStart();
    addStreamSources();
    registerConfigVars();
}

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
}

void NBaseGame::postinit()
{
    NLogger::Log("postinit");
    grabAllowed = true;
    ResetGameState(false);
    // The first frame's delta counts from the end of start-up.
    GetFrameClock()->Restart();
}

void NBaseGame::addStreamSources()
{
    NLogger::Log("addStreamSources");
}

void NBaseGame::AddLocStringFiles() {}
void NBaseGame::AddLocLanguages() {}

// ---- Shutdown --------------------------------------------------------------

void NBaseGame::Shutdown()
{
    NSteamworks::GetInstance()->Shutdown();
    DestroyListedEntities(false);
    DestroyMappedEntities(false);
    delete[] frameTimes;
    frameTimes = nullptr;
    delete[] stepNums;
    stepNums = nullptr;
    NAudioMgr::GetInstance()->Shutdown();
    NLogger::GetInstance()->Close();
}

// ---- Cursor lock -------------------------------------------------------------

void NBaseGame::UpdateCursorLock(bool force) {}
void NBaseGame::ApplyInputGrab(bool unused) {}

// ---- Assets and materials: nothing to hand out yet ----------------------------

NEntity* NBaseGame::GetNewDepthBackdropEntity() { return nullptr; }
NMaterial* NBaseGame::GetNewDepthBackdropMaterial() { return nullptr; }
NRenderable* NBaseGame::GetNewDepthBackdropRenderable() { return nullptr; }
NMaterial* NBaseGame::GetNewPreHUDPassMaterial() { return nullptr; }
NMaterial* NBaseGame::GetNewFinalPassMaterial() { return nullptr; }
NMaterial* NBaseGame::GetMeshUnderlayMaterial() { return nullptr; }

// ---- Debug services ----------------------------------------------------------

void NBaseGame::ThrottleStartup(float& engineStepToThrottle) {}

void NBaseGame::ToggleEditMode()
{
    if (!AllowEditMode())
        return;
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Forward);
    editMode = !editMode;
    SetPaused(editMode);
}

void NBaseGame::UpdateDebugCamera() {}
void NBaseGame::TakeScreenshot() {}
NString NBaseGame::GetLibConfig() { return NString(); }
