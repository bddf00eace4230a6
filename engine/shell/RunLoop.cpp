// The run loop: start-up, one iteration per frame, shutdown. Per frame: the
// event pump, the frame's time steps, the fixed ticks, the per-frame update,
// the game-time tick group, drawing and the delivery of typed text.
//
// Time steps (seconds). The engine step is the measured frame time, or a fixed
// one. The game step is the engine step clamped by the minimum game frame rate
// and multiplied by both time scales; it is 0 while the game is paused. With a
// fixed game step the game step feeds an accumulator that yields the frame's
// number of fixed ticks and the blend factor between the last tick and the
// next; without one, one tick of the whole game step runs. While paused
// exactly one fixed tick of length 0 runs, so fixed-step code still sees
// every frame.

#include <cmath>
#include <cstring>

#include <SDL_events.h>
#include <SDL_timer.h>
#include <SDL_video.h>

#include "engine/audio/AudioMgr.h"
#include "engine/collision/BasingComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/EntityFactory.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Timer.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/QELTextInput.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/InputRecorder.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/TestReport.h"

namespace {

// The input recorder's fixed step: recordings replay tick for tick.
constexpr float kRecorderFixedStep = 1.0f / 60.0f;

// SDL timestamp of the last text-input event taken into the mirror. Some
// platforms deliver the same text event twice; the copy has the same stamp.
uint32_t gLastTextInputTimestamp = 0;
// A copy also has the same text and no key press before it. Stamps are whole
// milliseconds of the pump that queued the event, so keys typed during a slow
// frame share one stamp: the stamp alone would drop real keystrokes.
char gLastTextInputText[sizeof(SDL_TextInputEvent::text)] = {};
bool gKeyPressedSinceTextInput = false;

// Set while the last key pressed is one bound to the console: the text it
// makes ("`", "~" with Shift, and its repeats) is never typed, so the key
// that opens or closes the console leaves no character in the console's line
// or in a text entry under it.
bool gConsoleKeyDown = false;

bool IsRepeatedTextInput(const SDL_TextInputEvent& text)
{
    return text.timestamp == gLastTextInputTimestamp && !gKeyPressedSinceTextInput &&
           memcmp(text.text, gLastTextInputText, sizeof(gLastTextInputText)) == 0;
}

bool IsConsoleKey(SDL_Scancode scancode)
{
    static const NHashedString UtilityName("Utility");
    static const NHashedString OpenConsoleName("OpenConsole");
    const NControlConfig* config = NControlConfig::PeekInstance();
    const NUtilVector<NDefinedInput>* inputs =
        config != nullptr ? config->GetControlInputs(UtilityName, OpenConsoleName) : nullptr;
    if (inputs == nullptr)
        return false;
    for (uint32_t i = 0; i < inputs->count; ++i) {
        const NDefinedInput& input = (*inputs)[i];
        if (input.kind == DefinedInput_Button && input.deviceOrAxis == InputDevice_Keyboard &&
            input.code == int32_t(scancode))
            return true;
    }
    return false;
}

class NGlobalTimerClock : public NFrameClock {
public:
    void Restart() override { gTimer.Start(); }
    void Update() override { gTimer.Update(); }
    float GetElapsedSeconds() const override { return gTimer.GetElapsedSeconds(); }
    float GetDeltaSeconds() const override { return static_cast<float>(gTimer.GetDeltaSeconds()); }
};

NGlobalTimerClock gGlobalTimerClock;

void RunTickGroup(uint8_t group, float timeStep)
{
    NTickableManager* ticks = NTickableManager::GetInstance();
    ticks->Sort(group);
    ticks->PreTick(group, timeStep);
    ticks->Tick(group, timeStep);
}

// Keys, buttons and hats are polled; their press events only let the input
// back end see a tap that is over before its next update, a device attached
// lets it take back a pad that was pulled out, and one removed lets it close
// the pad in use.
void TakeInputEvent(const SDL_Event& event)
{
    if (NInputHandler* input = NInputHandler::PeekInstance())
        input->TakeEvent(event);
}

bool RecorderActive()
{
    // No recorder yet: nothing records or plays.
    const NInputRecorder* recorder = NInputRecorder::PeekInstance();
    return recorder != nullptr && recorder->IsActive();
}

}  // namespace

