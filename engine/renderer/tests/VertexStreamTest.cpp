// Vertex streams, index buffers and draw calls on a real GL context: the
// attribute formats of the stream binding, the number of primitives each
// draw call produces (counted by GL's primitives-generated query) and the
// pixels drawn, and the guards that keep draws inside what is bound.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/renderer/GLObject.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/GLTestContext.h"

namespace {

// Each row pairs a usage value with the component count, GL type, normalized flag and bytes per
// component that the four format functions must return. The last four rows feed 15,
// STREAM_USAGE_NONE, 1000 and -3. Each of those must come back as -1 components, GL_FLOAT, not
// normalized and 0 bytes.
TEST(StreamUsageTest, FormatOfEachSemantic) {
    struct Row {
        int usage;
        int components;
        uint32_t glType;
        bool normalized;
        int bytes;
    };
    const Row rows[] = {
        {STREAM_USAGE_POSITION, 3, GL_FLOAT, false, 4},   {STREAM_USAGE_NORMAL, 3, GL_FLOAT, false, 4},
        {STREAM_USAGE_TANGENT, 3, GL_FLOAT, false, 4},    {STREAM_USAGE_BINORMAL, 3, GL_FLOAT, false, 4},
        {STREAM_USAGE_COLOR, 4, GL_UNSIGNED_BYTE, true, 1}, {STREAM_USAGE_TEXCOORD0, 2, GL_FLOAT, false, 4},
        {STREAM_USAGE_TEXCOORD7, 2, GL_FLOAT, false, 4},  {STREAM_USAGE_BLENDINDICES, 4, GL_UNSIGNED_BYTE, false, 1},
        {STREAM_USAGE_BLENDWEIGHT, 4, GL_FLOAT, false, 4}, {15, -1, GL_FLOAT, false, 0},
        {STREAM_USAGE_NONE, -1, GL_FLOAT, false, 0},       {1000, -1, GL_FLOAT, false, 0},
        {-3, -1, GL_FLOAT, false, 0},
    };
    for (const Row& row : rows) {
        const StreamUsage usage = StreamUsage(row.usage);
        EXPECT_EQ(GetStreamUsageComponentCount(usage), row.components) << row.usage;
        EXPECT_EQ(GetStreamUsageGLType(usage), row.glType) << row.usage;
        EXPECT_EQ(IsStreamUsageNormalized(usage), row.normalized) << row.usage;
        EXPECT_EQ(GetStreamUsageComponentBytes(usage), row.bytes) << row.usage;
    }
}

// Each row gives Create one bad input on a fresh set: a null array, zero or 17 streams, zero
// vertices, a stream with null data or stride 0, or a stride too large. Every one must fail, leave
// streamCount at 0 and leave no stream that FindStream can find.
TEST(StreamSetTest, CreateRefusesBadDescriptorsBeforeTouchingGL) {
    const float positions[9] = {};
    NVertStr good{positions, 12, STREAM_USAGE_POSITION, false};
    NVertStr noData{nullptr, 12, STREAM_USAGE_POSITION, false};
    NVertStr noStride{positions, 0, STREAM_USAGE_POSITION, false};
    // 1 << 30 bytes times the 3 vertices of its row is 3221225472, which is past the 2147483647 an
    // int can hold.
    NVertStr hugeStride{positions, 1 << 30, STREAM_USAGE_POSITION, false};
    // These are seventeen copies of the valid descriptor, so only the stream count can make that
    // row fail.
    std::vector<NVertStr> seventeen(17, good);
    struct Row {
        const char* what;
        const NVertStr* descriptors;
        int streams;
        int vertices;
    };
    const Row rows[] = {
        {"null descriptors", nullptr, 1, 3},   {"no streams", &good, 0, 3},
        {"17 streams", seventeen.data(), 17, 3}, {"no vertices", &good, 1, 0},
        {"null data", &noData, 1, 3},          {"stride 0", &noStride, 1, 3},
        {"size past int", &hugeStride, 1, 3},
    };
    for (const Row& row : rows) {
        NVertexStreamSet set;
        EXPECT_FALSE(set.Create(row.descriptors, row.streams, row.vertices)) << row.what;
        EXPECT_EQ(set.streamCount, 0) << row.what;
        EXPECT_EQ(set.FindStream(STREAM_USAGE_POSITION), -1) << row.what;
    }
}

// The shader multiplies the colour by step(-1.0, inUV.x), which is 1.0 for the quad's UVs of 0 and
// 1. The colour therefore reaches the fragment unchanged, while inUV stays used by the shader and
// remains an active attribute that glGetAttribLocation can find.
const char* const kVertexShader =
    "#version 120\n"
    "attribute vec3 inPos;\n"
    "attribute vec4 inColour;\n"
    "attribute vec2 inUV;\n"
    "varying vec4 colour;\n"
    "void main() {\n"
    "  colour = inColour * step(-1.0, inUV.x);\n"
    "  gl_PointSize = 1.0;\n"
    "  gl_Position = vec4(inPos, 1.0);\n"
    "}\n";
const char* const kFragmentShader =
    "#version 120\n"
    "varying vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";

// A full-viewport quad: triangle 0 covers the lower-right half, triangle 1
// the upper-left half.
const float kQuadPositions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
// Four vertices of opaque red at four bytes each, which matches the stride of 4 given to the
// colour stream in SetUp.
const uint8_t kQuadColours[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
// Only the step() factor in the vertex shader reads these UVs, and every value is at or above -1.
const float kQuadUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
// Two triangles, then the same two again: 12 indices.
const uint16_t kQuadIndices[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};

// Each test starts with the test program current and with the quad's three streams and its
// 12-index buffer created. TearDown checks that the GL object count is back to its value before
// those were made, so a test that creates more must release it too.
class StreamDrawTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        program = NGLTestContext::BuildProgram(kVertexShader, kFragmentShader);
        ASSERT_NE(program, 0u) << NGLTestContext::Error();
        pass.program = program;
        NameAttribute(STREAM_USAGE_POSITION, "inPos");
        NameAttribute(STREAM_USAGE_COLOR, "inColour");
        NameAttribute(STREAM_USAGE_TEXCOORD0, "inUV");
        glUseProgram(program);
        // Which streams get bound follows the attribute names of the current technique pass, as
        // the position-only pass in a later test shows, so the pass is set before any binding.
        renderer()->currentTechniquePass = &pass;
        // This drops any stream set the renderer still records as bound, before the test binds its
        // own.
        renderer()->ForgetBoundStreams();
        // Depth testing and culling are off so that both triangles reach the framebuffer whatever
        // their winding. TearDown turns both back on.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, NGLTestContext::kDefaultWidth, NGLTestContext::kDefaultHeight);
        // The count is taken before quad and indices are created, so TearDown's comparison covers
        // them too.
        objectsBefore = NGLObjMgr::GetObjectCount();

        const NVertStr streams[3] = {
            {kQuadPositions, 12, STREAM_USAGE_POSITION, false},
            {kQuadColours, 4, STREAM_USAGE_COLOR, false},
            {kQuadUVs, 8, STREAM_USAGE_TEXCOORD0, true},
        };
        // The set has 4 vertices. Only the UV stream is marked true, and a later test shows this
        // alone makes the whole set dynamic.
        ASSERT_TRUE(quad.Create(streams, 3, 4));
        ASSERT_TRUE(CreateIndexBuffer16(indices, kQuadIndices, 12, false));
    }

