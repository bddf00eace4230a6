#pragma once
// The studio splash cinematics, run as subroutines at the end of start-up.
//
// NDefaultSplashCinematic carries the ending every splash shares: on quick
// start the world is revealed at once, otherwise the title screen opens
// without its fade-in. NZLTIntroSplashShiny (the engine's splash, 4.5 s) shows
// a 3D logo through a camera that swings from behind it to the front while its
// field of view narrows from 120 to 5 degrees, plays the stinger at 0.2 s and
// cross-fades into the flat logo picture. NZLTIntroSplash (2.5 s) shows only
// the flat logo. Both block gameplay input, can be skipped at once with the
// accept, cancel or click control, and with quick start have duration 0, so
// starting them runs Init and Deinit at once and nothing is shown.
//
// Timeline of the shiny splash (elapsed game seconds, D = 4.5):
//   0.2       stinger; camera starts to move; 3D logo starts to fade in
//   1.15625   flat logo starts to fade in
//   1.475     3D logo fully shown, starts to fade out
//   1.9       camera arrives: 5 degree view, 54 units from its target
//   2.43125   flat logo fully shown
//   2.75      3D logo faded out
//   3.175     flat logo starts to fade out
//   4.45      flat logo faded out
//   4.5       finished
// The fades follow the smootherstep ((6f - 15)f + 10)f^3 of their fraction.
//
// The logos are drawn only with an initialised renderer: headless, the splash
// keeps its timeline, camera, fades and stinger all the same.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/shell/Subroutine.h"

class NMesh;
class NResSensCamera;
class NShader;
class NTexture;

// ---- Materials ----------------------------------------------------------------

// The flat logo's material: "__YOTL_ZLT.fxo", technique "ZLTTech", texture
// "zlt.dds". Answers "wvpMat" (the logo's scale) and "ZLTTexture".
class NZLTMaterial : public NMaterial {
public:
    NZLTMaterial();
    ~NZLTMaterial() override;

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NShader* shader;
    NTexture* texture;
};

// The 3D logo's material: "__YOTL_ZLT_Mesh.fxo", technique "ZLTMeshTech",
// texture "zlt_grid.dds". Answers "ZLTMeshTexture".
class ZLT_Mesh_Material : public NMaterial {
public:
    ZLT_Mesh_Material();
    ~ZLT_Mesh_Material() override;

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NShader* shader;
    NTexture* texture;
};

// ---- The splashes -----------------------------------------------------------

class NDefaultSplashCinematic : public NTimedSubroutine {
public:
    NDefaultSplashCinematic();

    void Init() override;
    // Reveals the world on quick start, else opens the title screen.
    void Deinit() override;
    bool Update(float time, float dt) override;

    // "QuickStart" is on or the game asked for a quick start.
    static bool IsQuickStart();
};

class NZLTIntroSplashShiny : public NDefaultSplashCinematic, public NShaderParamInformant {
public:
    NZLTIntroSplashShiny();
    ~NZLTIntroSplashShiny() override;

    void Init() override;
    void Deinit() override;
    bool Update(float time, float dt) override;
    // "wvpMat", "worldMat", "camPos", "MeshModColor" and "ModColor".
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // Fade fractions at elapsed t of a splash lasting d seconds.
    static float GetMeshFadeFraction(float t, float d);
    static float GetLogoFadeFraction(float t, float d);
    // (v, v, v, 1), v the smootherstep of the fraction at the elapsed time.
    NVec4 GetMeshModColor() const;
    NVec4 GetModColor() const;

    NMesh* logoQuad;  // the flat logo, in the title-screen group; null headless
    NMesh* logoMesh;  // the 3D logo, in the default group; null headless
    NResSensCamera* camera;
    bool stingerPlayed;
};

class NZLTIntroSplash : public NDefaultSplashCinematic, public NShaderParamInformant {
public:
    NZLTIntroSplash();
    ~NZLTIntroSplash() override;

    void Init() override;
    void Deinit() override;
    bool Update(float time, float dt) override;
    // "ModColor".
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    static float GetLogoFadeFraction(float t, float d);
    NVec4 GetModColor() const;

    NMesh* logoQuad;  // null headless
};

// ---- Shared formulas --------------------------------------------------------

// ((6f - 15)f + 10)f^3.
float SplashSmootherStep(float fraction);
// The flat logo's scale for a picture of width / height textureAspect on a
// back buffer of aspect backBufferAspect: 61.8 % of the height of a 4:3 frame,
// the picture's proportions kept.
NMatrix GetSplashLogoScale(float textureAspect, float backBufferAspect);
// The game object's back-buffer aspect; 4:3 before it is known.
float GetSplashBackBufferAspect();
