#pragma once
// The anaglyph view: with "Anaglyph3D" on, the flat passes draw the frame
// twice, once per eye, and "Anaglyph Pass" adds the second eye's picture
// ("Cln3D Frame") onto the first's ("Clean Frame"). The pre-render callbacks
// of the two clear passes set the per-eye state the answers of the game
// object expose (QuorvaneGame::SetUpClearPassPlain, ...EyeA, ...EyeB, in
// game/app/ClearPasses.cpp): the eye distance, the eye's colour mask and the clear
// colour. "Clean Frame" always gets eye 1 (red), "Cln3D Frame" eye 0 (cyan);
// "EyeSwap" swaps only the signs of the distances.
//
// Main thread only.

#include "engine/foundation/Color.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"

// The horizontal distance of an eye, in clip units of the frame: one pixel.
constexpr float kAnaglyphEyeDistance = 1.0f / 128.0f;

// Eye 1's mask from "RedTint" t: (1, t, 0, 1) for t >= 0, else (1, 0, -t, 1);
// eye 0's from "BlueTint" t: (t, 0, 1, 1) for t >= 0, else (0, -t, 1, 1).
NVec4 ComputeEyeColorMask(int eye, float redTint, float blueTint);

// An eye's clear colour: the room colour's bytes scaled by the per-channel
// factors pow((c - L) x desat + L, gamma) x mask x (1 - dimming) for red,
// green and blue and ((c - L) x desat + L) x mask x (1 - dimming) for alpha,
// L = 0.333 (r + g + b) of the room colour as floats. A factor that comes out
// NaN (settings far out of their ranges) counts as 0.
NColor32 ComputeEyeClearColour(NColor32 roomColour, float desat, const NVec4& gamma, const NVec4& mask,
                               float backgroundDimming);

// "Clear Pass" and "Clear Pass (3D)" clear to the colour (each that the
// pipeline's build kept; nothing before the build).
void SetClearPassColour(NColor32 colour);

// The merge: "Cln3D Frame" added onto the target ("anaglyph.fxo" as
// "Anaglyph Shader", technique "Anaglyph").
class AnaglyphMaterial : public NMaterial {
public:
    AnaglyphMaterial();
    ~AnaglyphMaterial() override;

    // "anaglyphFrameMap": the texture "Cln3D Frame"; others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    AnaglyphMaterial(const AnaglyphMaterial&) = delete;
    AnaglyphMaterial& operator=(const AnaglyphMaterial&) = delete;
};