    // Objects are released in reverse order of creation, and then the GL state that SetUp changed
    // is put back.
    void TearDown() override {
        ReleaseIndexBuffer16(indices);
        quad.Release();
        renderer()->currentTechniquePass = nullptr;
        glUseProgram(0);
        glDeleteProgram(program);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        // Every buffer and declaration went back.
        EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore);
    }

    void NameAttribute(StreamUsage usage, const char* name) {
        pass.attributes.insert(NHashedString(name, true), usage);
    }

    void ClearToBlue() {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Primitives GL assembled while running draw.
    template <typename Draw>
    GLuint CountPrimitives(Draw draw) {
        // GL_QUERY_RESULT waits for the query to finish, so the count covers everything draw
        // issued. A draw that the renderer refuses issues nothing and reads back 0.
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        draw();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        return primitives;
    }

    GLint AttributeValue(const char* name, GLenum what) {
        // The value starts at -1 because a name the program lacks has location -1. Cast to GLuint,
        // that becomes an out-of-range index, and glGetVertexAttribiv then records an error and
        // writes nothing.
        GLint value = -1;
        glGetVertexAttribiv(GLuint(glGetAttribLocation(program, name)), what, &value);
        return value;
    }

    // These are the expected ReadPixel results for the quad's opaque red and for the blue of
    // ClearToBlue.
    static constexpr uint32_t kRed = 0xFF0000FF;
    static constexpr uint32_t kBlue = 0x0000FFFF;

    GLuint program = 0;
    NGLObjectTechniquePass pass;
    NVertexStreamSet quad;
    NIndexBuffer16 indices;
    int objectsBefore = 0;
};

