#pragma once
// The materials of the HUD minimap and of the full map. Each draws one unit
// quad of the render pipeline (texture coordinate (0, 0) at its top-left
// corner) placed in frame pixels, x to the right and y upwards from the
// frame's bottom-left corner:
//
//  - MinimapBackMaterial: the frame picture, x 200-240, y 16-48 from the top.
//  - MinimapContentMaterial: a 32 x 24 window of "MINIMAP_TEXTURE" centred on
//    the player's room, x 204-236, y 20-44 from the top.
//  - MinimapIndicatorMaterial: the animated marker over that room, x 218-226,
//    y 30-38 from the top.
//  - FullMapContentMaterial: the 132 x 108 window showing the minimap's whole
//    area (W, H from PX, PY), x 62-194, y 80-188 from the top.
//  - FullMapIndicatorMaterial: the marker on the player's room block.
//
// Every value is worked out when the renderer asks, from the player, its
// minimap and the game clock; nothing is kept between frames. Without a
// player, a minimap or a spatial component the windows show texel (0, 0),
// the markers their first row and the full map's marker the identity
// placement. Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture.h"

class MinimapComponent;
class NSpatialComponent;

// The placement of a unit quad scale x position in the 256 x 224 frame, as
// clip coordinates.
NMatrix MapQuadPlacement(const NVec3& position, const NVec3& scale);
// The marker's frame of the 4 x 2 grid: trunc(6 t) mod 4 in the top row, or
// the bottom row while the player's room still holds gems.
NMatrix MapMarkerFrame(float seconds, bool gemsLeft);

// The answers the minimap's and the full map's effects share: "wvpMat",
// "uvMat" (identity), "DiffuseMap", "MaskColor" and the six anaglyph
// parameters, the layer drawn at the HUD's depth.
class MapQuadMaterial : public NMaterial {
public:
    MapQuadMaterial(const char* effect, const NHashedString& shaderKey, const char* technique);
    ~MapQuadMaterial() override;

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NTextureRef textureKey;
    NVec3 position;
    NVec3 scale = NVec3(1.0f, 1.0f, 1.0f);

protected:
    // The player's minimap and spatial component; false when either is
    // missing.
    static bool FindPlayerMinimap(MinimapComponent*& minimap, NSpatialComponent*& spatial);
    // "uvMat" of a window of windowU x windowV over the minimap texture at
    // WindowOffset, or at texel (0, 0) without the player's minimap; false
    // for any other name.
    bool InformWindow(NShaderParamMapping* mapping) const;
    virtual bool WindowOffset(const MinimapComponent&, const NSpatialComponent&, float&, float&) const
    {
        return false;
    }

    float windowU = 1.0f;
    float windowV = 1.0f;

private:
    NHashedString shaderKey;
};

// "minimap.fxo" under "Minimap Shader", technique "MinimapTech"; holds the
// frame picture and the marker frames.
class MinimapMaterial : public MapQuadMaterial {
public:
    MinimapMaterial();
    ~MinimapMaterial() override;
};

class MinimapBackMaterial : public MinimapMaterial {
public:
    MinimapBackMaterial();
};

class MinimapContentMaterial : public MinimapMaterial {
public:
    MinimapContentMaterial();

    // "uvMat": the window whose top-left texel is (6 cx - 7, 6 cy - 3) for
    // the player's cell (cx, cy).
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

protected:
    bool WindowOffset(const MinimapComponent& minimap, const NSpatialComponent& spatial, float& offsetU,
                      float& offsetV) const override;
};

class MinimapIndicatorMaterial : public MinimapMaterial {
public:
    MinimapIndicatorMaterial();

    // "uvMat": the marker frame at the interpolated frame time.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

// "fullmap.fxo" under "FullMap Shader", technique "FullMapTech"; holds the
// marker frames.
class FullMapMaterial : public MapQuadMaterial {
public:
    FullMapMaterial();
    ~FullMapMaterial() override;
};

class FullMapContentMaterial : public FullMapMaterial {
public:
    FullMapContentMaterial();

    // "uvMat": the window whose top-left texel is (6 PX - (132 - 6 W) / 2,
    // 6 PY - (108 - 6 H) / 2).
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

protected:
    bool WindowOffset(const MinimapComponent& minimap, const NSpatialComponent& spatial, float& offsetU,
                      float& offsetV) const override;
};

class FullMapIndicatorMaterial : public FullMapMaterial {
public:
    FullMapIndicatorMaterial();

    // "wvpMat": on the player's room block as the window shows it, for any
    // PX and PY. "uvMat": the marker frame at the fixed-step clock.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};
