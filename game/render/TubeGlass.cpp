// The tube's baked glass light (see TubeGlass.h).

#include "game/render/TubeGlass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/foundation/Matrix.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexStream.h"

namespace {

// The glass's own tint, and the share of the white highlight.
constexpr double kGlassTint[3] = {0.05, 0.055, 0.06};
// Added equally to all three channels, so the highlight brings no tint of its own. A full
// highlight with specular 1 adds 0.15 before the reflection factor.
constexpr double kSpecularShare = 0.15;

// A double-precision vector for the bake's arithmetic; NVec3 values come in through ToVec.
struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec Minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Scaled(const Vec& a, double factor) { return {a.x * factor, a.y * factor, a.z * factor}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero-length vector is returned unchanged. A triangle whose corners are in a line therefore
// gets a zero normal: it has no diffuse light and its Fresnel rim is 1.
Vec Normalised(const Vec& a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0.0 ? Scaled(a, 1.0 / length) : a;
}

Vec ToVec(const NVec3& v) { return {v.x, v.y, v.z}; }

// The glass's light at a point of a facet, as the face's shader lit it: the
// facet's normal turned to the viewer, diffuse and Fresnel light in the
// glass's tint, a white specular highlight.
void GlassAt(const Vec& position, const Vec& facetNormal, const TubeGlassLighting& lighting, float* rgb)
{
    const Vec toEye = Normalised(Minus(ToVec(lighting.camera), position));
    Vec normal = facetNormal;
    // The facet is lit on whichever side faces the eye, so the triangle's winding does not change
    // its light.
    if (Dot(normal, toEye) < 0.0)
        normal = Scaled(normal, -1.0);
    const Vec toLight = Normalised(Minus(ToVec(lighting.light), position));
    // Light behind the facet gives 0, not negative light.
    const double diffuse = std::max(Dot(normal, toLight), 0.0) * lighting.diffuse;
    // The light reflected about the normal, against the direction to the eye.
    const Vec reflected = Minus(Scaled(normal, 2.0 * Dot(normal, toLight)), toLight);
    // Powers below 1, including a zero tuning, are raised to 1.
    const double power = std::max(double(lighting.specularPower), 1.0);
    const double specular = std::pow(std::max(Dot(reflected, toEye), 0.0), power);
    // 0 when the facet faces the eye head-on and 1 at a grazing view; after the fifth power, a rim
    // of 0.5 gives 0.03125 x fresnel.
    const double rim = 1.0 - std::max(Dot(normal, toEye), 0.0);
    const double fresnel = std::pow(rim, 5.0) * lighting.fresnel;
    for (int channel = 0; channel < 3; ++channel) {
        // Example for red with diffuse 0.5, no Fresnel and no highlight: 0.05 x 0.5 = 0.025,
        // before the reflection factor.
        const double glass = kGlassTint[channel] * (diffuse + fresnel) + kSpecularShare * specular * lighting.specular;
        // The reflection factor scales everything, so a reflection of 0 bakes black.
        rgb[channel] = float(glass * lighting.reflection);
    }
}

// A position as the model shader places it: the row-major matrix taken as
// GL's column-major one, so its last row translates.
NVec3 Placed(const NMatrix& world, const float* position)
{
    const float x = position[0];
    const float y = position[1];
    const float z = position[2];
    // x' = m0 x + m4 y + m8 z + m12, and likewise for y and z. Elements 3, 7, 11 and 15 are not
    // read, and there is no divide by w.
    return NVec3(world[0] * x + world[4] * y + world[8] * z + world[12],
                 world[1] * x + world[5] * y + world[9] * z + world[13],
                 world[2] * x + world[6] * y + world[10] * z + world[14]);
}

}  // namespace

// Exact float comparisons: any change, however small, makes Update bake again.
bool TubeGlassLighting::operator==(const TubeGlassLighting& other) const
{
    return camera.x == other.camera.x && camera.y == other.camera.y && camera.z == other.camera.z &&
           light.x == other.light.x && light.y == other.light.y && light.z == other.light.z &&
           diffuse == other.diffuse && specular == other.specular && specularPower == other.specularPower &&
           fresnel == other.fresnel && reflection == other.reflection;
}

// ============================================================================
// Baking
// ============================================================================

void BakeTubeGlass(const std::vector<TubeFaceTriangle>& face, const TubeGlassLighting& lighting, int width,
                   int height, std::vector<float>& rgb)
{
    // Zeroes the whole buffer first, so earlier contents are dropped and uncovered texels stay
    // black. A negative size counts as 0 and gives an empty buffer.
    rgb.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3, 0.0f);
    if (width < 1 || height < 1)
        return;
    // Each triangle lights the texel centres it covers in u, v; a centre on
    // an edge shared by two takes the later one's light, which is as good.
    for (const TubeFaceTriangle& triangle : face) {
        const Vec corners[3] = {ToVec(triangle.corners[0]), ToVec(triangle.corners[1]), ToVec(triangle.corners[2])};
        // The normal comes from the world-space corners; its sign does not matter because GlassAt
        // turns it toward the eye.
        const Vec normal = Normalised(Cross(Minus(corners[1], corners[0]), Minus(corners[2], corners[0])));
        const NVec2* uv = triangle.uvs;
        // Twice the signed area of the triangle in u, v. Its sign follows the winding, and
        // dividing the weights by it cancels that out. Zero means the u, v corners lie in a line,
        // and such a triangle is skipped before any division.
        const double area =
            double(uv[1].x - uv[0].x) * (uv[2].y - uv[0].y) - double(uv[2].x - uv[0].x) * (uv[1].y - uv[0].y);
        if (area == 0.0)
            continue;
        const double lowU = std::min({uv[0].x, uv[1].x, uv[2].x});
        const double highU = std::max({uv[0].x, uv[1].x, uv[2].x});
        const double lowV = std::min({uv[0].y, uv[1].y, uv[2].y});
        const double highV = std::max({uv[0].y, uv[1].y, uv[2].y});
        // Texel centres lie at (c + 0.5) / width. With width 256, lowU 0.1 and highU 0.2, the
        // columns run from floor(25.1) = 25 to ceil(50.7) = 51. The centres of those two end
        // columns (0.0996 and 0.2012) lie outside the range, and the weight test drops them.
        const int firstColumn = std::max(0, int(std::floor(lowU * width - 0.5)));
        const int lastColumn = std::min(width - 1, int(std::ceil(highU * width - 0.5)));
        const int firstRow = std::max(0, int(std::floor(lowV * height - 0.5)));
        const int lastRow = std::min(height - 1, int(std::ceil(highV * height - 0.5)));
        // A centre exactly on an edge can give a weight a tiny amount below 0 through rounding;
        // the slack still counts it as covered.
        constexpr double kEdgeSlack = 1e-9;
        for (int row = firstRow; row <= lastRow; ++row) {
            const double v = (row + 0.5) / height;
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const double u = (column + 0.5) / width;
                // Barycentric weights of the centre; all at least 0 inside.
                const double w1 = ((u - uv[0].x) * (uv[2].y - uv[0].y) - (uv[2].x - uv[0].x) * (v - uv[0].y)) / area;
                const double w2 = ((uv[1].x - uv[0].x) * (v - uv[0].y) - (u - uv[0].x) * (uv[1].y - uv[0].y)) / area;
                const double w0 = 1.0 - w1 - w2;
                if (w0 < -kEdgeSlack || w1 < -kEdgeSlack || w2 < -kEdgeSlack)
                    continue;
                // The world position is interpolated with the same weights, so the light changes
                // across a flat facet with the distance to the camera and the light.
                const Vec position = {corners[0].x * w0 + corners[1].x * w1 + corners[2].x * w2,
                                      corners[0].y * w0 + corners[1].y * w1 + corners[2].y * w2,
                                      corners[0].z * w0 + corners[1].z * w1 + corners[2].z * w2};
                // Three floats per texel, in rows of v from 0: the texel at (row, column) starts
                // at (row x width + column) x 3.
                GlassAt(position, normal, lighting, &rgb[(size_t(row) * size_t(width) + size_t(column)) * 3]);
            }
        }
    }
}

