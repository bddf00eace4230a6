#pragma once
// QuorvaneSettings: the values of the game's configuration variables, one
// member each (the CRT simulation, the anaglyph mode, the NTSC encoding, the
// monitor's lighting, and a few gameplay and audio switches). The game object
// holds them; the variables are registered and saved by game/app/GameConfig.

#include "engine/foundation/Vector.h"

struct QuorvaneSettings {
    // [CRT]
    float pixelAspectRatio = 0.0f;
    float overscan = 0.0f;
    float sharp = 0.0f;
    float pers = 0.0f;
    NVec4 persColor;
    float bleed = 0.0f;
    float dim = 0.0f;
    float sat = 0.0f;
    float bloom = 0.0f;
    float bloomPower = 0.0f;
    float refl = 0.0f;
    float barrel = 0.0f;
    float scanBright = 0.0f;
    float scanOpacity = 0.0f;
    float ntsc = 0.0f;
    float ntscBlend = 0.0f;
    float ntscLUTBlend = 0.0f;
    // [Anaglyph]
    float anaglyphDesaturation = 0.0f;
    float anaglyphBrightness = 0.0f;
    float redTint = 0.0f;
    float blueTint = 0.0f;
    float backgroundDimming = 0.0f;
    bool eyeSwap = false;
    // [NTSC]
    float tint = 0.0f;  // radians
    float iScalar = 0.0f;
    float qScalar = 0.0f;
    // [Video]
    float bloomDown = 0.0f;
    float bloomUp = 0.0f;
    bool crtSim = false;
    bool anaglyph3D = false;
    // [Lighting]
    bool showBorder = false;
    float borderBrightness = 0.0f;
    float diffuseLight = 0.0f;
    float specularLight = 0.0f;
    float specularPower = 0.0f;
    float fresnelLight = 0.0f;
    float lightPosX = 0.0f;
    float lightPosY = 0.0f;
    // [Input]
    bool altDownJump = false;
    // [Audio]
    bool reverb = false;
    // [Reverb]
    float reverbHighDelay = 0.0f;  // milliseconds
    float reverbLowDelay = 0.0f;   // milliseconds
    float reverbDryMix = 0.0f;     // 0 to 1
    float reverbWetMix = 0.0f;     // 0 to 1
    float reverbAttenSpeed = 0.0f;
    // Without a section.
    bool showInteractPrompts = false;
    bool showMinimap = false;
    float transitionSpeed = 0.0f;  // room scroll speed factor

    // Not a configuration variable: how fast the player's speed follows the
    // input, per second (set with the variables, never saved).
    float speedBlendRate = 0.0f;
};
