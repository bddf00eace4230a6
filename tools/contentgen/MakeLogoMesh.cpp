// make_logo_mesh: writes the studio splash's 3D logo, "zlt.m3d".
//
//     make_logo_mesh OUTPUT.m3d
//
// The logo is a flat-shaded extruded emblem: the block letters Z, L and T
// inside an elongated hexagonal frame, every piece a convex prism with its own
// vertices per face (so edges stay sharp). Streams: POSITION, NORMAL,
// TEXCOORD0, with the tangent-frame flag on so that the reader adds TANGENT.
//
// Placement follows the splash camera: it ends looking down -z at
// (-0.425, -0.0875, 0) with its own up along +x, so the emblem is laid out in
// a 2-D plane (X to the right on screen, Y up) and turned into world space as
// x = Y, y = -X, with the front faces toward +z. The camera starts behind the
// emblem, so the prisms are closed.

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/renderer/M3D.h"
#include "engine/renderer/VertexStream.h"

namespace {

struct Point {
    float x, y;
};

struct Direction {
    float x, y, z;
};

// The emblem's centre on screen: the splash camera's final target, in
// emblem coordinates.
constexpr Point kCentre = {0.0875f, -0.425f};
constexpr float kLetterHalfDepth = 0.2f;
constexpr float kFrameHalfDepth = 0.12f;
constexpr float kTextureScale = 0.5f;  // texture repeats every two units

class LogoBuilder {
public:
    // A convex polygon given counter-clockwise, extruded from -halfDepth to
    // +halfDepth.
    void AddPrism(const std::vector<Point>& outline, float halfDepth) {
        const int count = int(outline.size());
        // Front (+z), then back (-z, reversed).
        const int front = VertexCount();
        for (const Point& p : outline)
            AddVertex(p, halfDepth, {0, 0, 1}, p.x * kTextureScale, p.y * kTextureScale);
        for (int i = 1; i + 1 < count; ++i)
            AddTriangle(front, front + i, front + i + 1);
        const int back = VertexCount();
        for (int i = count - 1; i >= 0; --i)
            AddVertex(outline[size_t(i)], -halfDepth, {0, 0, -1}, -outline[size_t(i)].x * kTextureScale,
                      outline[size_t(i)].y * kTextureScale);
        for (int i = 1; i + 1 < count; ++i)
            AddTriangle(back, back + i, back + i + 1);
        // Sides, each facing out of its edge.
        float along = 0.0f;
        for (int i = 0; i < count; ++i) {
            const Point& a = outline[size_t(i)];
            const Point& b = outline[size_t((i + 1) % count)];
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            const Direction normal = {dy / length, -dx / length, 0.0f};
            const float u0 = along * kTextureScale;
            const float u1 = (along + length) * kTextureScale;
            const float v0 = -halfDepth * kTextureScale;
            const float v1 = halfDepth * kTextureScale;
            const int first = VertexCount();
            AddVertex(a, -halfDepth, normal, u0, v0);
            AddVertex(b, -halfDepth, normal, u1, v0);
            AddVertex(b, halfDepth, normal, u1, v1);
            AddVertex(a, halfDepth, normal, u0, v1);
            AddTriangle(first, first + 1, first + 2);
            AddTriangle(first, first + 2, first + 3);
            along += length;
        }
    }

    // An axis-aligned box from (left, bottom) to (right, top).
    void AddBox(float left, float bottom, float right, float top, float halfDepth) {
        AddPrism({{left, bottom}, {right, bottom}, {right, top}, {left, top}}, halfDepth);
    }

    int VertexCount() const { return int(positions.size() / 3); }

    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<uint16_t> indices;

private:
    // Emblem coordinates to world space (a quarter turn about z, which keeps
    // the winding).
    void AddVertex(const Point& p, float z, const Direction& normal, float u, float v) {
        const float x = p.x + kCentre.x;
        const float y = p.y + kCentre.y;
        positions.insert(positions.end(), {y, -x, z});
        normals.insert(normals.end(), {normal.y, -normal.x, normal.z});
        texCoords.insert(texCoords.end(), {u, v});
    }
    void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)}); }
};