TEST_F(StreamDrawTest, StreamsHoldTheirDataAndAreFoundByUsage) {
    EXPECT_EQ(quad.vertexCount, 4);
    EXPECT_EQ(quad.streamCount, 3);
    EXPECT_TRUE(quad.dynamic);
    EXPECT_EQ(quad.FindStream(STREAM_USAGE_COLOR), 1);
    EXPECT_EQ(quad.FindStream(STREAM_USAGE_NORMAL), -1);
    ASSERT_NE(quad.declaration, nullptr);
    // The declaration has one element per stream in the order given, so element 2 is the UV stream
    // with its stride of 8 bytes.
    EXPECT_EQ(quad.declaration->elements.count, 3u);
    EXPECT_EQ(quad.declaration->elements[2].stride, 8);

    // A read lock of stream 1 returns the colour bytes exactly as they were given at creation.
    // Indices 3 and -1 fall outside the three streams and give null.
    const void* colours = quad.LockStream(1, false);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(memcmp(colours, kQuadColours, sizeof(kQuadColours)), 0);
    quad.UnlockStream(1);
    EXPECT_EQ(quad.LockStream(3, false), nullptr);
    EXPECT_EQ(quad.LockStream(-1, false), nullptr);

    // Two streams of one usage: the first one is found.
    const float moreUVs[8] = {};
    // No descriptor here is marked true, so this set is not dynamic. The first TEXCOORD0 is at
    // index 1, and after Release no stream can be found at all.
    const NVertStr twice[3] = {
        {kQuadPositions, 12, STREAM_USAGE_POSITION, false},
        {kQuadUVs, 8, STREAM_USAGE_TEXCOORD0, false},
        {moreUVs, 8, STREAM_USAGE_TEXCOORD0, false},
    };
    NVertexStreamSet shared;
    ASSERT_TRUE(shared.Create(twice, 3, 4));
    EXPECT_FALSE(shared.dynamic);
    EXPECT_EQ(shared.FindStream(STREAM_USAGE_TEXCOORD0), 1);
    shared.Release();
    EXPECT_EQ(shared.FindStream(STREAM_USAGE_TEXCOORD0), -1);
}

