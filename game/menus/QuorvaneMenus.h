#pragma once
// The game's menu pages that the game object hands to the engine, and the
// pages they open.

#include "engine/menus/GameMenu.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/VideoMenus.h"
#include "game/menus/AnaglyphMenu.h"
#include "game/menus/CampaignMenus.h"
#include "game/menus/CreditsMenu.h"
#include "game/menus/CRTMenu.h"
#include "game/menus/DemoIdleMenu.h"
#include "game/menus/GameOptionsMenu.h"
#include "game/menus/HackMenuCloser.h"
#include "game/menus/MinimapWarningMenu.h"
#include "game/menus/NoBackdropConfirmationMenu.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/QuorvaneAudioMenu.h"
#include "game/menus/QuorvaneOptionsMenu.h"
#include "game/menus/TitleScreenMenu.h"