// ============================================================================
// Run
// ============================================================================

void NBaseGame::Run(void* instanceHandle, uint64_t secondHandle, const char* commandLine, int32_t showMode)
{
    entryInstanceHandle = instanceHandle;
    entrySecondHandle = secondHandle;
    entryCommandLine = commandLine;
    entryShowMode = showMode;

    preinit();
    init();
    if (startFailed) {
        Shutdown();
        return;
    }
    postinit();

    for (;;) {
        if (!PumpEvents())
            break;
        BeginFrame();
        if (WantsFrameUpdate()) {
            RunFixedTicks();
            const float fixedStep = GetFixedGameStep();
            renderTime = fixedClock;
            if (fixedStep > 0.0f)
                renderTime += fixedStep * blendFactor;
            FrameUpdate();
            TickGameTimeGroup();
            PreRenderHook();
            Render();
            PostRenderHook();
            if (NTestReport::IsEnabled())
                NTestReport::EndFrame({stepCount, engineClock, IsPaused(), console.IsOpen()});
        }
        FlushTextInput();
        // Give up the rest of the time slice; the loop has no frame cap.
        SDL_Delay(0);
    }

    Shutdown();
}

// ============================================================================
// Event pump
// ============================================================================

bool NBaseGame::PumpEvents()
{
    // Sampled first: the events of the pump that ends the loop are still read.
    bool keepRunning = !NCore::IsQuitting();

    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_KEYDOWN:
            gKeyPressedSinceTextInput = true;
            gConsoleKeyDown = IsConsoleKey(event.key.keysym.scancode);
            TakeInputEvent(event);
            break;
        case SDL_KEYUP:
            // Only the press itself is taken; the keys are polled.
            if (IsConsoleKey(event.key.keysym.scancode))
                gConsoleKeyDown = false;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYHATMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_JOYDEVICEADDED:
            TakeInputEvent(event);
            break;
        case SDL_JOYDEVICEREMOVED:
            TakeInputEvent(event);
            if (NControlConfig* controls = NControlConfig::PeekInstance())
                controls->ForgetClosedPad();
            break;
        case SDL_TEXTINPUT:
            if (gConsoleKeyDown || IsRepeatedTextInput(event.text))
                break;
            gLastTextInputTimestamp = event.text.timestamp;
            memcpy(gLastTextInputText, event.text.text, sizeof(gLastTextInputText));
            gKeyPressedSinceTextInput = false;
            {
                SDLTextInputMirror mirrored;
                mirrored.text = NString(event.text.text);
                textInputMirror.push(mirrored);
            }
            break;
        case SDL_TEXTEDITING:
            ForwardTextEditing(event.edit);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MAXIMIZED:
                maximised = true;
                HandleWindowResize();
                break;
            case SDL_WINDOWEVENT_RESTORED:
                maximised = false;
                HandleWindowResize();
                break;
            case SDL_WINDOWEVENT_RESIZED:
                HandleWindowResize();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                Exit();
                keepRunning = false;
                break;
            default:
                break;
            }
            break;
        default:
            // Keys, mouse and pads are polled by the input back end, which
            // takes only the presses and the pads attached above from the
            // queue; SDL_QUIT alone does not end the program.
            break;
        }
    }
    return keepRunning;
}

void NBaseGame::HandleWindowResize()
{
    SDL_Window* sdlWindow = GetSDLWindow();
    if (sdlWindow == nullptr)
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    // A desktop full-screen window always has the desktop's size, which is
    // not a size the player chose: stretched, the picture keeps the chosen
    // full-screen size, or it would never be drawn at it and the setting
    // would be overwritten with the desktop's.
    if (videoFlags.fullscreen && videoFlags.fullscreenWindowed && videoFlags.fullscreenWindowedStretch) {
        width = widthFullscreen;
        height = heightFullscreen;
    }
    SetAllVideoOptions(width, height, videoFlags.vsync, videoFlags.fullscreen, videoFlags.fullscreenWindowed,
                       videoFlags.fullscreenWindowedStretch, videoFlags.fxaa, tate);
    ResetRendererIfNeeded();
}

// ============================================================================
// Frame timing
// ============================================================================

void NBaseGame::SetFrameClock(NFrameClock* clock)
{
    frameClock = clock;
}