// Binding records the set and its 4 vertices. Each named attribute must then be enabled with the
// size, type and normalized flag of its usage, and the colour arrives as normalized unsigned
// bytes, as in the usage table of the first test.
TEST_F(StreamDrawTest, EachStreamBindsWithTheFormatOfItsUsageAndStride) {
    renderer()->SetVertexStreams(&quad);
    EXPECT_EQ(renderer()->boundVertexStreams, &quad);
    EXPECT_EQ(renderer()->boundVertexCount, 4);
    struct Row {
        const char* attribute;
        GLint size;
        GLint type;
        GLint normalized;
    };
    const Row rows[] = {
        {"inPos", 3, GL_FLOAT, GL_FALSE},
        {"inColour", 4, GL_UNSIGNED_BYTE, GL_TRUE},
        {"inUV", 2, GL_FLOAT, GL_FALSE},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AttributeValue(row.attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE) << row.attribute;
        EXPECT_EQ(AttributeValue(row.attribute, GL_VERTEX_ATTRIB_ARRAY_SIZE), row.size) << row.attribute;
        EXPECT_EQ(AttributeValue(row.attribute, GL_VERTEX_ATTRIB_ARRAY_TYPE), row.type) << row.attribute;
        EXPECT_EQ(AttributeValue(row.attribute, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), row.normalized) << row.attribute;
    }

    // A pass that names only POSITION binds only that stream; what the
    // previous set enabled is disabled.
    NGLObjectTechniquePass positionOnly;
    positionOnly.program = program;
    positionOnly.attributes.insert(NHashedString("inPos", true), STREAM_USAGE_POSITION);
    renderer()->currentTechniquePass = &positionOnly;
    // The renderer's record of the bound set is dropped, and the same quad is then bound again
    // under the position-only pass.
    renderer()->ForgetBoundStreams();
    renderer()->SetVertexStreams(&quad);
    EXPECT_EQ(AttributeValue("inPos", GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(AttributeValue("inColour", GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
    EXPECT_EQ(AttributeValue("inUV", GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
    // The fixture's own pass is put back so that TearDown runs with it.
    renderer()->currentTechniquePass = &pass;
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(StreamDrawTest, AStreamWhoseStrideFitsNoFormatIsNotBound) {
    // Six bytes of colour per vertex: GL takes at most four components, so
    // it would refuse the pointer and keep reading the previous set's buffer.
    const uint8_t wideColours[24] = {};
    const NVertStr streams[2] = {
        {kQuadPositions, 12, STREAM_USAGE_POSITION, false},
        {wideColours, 6, STREAM_USAGE_COLOR, false},
    };
    NVertexStreamSet odd;
    ASSERT_TRUE(odd.Create(streams, 2, 4));
    // The quad is bound first so that inColour starts enabled. After the odd set is bound,
    // inColour must be off rather than still pointing at the quad's colours.
    renderer()->SetVertexStreams(&quad);
    renderer()->SetVertexStreams(&odd);
    EXPECT_EQ(AttributeValue("inPos", GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(AttributeValue("inColour", GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
    odd.Release();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// The 12 indices give 4 triangles, 6 lines or 12 points, and -1 means all of them. A count past
// what is bound is cut to it: 100 triangles become 4, 7 lines become 6 and 40 points become 12. A
// count of -5 draws nothing, and points with -1 draw 4, one per bound vertex.
TEST_F(StreamDrawTest, DrawCallsDrawTheRequestedPrimitivesWithinTheBoundIndices) {
    NRenderer* r = renderer();
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&indices);
    EXPECT_EQ(r->boundIndexCount, 12);
    struct Row {
        const char* what;
        void (NRenderer::*draw)(int);
        int count;
        GLuint primitives;
    };
    const Row rows[] = {
        {"triangles, all", &NRenderer::DrawIndexedTriangles, -1, 4},
        {"triangles, 2", &NRenderer::DrawIndexedTriangles, 2, 2},
        {"triangles, past the end", &NRenderer::DrawIndexedTriangles, 100, 4},
        {"triangles, negative", &NRenderer::DrawIndexedTriangles, -5, 0},
        {"lines, all", &NRenderer::DrawIndexedLines, -1, 6},
        {"lines, 3", &NRenderer::DrawIndexedLines, 3, 3},
        {"lines, past the end", &NRenderer::DrawIndexedLines, 7, 6},
        {"points, one per vertex", &NRenderer::DrawIndexedPoints, -1, 4},
        {"points, 5", &NRenderer::DrawIndexedPoints, 5, 5},
        {"points, past the end", &NRenderer::DrawIndexedPoints, 40, 12},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CountPrimitives([&] { (r->*row.draw)(row.count); }), row.primitives) << row.what;

    // Points for every vertex, but only two indices bound: two points.
    const uint16_t two[2] = {0, 1};
    NIndexBuffer16 pair;
    ASSERT_TRUE(CreateIndexBuffer16(pair, two, 2, false));
    r->SetIndexBuffer(&pair);
    // With 4 vertices and only 2 indices bound, DrawIndexedPoints(-1) is held to the smaller
    // count, which is 2.
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedPoints(-1); }), 2u);
    ReleaseIndexBuffer16(pair);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(StreamDrawTest, TrianglesDrawTheirPixels) {
    NRenderer* r = renderer();
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&indices);
    // Sampling two pixels in from the right and top edges and one from the others keeps both
    // sample points deep in their corners, far from the diagonal the two triangles share.
    const int right = NGLTestContext::kDefaultWidth - 2;
    const int top = NGLTestContext::kDefaultHeight - 2;

    ClearToBlue();
    // This draws only triangle 0, from indices 0, 1 and 2 at (-1,-1), (1,-1) and (1,1). The
    // lower-right corner turns red while the upper-left keeps the clear colour.
    r->DrawIndexedTriangles(1);
    EXPECT_EQ(NGLTestContext::ReadPixel(right, 1), kRed);
    EXPECT_EQ(NGLTestContext::ReadPixel(1, top), kBlue);

    ClearToBlue();
    // With -1 all four triangles are drawn, which covers the quad twice, so the upper-left corner
    // turns red as well.
    r->DrawIndexedTriangles(-1);
    EXPECT_EQ(NGLTestContext::ReadPixel(right, 1), kRed);
    EXPECT_EQ(NGLTestContext::ReadPixel(1, top), kRed);
}

TEST_F(StreamDrawTest, AnEmptyHolderUnbindsInsteadOfKeepingTheLastMeshsIndices) {
    NRenderer* r = renderer();
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&indices);
    // This holder was never created. Binding it clears both the renderer's record and GL's element
    // buffer binding, and afterwards every kind of draw produces nothing and leaves the clear
    // colour.
    NIndexBuffer16 empty;
    r->SetIndexBuffer(&empty);
    EXPECT_EQ(r->boundIndexBuffer, nullptr);
    EXPECT_EQ(r->boundIndexCount, 0);
    GLint elementBuffer = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(elementBuffer, 0);

    ClearToBlue();
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 0u);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedLines(-1); }), 0u);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedPoints(-1); }), 0u);
    EXPECT_EQ(NGLTestContext::ReadPixel(1, 1), kBlue);

    // A null holder does the same.
    r->SetIndexBuffer(&indices);
    r->SetIndexBuffer(nullptr);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 0u);
}

