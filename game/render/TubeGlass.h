#pragma once
// The light on the tube's glass (diffuse, specular and a Fresnel rim, from
// each facet's normal, the camera and the light), worked out once instead of
// for every pixel of every frame: it changes only with the lighting tunings,
// the reflection's strength and the camera's place, so it is baked into a
// texture over the face's u, v when one of them changes, and the face's
// shader reads it with linear filtering. The texture holds 8 bits a channel,
// the glass divided by its brightest channel (GetScale gives that back), so
// a dim glass keeps its precision.
//
// Main thread only, with the renderer's GL context.

#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Texture.h"

class NMatrix;
class NMesh;
class NTexture;

// What the glass's light depends on. The light's and camera's places are in
// world space; the tunings as the face's shader takes them.
struct TubeGlassLighting {
    NVec3 camera;
    NVec3 light;
    float diffuse = 0.0f;
    float specular = 0.0f;
    float specularPower = 0.0f;
    float fresnel = 0.0f;
    float reflection = 0.0f;

    bool operator==(const TubeGlassLighting& other) const;
};

// One triangle of the face: its corners in world space and their u, v.
struct TubeFaceTriangle {
    NVec3 corners[3];
    NVec2 uvs[3];
};

// The glass's colour (before any scale) on each texel centre of a width x
// height grid over u, v, three floats a texel, rows of v from 0. A texel no
// triangle covers stays black.
void BakeTubeGlass(const std::vector<TubeFaceTriangle>& face, const TubeGlassLighting& lighting, int width,
                   int height, std::vector<float>& rgb);

class TubeGlass {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;

    TubeGlass();
    // Releases the texture.
    ~TubeGlass();

    // Copies the face's triangles from the mesh's buffers, placed by the
    // world matrix as the model shader places them. False (no face: the glass
    // stays dark) for a mesh without positions, u, v or triangles.
    bool SetFace(NMesh& mesh, const NMatrix& world);

    // Bakes the glass again when the lighting differs from the last bake's.
    void Update(const TubeGlassLighting& lighting);

    // The factor the glass texture's colours are scaled by.
    float GetScale() const { return scale; }
    const NTextureRef& GetGlassKey() const { return glassKey; }
    // How many times the glass was baked (a changed tuning bakes it again).
    int GetBakeCount() const { return bakeCount; }

private:
    TubeGlass(const TubeGlass&) = delete;
    TubeGlass& operator=(const TubeGlass&) = delete;

    std::vector<TubeFaceTriangle> face;
    TubeGlassLighting baked;
    bool hasBake = false;
    float scale = 0.0f;
    int bakeCount = 0;
    NTextureRef glassKey;
    NTexture* glassTexture = nullptr;  // not owned: the renderer's, by key
};
