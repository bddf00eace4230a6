#pragma once
// The materials of the television chain, in drawing order:
//
//  - NTSCMaterial: "Clean Frame" through the palette lookup into "NTSC Frame".
//  - CompositeMaterial: "NTSC Frame" with bleed, sharpening and last frame's
//    composite (the phosphor's persistence) into this frame's composite.
//  - ScreenMaterial, MonitorMaterial (on CRTBaseMaterial): the composite on
//    the tube's face and the housing around it, seen by the main camera.
//  - NoCRTMaterial: "Clean Frame" letterboxed straight onto the screen.
//
// Each loads its effect by key in its constructor and releases exactly what
// it took in its destructor. Every value is read when the renderer asks, from
// the game's settings, the game object or the main camera, so a changed
// setting shows on the next frame. The frame-select flags are set by the game
// object every frame (QuorvaneGame::SwapCompositeFrames).
//
// Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"
#include "game/render/TubeGlass.h"

class NTexture;

// "NTSCLerp": 0.5 without vertical sync or with a screenshot pending (so a
// still shows both phases); else alternating 1 - blend / 2 and blend / 2.
float ComputeNTSCLerp(bool vsync, bool screenshotPending, bool frameSelect, float ntscBlend);

// "UVScalar" and "UVOffset" of the CRT materials: the frame squeezed
// vertically by the pixel aspect against the 8:7 frame.
void ComputeCRTFrameFit(float pixelAspectRatio, NVec4& scalar, NVec4& offset);
// "UVScalar" and "UVOffset" of the no-CRT quad: the frame letterboxed into
// a screen of the aspect.
void ComputeNoCRTLetterbox(float screenAspect, float pixelAspectRatio, NVec4& scalar, NVec4& offset);
// Where that letterboxed frame lies in a target of width x height pixels,
// the overscan factor trimming it: "PixelToFrame" turns a pixel's place
// (from the target's bottom-left corner) into frame pixels from the frame's
// top-left corner (xy scale, zw offset); "PictureQuad" is the area to shade
// in clip units (left, bottom, right, top): the frame's and a pixel more on
// each side, within the target.
void PlaceNoCRTPicture(int width, int height, float screenAspect, float pixelAspectRatio, float overscan,
                       NVec4& pixelToFrame, NVec4& pictureQuad);

// The amplitude of the attract static now, 0 (none) to 1 (all static).
float GetStaticAmplitude();

class NTSCMaterial : public NMaterial {
public:
    // Holds the game's lookup texture.
    NTSCMaterial();
    ~NTSCMaterial() override;

    // "cleanFrameTexture", "lutTexture", "Tuning_Strength", "GradingRes".
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NTexture* lutTexture = nullptr;  // not owned
};

class CompositeMaterial : public NMaterial {
public:
    CompositeMaterial();
    ~CompositeMaterial() override;

    // "curFrameMap", "prevFrameMap", "NTSCHackTex", "NTSCLerp",
    // "Tuning_Sharp", "Tuning_Persistence", "Tuning_Bleed", "Tuning_NTSC",
    // "nearPlaneDepth", "invNearFarPlaneDepth".
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // True on the frames that write "Composite Frame 2".
    bool frameSelect = false;
};

class CRTBaseMaterial : public NMaterial {
public:
    CRTBaseMaterial();
    ~CRTBaseMaterial() override;

    // The composite written this frame, the scanlines and the tube's tuning.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    bool frameSelect = false;
};

class ScreenMaterial : public CRTBaseMaterial {
public:
    ScreenMaterial();
    ~ScreenMaterial() override;

    // "glassMap" and "GlassScale" (the glass's light, baked again first when
    // its lighting changed), "nearPlaneDepth", "invNearFarPlaneDepth",
    // "camPos", then the base's.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The lighting the glass is baked for now: the camera's place, the light
    // and the tunings.
    static TubeGlassLighting CurrentGlassLighting();

    TubeGlass glass;
};

class MonitorMaterial : public CRTBaseMaterial {
public:
    MonitorMaterial();
    ~MonitorMaterial() override;

    // As ScreenMaterial, and "MonitorColor".
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class NoCRTMaterial : public NMaterial {
public:
    NoCRTMaterial();
    ~NoCRTMaterial() override;

    // "compFrameMap" ("Clean Frame"), "PixelToFrame" and "PictureQuad" for
    // the target being drawn into (PlaceNoCRTPicture), "nearPlaneDepth",
    // "invNearFarPlaneDepth", and the picture's finish ("PauseOpacity",
    // "FadeOut": InformPictureFinish).
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};