TEST_F(StreamDrawTest, IndicesPastTheBoundVerticesAreNotDrawn) {
    NRenderer* r = renderer();
    const uint16_t pastTheEnd[6] = {0, 1, 2, 0, 2, 4};  // the quad has vertices 0 to 3
    NIndexBuffer16 bad;
    ASSERT_TRUE(CreateIndexBuffer16(bad, pastTheEnd, 6, false));
    // maxIndex is the largest index in the buffer, here 4, one past the quad's last vertex 3.
    // Every draw is therefore refused, even DrawIndexedPoints(1), which would read only index 0.
    EXPECT_EQ(bad.maxIndex, 4);
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&bad);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 0u);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedPoints(1); }), 0u);

    // Rewriting the indices through a lock is checked again at the unlock.
    uint16_t* written = LockIndexBuffer16(bad);
    ASSERT_NE(written, nullptr);
    written[5] = 3;
    UnlockIndexBuffer16(bad);
    // With index 5 now set to 3, the largest index is 3, inside the 4 vertices, and the 12 rows of
    // the first six indices draw their 2 triangles.
    EXPECT_EQ(bad.maxIndex, 3);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 2u);

    written = LockIndexBuffer16(bad);
    ASSERT_NE(written, nullptr);
    // An index of 60000 is far past the 4 vertices, and the unlock makes every draw refused again.
    written[0] = 60000;
    UnlockIndexBuffer16(bad);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 0u);
    // Releasing the buffer that is currently bound also clears the renderer's record of it.
    ReleaseIndexBuffer16(bad);
    EXPECT_EQ(r->boundIndexBuffer, nullptr);
}

