#pragma once
// The game's configuration variables: the values of the CRT simulation, the
// anaglyph mode, the NTSC encoding, the monitor's lighting, and a few
// gameplay and audio switches, each bound to one member of QuorvaneSettings
// (game/render/QuorvaneSettings.h) and saved in "Config.ini" after the
// engine's own. Registration (GameConfig.cpp) writes
// every default; "Config.ini" then replaces them. Values read from the file
// are not clamped to the slider ranges: the materials that divide by them
// guard themselves.

#include <cstdint>

#include "game/render/QuorvaneSettings.h"

// The ZuvuvEvedo's reverb word: high delay in bits 20-29, low delay in bits
// 12-19, dry mix x 15 in bits 8-11, wet mix x 15 in bits 4-7, attenuation in
// bits 0-3. Each value is cut toward zero, counted as 0 when negative and
// held at its field's maximum; with the reverb off the word is 0.
uint32_t PackReverbWord(const QuorvaneSettings& settings);

// Change callbacks. Each also runs once at registration, before the objects
// it changes exist, and then does nothing.
// Sends the reverb word to the ZuvuvEvedo stream.
void OnReverbChanged();
