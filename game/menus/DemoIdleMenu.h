#pragma once
// DemoIdleMenu: the guard of a demo (kiosk) installation. Opened when a
// visitor has left the game alone (with a Resume entry) or on the demo reset
// keys (without one); it counts down, on the engine clock so also over a
// paused game, and when the time is up it saves the visitor's progress,
// closes every menu and brings up the title in its press-start stage, once.
// Texts: "QuorvaneMenus" / "DemoIdleMenu" ("Prompt", "Countdown").
// Main thread only.

#include "engine/foundation/String.h"
#include "engine/foundation/TickMgr.h"
#include "engine/menus/GameMenu.h"

class NMenuLabel;

class DemoIdleMenu : public NGameMenu, public NTickableEngine {
public:
    // The countdown when none is given, seconds.
    static constexpr float kDefaultCountdown = 15.99f;

    // seconds of 0 or less count from kDefaultCountdown. Without Resume
    // (noResume) Back does nothing.
    DemoIdleMenu(bool noResume, float seconds);

    void HandleNavigation(int* code, void* data) override;
    // Engine pass: the countdown runs down by the step.
    void PreTick(uint8_t mask, float timeStep) override;
    // Engine pass: at 0 the reset to the title, once.
    void Tick(uint8_t mask, float timeStep) override;

    // The label's text for the countdown's whole seconds.
    NString GetCountdownText() const;

    float countdown;  // seconds
    NMenuLabel* countdownLabel;  // one of the widgets
    // "Countdown" when it is a format for one integer, else "%d".
    NString countdownFormat;
    // Set by the reset: the page ticks on through its fade-out.
    bool resetDone;
};