// Block letters on a grid of stroke 1, 4 units tall, placed at an x offset.
void AddLetters(LogoBuilder& logo, float scale, float left, float bottom) {
    auto box = [&](float x0, float y0, float x1, float y1, float offset) {
        logo.AddBox(left + (offset + x0) * scale, bottom + y0 * scale, left + (offset + x1) * scale,
                    bottom + y1 * scale, kLetterHalfDepth);
    };
    auto quad = [&](std::vector<Point> corners, float offset) {
        for (Point& p : corners)
            p = {left + (offset + p.x) * scale, bottom + p.y * scale};
        logo.AddPrism(corners, kLetterHalfDepth);
    };
    // Z: two bars and the diagonal between them.
    box(0.0f, 3.0f, 3.0f, 4.0f, 0.0f);
    box(0.0f, 0.0f, 3.0f, 1.0f, 0.0f);
    quad({{0.0f, 1.0f}, {1.2f, 1.0f}, {3.0f, 3.0f}, {1.8f, 3.0f}}, 0.0f);
    // L.
    box(0.0f, 0.0f, 1.0f, 4.0f, 3.6f);
    box(1.0f, 0.0f, 2.6f, 1.0f, 3.6f);
    // T.
    box(0.0f, 3.0f, 3.0f, 4.0f, 6.8f);
    box(1.0f, 0.0f, 2.0f, 3.0f, 6.8f);
}

// An elongated hexagon ring, one prism per side.
void AddFrame(LogoBuilder& logo, float halfWidth, float halfHeight, float slant, float thickness) {
    const Point outer[6] = {{-halfWidth, 0.0f},
                            {-halfWidth + slant, -halfHeight},
                            {halfWidth - slant, -halfHeight},
                            {halfWidth, 0.0f},
                            {halfWidth - slant, halfHeight},
                            {-halfWidth + slant, halfHeight}};
    // The inner outline: each corner moved inward along its bisector far
    // enough that every side is `thickness` thick.
    Point inner[6];
    for (int i = 0; i < 6; ++i) {
        const Point& previous = outer[(i + 5) % 6];
        const Point& corner = outer[i];
        const Point& next = outer[(i + 1) % 6];
        auto inwardNormal = [](const Point& a, const Point& b) {
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            return Point{-dy / length, dx / length};
        };
        const Point n1 = inwardNormal(previous, corner);
        const Point n2 = inwardNormal(corner, next);
        const Point bisector = {n1.x + n2.x, n1.y + n2.y};
        const float along = thickness / (bisector.x * n1.x + bisector.y * n1.y);
        inner[i] = {corner.x + bisector.x * along, corner.y + bisector.y * along};
    }
    for (int i = 0; i < 6; ++i) {
        const int next = (i + 1) % 6;
        logo.AddPrism({outer[i], outer[next], inner[next], inner[i]}, kFrameHalfDepth);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.m3d\n", argv[0]);
        return 2;
    }
    LogoBuilder logo;
    // Letters 9.8 grid units wide and 4 tall: 4.12 x 1.68 world units.
    const float scale = 0.42f;
    AddLetters(logo, scale, -9.8f * scale * 0.5f, -2.0f * scale);
    AddFrame(logo, 2.85f, 1.5f, 0.7f, 0.22f);

    const int vertexCount = logo.VertexCount();
    const NVertStr streams[3] = {{logo.positions.data(), 12, STREAM_USAGE_POSITION, false},
                                 {logo.normals.data(), 12, STREAM_USAGE_NORMAL, false},
                                 {logo.texCoords.data(), 8, STREAM_USAGE_TEXCOORD0, false}};
    NM3DHeader record;
    if (vertexCount > 65536
        || !FillM3DHeaderFromData(streams, 3, vertexCount, logo.indices.data(), int(logo.indices.size()), record)) {
        fprintf(stderr, "%s: the logo does not fit a model record\n", argv[0]);
        return 1;
    }
    record.tangentFrameFlag = 1;
    if (!SaveM3D(argv[1], record)) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
