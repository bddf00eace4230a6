#pragma once
// The game's menu pages that the game object hands to the engine and the
// pages they open. The game options, audio, CRT and anaglyph pages are the
// game's own; the others are, for now, the engine's stock page of their kind
// (an empty page for the idle page) under the game's class.

#include "engine/menus/GameMenu.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/VideoMenus.h"
#include "engine/shell/Subroutine.h"
#include "game/menus/AnaglyphMenu.h"
#include "game/menus/CRTMenu.h"
#include "game/menus/GameAudioMenu.h"
#include "game/menus/GameOptionsMenu.h"

// Shown in demo mode when the game has been left alone: counts down and then
// returns to the title.
class DemoIdleMenu : public NGameMenu {
public:
    DemoIdleMenu(bool flag, float countdownSeconds) : idleFlag(flag), countdown(countdownSeconds) {}
    bool idleFlag;
    float countdown;  // seconds
};

class QuorvaneTitleScreenMenu : public NDefaultTitleScreenMenu {
public:
    explicit QuorvaneTitleScreenMenu(bool flag) : NDefaultTitleScreenMenu(flag), titleFlag(flag) {}
    bool titleFlag;
};

class QuorPauseMenu : public NDefaultPauseMenu {};
class QuorvaneOptionsMenu : public NDefaultOptionsMenu {};

// Pops the top menu (the loading page) a moment after it starts, so that the
// page stays up for the frame that loads the campaign.
class HackMenuCloser : public NTimedSubroutine {
public:
    HackMenuCloser() { duration = 0.001f; }
    bool Update(float time, float dt) override
    {
        const bool running = NTimedSubroutine::Update(time, dt);
        if (finished)
            NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        return running;
    }
};
