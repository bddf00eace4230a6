#pragma once
// The CRT tuner: a panel (TunerBackMaterial) and a ball running a Lissajous
// figure over it (TunerBallMaterial) on two unit quads; each material places
// its quad itself in frame pixels ("wvpMat").
//
// Each material loads its effect and textures by key in its constructor and
// releases exactly those in its destructor. Main thread only, with the
// renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture.h"

// Scale(size) x Translate(position) x Translate(-128, -112, 0) x
// Scale(1/128, 1/112, 1): a unit-quad corner (qx, qy) lands at frame pixel
// position + (qx size.x, qy size.y), and the 256 x 224 frame fills -1..1.
NMatrix ComputeTunerMatrix(const NVec3& position, const NVec3& size);

// The ball's place at engine time t (seconds): (184 + 14 L(ax), 120 +
// 46 L(ay), 0) with the 256-entry sine table lookup L, ay = 3t K and
// ax = (6t + 2 pi) K, K = 256 / (2 pi).
NVec3 ComputeTunerBallPosition(float seconds);

class TunerMaterial : public NMaterial {
public:
    // "tuner.fxo" as "Tuner Shader", technique "TunerTech", and both tuner
    // textures, whichever one this material shows.
    TunerMaterial();
    ~TunerMaterial() override;

    // "wvpMat" (ComputeTunerMatrix) and "DiffuseMap" (the texture field);
    // others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NTextureRef texture;    // none here
    NVec3 position;         // frame pixels, top-left corner
    NVec3 size;             // frame pixels

private:
    TunerMaterial(const TunerMaterial&) = delete;
    TunerMaterial& operator=(const TunerMaterial&) = delete;
};

// The panel: "Tuner Texture (Back)" at (160, 64), 64 x 128.
class TunerBackMaterial : public TunerMaterial {
public:
    TunerBackMaterial();
};

// The ball: "Tuner Texture (Ball)", 16 x 16, moved every frame by its
// engine tick, whether or not its quad is shown.
class TunerBallMaterial : public TunerMaterial, public NTickableEngine {
public:
    TunerBallMaterial();

    // With bit 0 of the flags: the position for the engine clock now.
    void PreTick(uint8_t flags, float timeStep) override;
    void Tick(uint8_t, float) override {}
};