NFrameClock* NBaseGame::GetFrameClock()
{
    return frameClock != nullptr ? frameClock : &gGlobalTimerClock;
}

void NBaseGame::UpdateFrameRateSteps()
{
    fixedEngineStep = 0.0f;
    fixedGameStep = 0.0f;
    maxGameStep = 0.0f;
    if (fixedEngineFPS > 0.0f)
        fixedEngineStep = 1.0f / fminf(fmaxf(fixedEngineFPS, kMinFixedFPS), kMaxFixedFPS);
    if (fixedGameFPS > 0.0f)
        fixedGameStep = 1.0f / fminf(fmaxf(fixedGameFPS, kMinFixedFPS), kMaxFixedFPS);
    if (minGameFPS > 0.0f)
        maxGameStep = 1.0f / fminf(minGameFPS, kMaxMinGameFPS);
}

float NBaseGame::GetFixedGameStep() const
{
    return RecorderActive() ? kRecorderFixedStep : fixedGameStep;
}

float NBaseGame::GetAverageFPS()
{
    return frameTimeSum / static_cast<float>(GetNumFrameTimes());
}

float NBaseGame::GetAverageStepNum()
{
    return stepNumSum / static_cast<float>(GetNumStepNums());
}

void NBaseGame::UpdateFrameTimes()
{
    // The ring exists from init on.
    if (measuredDelta <= 0.0f || frameTimes == nullptr)
        return;
    const int count = GetNumFrameTimes();
    frameTimeSum -= frameTimes[frameTimeIndex];
    frameTimes[frameTimeIndex] = 1.0f / measuredDelta;
    frameTimeSum += frameTimes[frameTimeIndex];
    frameTimeIndex = (frameTimeIndex + 1) % count;
}

void NBaseGame::UpdateStepNums()
{
    if (stepNums == nullptr)
        return;
    const int count = GetNumStepNums();
    stepNumSum -= stepNums[stepNumIndex];
    stepNums[stepNumIndex] = static_cast<float>(stepCount);
    stepNumSum += stepNums[stepNumIndex];
    stepNumIndex = (stepNumIndex + 1) % count;
}

void NBaseGame::BeginFrame()
{
    NFrameClock* clock = GetFrameClock();
    clock->Update();
    timerElapsed = clock->GetElapsedSeconds();
    measuredDelta = clock->GetDeltaSeconds();

    engineStep = fixedEngineStep > 0.0f ? fixedEngineStep : measuredDelta;
    ThrottleStartup(engineStep);
    engineClock += engineStep;
    // The throttle may have zeroed the step; a fixed step that survived it stays exact.
    if (fixedEngineStep > 0.0f && engineStep > 0.0f)
        engineStep = fixedEngineStep;

    if (IsPaused()) {
        // Game clock, accumulator and blend factor keep their values.
        gameStep = 0.0f;
        stepLength = 0.0f;
        stepCount = 1;
        clampedStep = 0.0f;
    } else {
        float step = engineStep;
        if (maxGameStep > 0.0f && step > maxGameStep)
            step = maxGameStep;
        step *= timeScale1 * timeScale2;
        clampedStep = step;
        gameStep = step;
        gameClock += step;

        const float fixedStep = GetFixedGameStep();
        if (fixedStep <= 0.0f) {
            stepLength = step;
            accumulator = 0.0f;
            blendFactor = 1.0f;
            stepCount = 1;
        } else {
            stepLength = fixedStep;
            stepCount = 0;
            accumulator += step;
            while (accumulator >= fixedStep) {
                accumulator -= fixedStep;
                ++stepCount;
            }
            blendFactor = accumulator / fixedStep;
            if (stepCount == 0 && step <= 0.0f) {
                // Stopped time (a time scale of 0) still gets its one empty tick.
                stepCount = 1;
                stepLength = 0.0f;
            }
        }
    }

    // Per-frame services, in this order.
    NInputHandler::GetInstance()->Update(NControlConfig::GetInstance()->GetActiveInputCategory(), engineStep);
    NControlConfig::GetInstance()->Update(1, engineStep, engineClock);
    // Temporary strings live for one frame.
    NStringMgr::GetInstance()->FreeTempStrings();
    NAudioMgr::GetInstance()->UpdateAllSounds();
    RunTickGroup(TICKGROUP_ENGINE, engineStep);
    NSubroutineMgr::GetInstance()->UpdateEngineTimed(engineClock, engineStep);
    NMenuMgr::GetInstance()->Update(engineClock);
    NSteamworks::GetInstance()->Update();
}

