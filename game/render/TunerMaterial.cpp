// The CRT tuner's panel and ball (see TunerMaterial.h).

#include "game/render/TunerMaterial.h"

#include <cmath>

#include "engine/entities/EntitiesHost.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/MaterialSupport.h"

namespace {

// Function-local statics: the constructor and destructor of both subclasses name the same hashed
// keys.
const NHashedString& TunerShaderKey()
{
    static const NHashedString Key("Tuner Shader");
    return Key;
}

const NHashedString& TunerBackKey()
{
    static const NHashedString Key("Tuner Texture (Back)");
    return Key;
}

const NHashedString& TunerBallKey()
{
    static const NHashedString Key("Tuner Texture (Ball)");
    return Key;
}

// The ball's sine table: 256 steps a turn.
constexpr int kSineSteps = 256;

// The input is in 256ths of a turn, interpolated linearly between neighbouring entries. For
// example, 64.5 gives the average of entry 64 (sine 1) and entry 65.
float SineLookup(float steps)
{
    // Filled on the first call and shared by every ball.
    static float table[kSineSteps];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kSineSteps; ++i)
            table[i] = float(sin(2.0 * M_PI * double(i) / double(kSineSteps)));
        made = true;
    }
    const float whole = std::trunc(steps);
    const float fraction = steps - whole;
    // The engine clock only grows: whole is never negative here, and a
    // negative one (a clock set back by hand) folds into the table too.
    int index = int(std::fmod(double(whole), double(kSineSteps)));
    if (index < 0)
        index += kSineSteps;
    // (index + 1) % 256 wraps step 255 back to entry 0.
    return fraction * table[(index + 1) % kSineSteps] + (1.0f - fraction) * table[index];
}

}  // namespace

NMatrix ComputeTunerMatrix(const NVec3& position, const NVec3& size)
{
    NMatrix matrix = MatrixMultiply(MatrixScale(size), MatrixTranslation(position));
    matrix = MatrixMultiply(matrix, MatrixTranslation(NVec3(-128.0f, -112.0f, 0.0f)));
    return MatrixMultiply(matrix, MatrixScale(NVec3(1.0f / 128.0f, 1.0f / 112.0f, 1.0f)));
}

NVec3 ComputeTunerBallPosition(float seconds)
{
    // 256 / (2 pi): turns radians into table steps. At t = 1 s, vertical is 3 x 40.74 = 122.2
    // steps.
    const float stepsPerRadian = 40.743664f;
    const float vertical = (3.0f * seconds) * stepsPerRadian;
    // A whole turn ahead of 6t, written as the two quarter turns it adds up to.
    const float horizontal = ((6.0f * seconds + 4.712389f) + 1.5707964f) * stepsPerRadian;
    // x moves 14 pixels either side of 184 (170..198) and y moves 46 either side of 120 (74..166).
    // x runs at twice y's rate, which makes a 2:1 figure.
    return NVec3(184.0f + 14.0f * SineLookup(horizontal), 120.0f + 46.0f * SineLookup(vertical), 0.0f);
}

TunerMaterial::TunerMaterial()
{
    // Every instance, panel or ball, loads both textures, and its destructor releases both.
    LoadGameEffect(*this, "tuner.fxo", TunerShaderKey(), "TunerTech");
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->LoadTexture("crttuner_back.bmp", TunerBackKey());
    renderer->LoadTexture("crttuner_ball.bmp", TunerBallKey());
}

TunerMaterial::~TunerMaterial()
{
    ReleaseGameEffect(TunerShaderKey());
    // When PeekInstance returns null, the textures are not released, but the effect release above
    // still runs.
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        renderer->ReleaseTexture(TunerBackKey());
        renderer->ReleaseTexture(TunerBallKey());
    }
}

bool TunerMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                      NShaderParamInformant* requester)
{
    static const NHashedString WvpMatName("wvpMat");
    static const NHashedString DiffuseMapName("DiffuseMap");
    if (mapping->name == WvpMatName) {
        // Worked out again at every request from position and size, so a move made in PreTick
        // shows at the next draw.
        mapping->SetMatrix(ComputeTunerMatrix(position, size));
        return true;
    }
    if (mapping->name == DiffuseMapName) {
        mapping->SetTexture(texture);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

TunerBackMaterial::TunerBackMaterial()
{
    // Only the panel sets a position here; the ball keeps its default until its first PreTick with
    // bit 0 set.
    texture = TunerBackKey();
    position = NVec3(160.0f, 64.0f, 0.0f);
    size = NVec3(64.0f, 128.0f, 1.0f);
}

TunerBallMaterial::TunerBallMaterial()
{
    texture = TunerBallKey();
    size = NVec3(16.0f, 16.0f, 1.0f);
}

void TunerBallMaterial::PreTick(uint8_t flags, float)
{
    // Without bit 0 the ball keeps its last position. timeStep is unused, because the place is a
    // function of the absolute engine clock.
    if ((flags & 1) == 0)
        return;
    position = ComputeTunerBallPosition(NEntitiesHost::Get().GetEngineClock());
}