// This creates a second index buffer, then locks and unlocks it. GL's element buffer binding must
// still be the quad's, and a draw must still give the 4 triangles of its 12 indices.
TEST_F(StreamDrawTest, WorkOnAnotherIndexBufferKeepsTheBoundOne) {
    NRenderer* r = renderer();
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&indices);
    NIndexBuffer16 other;
    const uint16_t three[3] = {0, 2, 3};
    ASSERT_TRUE(CreateIndexBuffer16(other, three, 3, true));
    uint16_t* written = LockIndexBuffer16(other);
    ASSERT_NE(written, nullptr);
    UnlockIndexBuffer16(other);

    GLint elementBuffer = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(GLuint(elementBuffer), indices.buffer->id);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 4u);
    ReleaseIndexBuffer16(other);
}

TEST_F(StreamDrawTest, ReleasedBuffersStopBeingBound) {
    NRenderer* r = renderer();
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&indices);

    // Rebuilt in the same holder: the next bind binds the new buffer.
    ReleaseIndexBuffer16(indices);
    // The holder is then re-created with only the first 6 indices and bound again, which gives a
    // count of 6 and 2 triangles.
    EXPECT_EQ(r->boundIndexBuffer, nullptr);
    ASSERT_TRUE(CreateIndexBuffer16(indices, kQuadIndices, 6, false));
    r->SetIndexBuffer(&indices);
    EXPECT_EQ(r->boundIndexCount, 6);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 2u);

    // A released stream set leaves nothing enabled to read from.
    quad.Release();
    // Releasing the bound set clears boundVertexStreams and boundVertexCount. A draw with the
    // indices still bound then produces nothing.
    EXPECT_EQ(r->boundVertexStreams, nullptr);
    EXPECT_EQ(r->boundVertexCount, 0);
    EXPECT_EQ(AttributeValue("inPos", GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
    EXPECT_EQ(CountPrimitives([&] { r->DrawIndexedTriangles(-1); }), 0u);
}

// Nothing but the stream's new contents changes here, so the green pixel shows that the unlock
// reached the buffer the draw reads.
TEST_F(StreamDrawTest, DynamicStreamsAreRewrittenInPlace) {
    NRenderer* r = renderer();
    r->SetVertexStreams(&quad);
    r->SetIndexBuffer(&indices);
    // The set is dynamic (its UV stream is): a write-only map; rewrite the
    // colours green, every byte of them.
    uint8_t* colours = static_cast<uint8_t*>(quad.LockStream(1, true));
    ASSERT_NE(colours, nullptr);
    // Four vertices times 4 bytes means all 16 colour bytes are written. The full-viewport draw
    // must then show green at (5, 5).
    for (int i = 0; i < 4; ++i) {
        const uint8_t green[4] = {0, 255, 0, 255};
        memcpy(colours + i * 4, green, 4);
    }
    quad.UnlockStream(1);
    ClearToBlue();
    r->DrawIndexedTriangles(-1);
    EXPECT_EQ(NGLTestContext::ReadPixel(5, 5), 0x00FF00FFu);
}

}  // namespace
