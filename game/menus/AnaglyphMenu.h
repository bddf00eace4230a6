#pragma once
// The anaglyph 3-D settings page of the options. For now a lone Back
// button; the anaglyph settings come with the CRT pages.

#include "engine/menus/OptionsMenus.h"

class AnaglyphMenu : public NDefaultGameOptionsMenu {};