// ============================================================================
// TubeGlass
// ============================================================================

TubeGlass::TubeGlass() : glassKey(NHashedString("Tube Glass Light"))
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // With no renderer, or one not yet initialised, no texture is made. Update then does nothing
    // and the destructor releases nothing.
    if (renderer == nullptr || !renderer->IsInitialised())
        return;
    glassTexture = renderer->CreateTexture(kWidth, kHeight, TEXTURE_FORMAT_RGBA, glassKey, false, false, false);
}

TubeGlass::~TubeGlass()
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // Releases by key, and only when the constructor created the texture.
    if (renderer != nullptr && glassTexture != nullptr)
        renderer->ReleaseTexture(glassKey);
}

bool TubeGlass::SetFace(NMesh& mesh, const NMatrix& world)
{
    // Cleared first, so a failed call leaves no face. Clearing hasBake makes the next Update bake
    // even when the lighting is unchanged.
    face.clear();
    hasBake = false;
    NVertexStreamSet* streams = mesh.streamSet;
    // Only indexed triangle lists are accepted.
    if (streams == nullptr || mesh.indexBuffer == nullptr || mesh.primitiveType != MESH_PRIMITIVE_TRIANGLES)
        return false;
    const int positionStream = streams->FindStream(STREAM_USAGE_POSITION);
    const int uvStream = streams->FindStream(STREAM_USAGE_TEXCOORD0);
    // The strides must hold at least 3 and 2 floats, so each vertex's reads stay inside its own
    // bytes.
    if (positionStream < 0 || uvStream < 0 || streams->strides[positionStream] < int(3 * sizeof(float)) ||
        streams->strides[uvStream] < int(2 * sizeof(float)))
        return false;
    const int vertexCount = streams->vertexCount;
    // A negative vertex count gives empty arrays and no reads.
    std::vector<NVec3> positions(size_t(std::max(vertexCount, 0)));
    std::vector<NVec2> uvs(positions.size());
    // Each vertex's first floats of a stream, handed to the reader.
    auto readStream = [&](int stream, auto&& read) {
        const uint8_t* bytes = static_cast<const uint8_t*>(streams->LockStream(stream, false));
        // If the lock gives no pointer, the reader reports failure and there is no unlock.
        if (bytes == nullptr)
            return false;
        const size_t stride = size_t(streams->strides[stream]);
        for (int vertex = 0; vertex < vertexCount; ++vertex)
            read(size_t(vertex), reinterpret_cast<const float*>(bytes + size_t(vertex) * stride));
        streams->UnlockStream(stream);
        return true;
    };
    // && stops early: the u, v stream is never locked when the position stream fails.
    const bool complete =
        readStream(positionStream,
                   [&](size_t vertex, const float* position) { positions[vertex] = Placed(world, position); }) &&
        readStream(uvStream, [&](size_t vertex, const float* uv) { uvs[vertex] = NVec2(uv[0], uv[1]); });
    if (!complete)
        return false;
    const uint16_t* indices = LockIndexBuffer16(*mesh.indexBuffer);
    if (indices == nullptr)
        return false;
    const int indexCount = mesh.indexBuffer->indexCount;
    // Whole groups of three only; one or two indices left at the end are ignored.
    for (int first = 0; first + 2 < indexCount; first += 3) {
        TubeFaceTriangle triangle;
        bool valid = true;
        for (int corner = 0; corner < 3; ++corner) {
            const int index = indices[first + corner];
            // A triangle with any index outside the vertex range is dropped whole; the others are
            // kept.
            valid = valid && index < vertexCount;
            if (!valid)
                break;
            triangle.corners[corner] = positions[size_t(index)];
            triangle.uvs[corner] = uvs[size_t(index)];
        }
        if (valid)
            face.push_back(triangle);
    }
    UnlockIndexBuffer16(*mesh.indexBuffer);
    return !face.empty();
}

