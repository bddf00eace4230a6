#pragma once
// The CRT settings page of the options. For now a lone Back button; the
// simulated television's settings and its tuner pages come with the CRT
// pages.

#include "engine/menus/OptionsMenus.h"

class QuorvaneCRTMenu : public NDefaultGameOptionsMenu {};
