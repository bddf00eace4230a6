#pragma once
// The game's menu pages that the game object hands to the engine. For now
// each is the engine's stock page of its kind (an empty page for the idle
// page) under the game's class; the game's own buttons, drawing and
// behaviour come with the game's menus.

#include "engine/menus/GameMenu.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/VideoMenus.h"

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
class QuorvaneAudioMenu : public NDefaultAudioMenu {};
class QuorvaneGameOptionsMenu : public NDefaultGameOptionsMenu {};