void TubeGlass::Update(const TubeGlassLighting& lighting)
{
    // Skips when there is no texture, or when this lighting equals the last bake's. The first call
    // after SetFace always bakes.
    if (glassTexture == nullptr || (hasBake && lighting == baked))
        return;
    // Recorded before the texture is locked, so a later call with equal lighting is skipped even
    // when the lock below fails.
    baked = lighting;
    hasBake = true;
    ++bakeCount;
    std::vector<float> rgb;
    BakeTubeGlass(face, lighting, kWidth, kHeight, rgb);
    float brightest = 0.0f;
    for (float value : rgb)
        brightest = std::max(brightest, value);
    // Example: brightest 0.02 gives toByte 12750, so a value of 0.01 becomes lround(127.5) = 128.
    // The shader multiplies it back by the scale, giving about 0.01.
    scale = brightest;
    uint8_t* texels = static_cast<uint8_t*>(glassTexture->Lock(0));
    if (texels == nullptr)
        return;
    // An all-black bake gives scale 0 and all-zero texels, with no division by zero.
    const float toByte = brightest > 0.0f ? 255.0f / brightest : 0.0f;
    for (size_t texel = 0; texel < size_t(kWidth) * size_t(kHeight); ++texel) {
        for (size_t channel = 0; channel < 3; ++channel) {
            // Negative values are clamped to 0 before the byte conversion.
            const float value = std::max(rgb[texel * 3 + channel], 0.0f);
            texels[texel * 4 + channel] = uint8_t(std::lround(value * toByte));
        }
        // Alpha is 255 on every texel.
        texels[texel * 4 + 3] = 255;
    }
    glassTexture->Unlock(0);
}