// ============================================================================
// Fixed tick and the game-time group
// ============================================================================

void NBaseGame::RunFixedTicks()
{
    // A tick may change the count or the length; read both afresh.
    for (int32_t tick = 0; tick < stepCount; ++tick) {
        fixedClock += stepLength;
        FixedTick();
    }
}

void NBaseGame::FixedTick()
{
    NControlConfig::GetInstance()->Update(2, stepLength, fixedClock);
    RunTickGroup(TICKGROUP_GAME_FIXED, stepLength);
    NSubroutineMgr::GetInstance()->UpdateGameTimed(fixedClock, stepLength);
    DestroyMarkedListedEntities();
    if (GameWantsDebugCameraMovement())
        UpdateDebugCamera();
}

void NBaseGame::DestroyMarkedListedEntities()
{
    // Most steps mark nothing: a look at every listed entity's components
    // would find no mark.
    if (NDeleteComponent::GetMarkedCount() == 0)
        return;
    uint32_t index = 0;
    while (index < listedEntities.count) {
        NEntity* entity = listedEntities[index];
        NDeleteComponent* deletion = entity != nullptr ? entity->GetComponent<NDeleteComponent>() : nullptr;
        if (deletion == nullptr || deletion->GetDeleteState() == NDeleteComponent::DELETE_NONE) {
            ++index;
            continue;
        }
        if (NBasingComponent* basing = entity->GetComponent<NBasingComponent>()) {
            basing->UnbaseChildren(true);
            basing->Unbase(true);
        }
        deletion->NotifyDeleted();
        NEntityFactory::SaveEntity(entity);
        // Off the list before it is deleted: the notifications above and the
        // component destructors may change the list, so the entity is found
        // by pointer, not by its old index. The same index is examined next.
        listedEntities.eraseElement(entity);
        delete entity;
    }
}

void NBaseGame::TickGameTimeGroup()
{
    RunTickGroup(TICKGROUP_GAME_FRAME, gameStep);
}

// ============================================================================
// Drawing
// ============================================================================

void NBaseGame::Render()
{
    if (NCore::IsQuitting())
        return;
    // Without a device there is nothing to draw with (and GL calls without a
    // context would crash); start-up initialises the renderer.
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr || !renderer->IsInitialised())
        return;
    if (renderer->IsDeviceLost()) {
        NLogger::Log("### Resetting due to inability to render due to lost device");
        ResetRendererIfNeeded();
        return;
    }

    if (delayPresentation)
        renderer->Present();
    renderer->BeginScene();
    renderer->RenderStage(NHashedString());
    renderer->EndScene();
    if (!delayPresentation)
        renderer->Present();

    if (screenshotRequested) {
        TakeScreenshot();
        ClearScreenshotRequest();
    }
}

void NBaseGame::ResetRendererIfNeeded()
{
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr || !renderer->NeedsReset())
        return;
    const bool wantExclusive = videoFlags.fullscreen && !videoFlags.fullscreenWindowed;
    bool exclusive = wantExclusive;
    renderer->ResetDevice(GetSDLWindow(), &windowWidth, &windowHeight, &videoFlags, &exclusive);
    if (wantExclusive && !exclusive) {
        videoFlags.fullscreen = false;
        NLogger::Log("Exclusive fullscreen was rejected. Reverting to logical windowed.");
        ApplyWindowMode(false);
    }
}

// ============================================================================
// Text input
// ============================================================================

void NBaseGame::FlushTextInput()
{
    // The mirror is refilled every frame: keep its storage.
    textInputMirror.noShrink = true;
    for (uint32_t i = 0; i < textInputMirror.count; ++i) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        // Always terminated, even for a text longer than the field.
        SDL_strlcpy(event.text.text, textInputMirror[i].text.c_str(), sizeof(event.text.text));
        // A receiver may change the stack: the top is looked up for each text.
        ForwardTextInput(event.text);
    }
    textInputMirror.setSize(0);
}
