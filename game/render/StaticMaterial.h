#pragma once
// StaticMaterial: the television between channels, on the full-frame Static
// quad. Snow with rolling interference for 5.5 s, a 2 s fade into one of
// seven attract pictures, 5.5 s of clear picture, a 2 s fade back: a cycle
// of 15 s, each cycle the next picture. The cycle is a pure function of the
// engine clock since the last reset and a random start picture; the random
// offsets of the snow are new at every request.
//
// The clock and the random source can be given (tests); by default they are
// the engine clock and the C library's rand.
//
// Main thread only, with the renderer's GL context.

#include "engine/renderer/Material.h"

class StaticMaterial : public NMaterial {
public:
    using ClockSource = float (*)();
    using RandomSource = int (*)();

    static constexpr int kPictureCount = 7;
    static constexpr float kCycleSeconds = 15.0f;

    // Start time now, a random start picture; "static.fxo" as "Static
    // Shader", technique "StaticTech", and references to the snow, band and
    // distortion textures and the seven attract pictures.
    explicit StaticMaterial(ClockSource clock = nullptr, RandomSource random = nullptr);
    // Releases the shader and the ten textures.
    ~StaticMaterial() override;

    // Start time now and a new random start picture.
    void Reset();
    // The snow's amplitude now, 1 (all snow) to 0 (clear picture); sets
    // secondHalf (the fade back to snow is ahead) and the picture index.
    float UpdateCycle(bool& secondHalf);

    // The table of parameters of the effect, the six anaglyph values among
    // them (distance 0: the static lies on the screen's surface); others as
    // NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    int pictureIndex = 0;
    int pictureSelector = 0;
    float startTime = 0.0f;

private:
    float Now() const;
    // rand x 2^-31 in single precision: 0 <= r < 1.
    float RandomFraction() const;

    ClockSource clock;
    RandomSource random;

    StaticMaterial(const StaticMaterial&) = delete;
    StaticMaterial& operator=(const StaticMaterial&) = delete;
};
