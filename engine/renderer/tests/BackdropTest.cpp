// The console and menu backdrops: their quads (vertex colours read back from
// the GL buffer, indices, SetHeight), the console material's answers, and the
// console's drawn over a picture with the covered band read back. The menus'
// backdrop material is tested with the menus.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/tests/ScopedGameObject.h"

using namespace materialtest;

namespace {

// Asks for exact equality, element by element, with the index in any failure message.
void ExpectMatrixIsIdentity(const NMatrix& matrix) {
    const NMatrix identity = MatrixIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], identity[i]) << i;
}

// The back buffer height is fixed at 48 so that the material's answers and the drawn band fall on
// known numbers. TearDown puts the saved height back for later tests.
class BackdropTest : public EngineEffectsGLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        savedHeight = NBaseGame::GetInstance()->backBufferHeight;
        NBaseGame::GetInstance()->backBufferHeight = 48;
    }
    void TearDown() override {
        NBaseGame::GetInstance()->backBufferHeight = savedHeight;
        GLTest::TearDown();
    }

    // As a fixture member it is built before SetUp runs and destroyed after TearDown, so the game
    // object exists while the height is changed and restored.
    ScopedGameObject gameObject;

    // The bytes of one stream, read back through a read-write map.
    static std::vector<uint8_t> StreamBytes(NMesh& mesh, int stream) {
        NVertexStreamSet* set = mesh.streamSet;
        // The whole stream: stride x vertex count, which is 12 x 4 = 48 bytes for positions and 4
        // x 4 = 16 for colours.
        const size_t size = size_t(set->strides[stream]) * size_t(set->vertexCount);
        std::vector<uint8_t> bytes(size);
        // Mapped read-write (writeOnly false) so the bytes are read back as the buffer holds them.
        // A failed map gives an empty vector, which fails the size and content checks that follow.
        void* mapped = set->LockStream(stream, false);
        if (mapped == nullptr)
            return {};
        memcpy(bytes.data(), mapped, size);
        set->UnlockStream(stream);
        return bytes;
    }

    int savedHeight = 0;
};

TEST_F(BackdropTest, TheQuadsCarryTheirPositionsColoursAndIndices) {
    NConsoleBackdrop console;
    NMenuBackdrop menu;
    // The menu backdrop is passed through a console pointer, so both run the same checks on the
    // members they share.
    for (NConsoleBackdrop* backdrop : {&console, static_cast<NConsoleBackdrop*>(&menu)}) {
        ASSERT_NE(backdrop->streamSet, nullptr);
        ASSERT_NE(backdrop->indexBuffer, nullptr);
        EXPECT_EQ(backdrop->streamSet->streamCount, 2);
        EXPECT_EQ(backdrop->streamSet->vertexCount, 4);
        EXPECT_EQ(backdrop->streamSet->usages[0], STREAM_USAGE_POSITION);
        // Three floats of position and four bytes of colour per vertex, as the POSITION and COLOR
        // rows of the format table give.
        EXPECT_EQ(backdrop->streamSet->strides[0], 12);
        EXPECT_EQ(backdrop->streamSet->usages[1], STREAM_USAGE_COLOR);
        EXPECT_EQ(backdrop->streamSet->strides[1], 4);
        EXPECT_FALSE(backdrop->streamSet->dynamic);
        EXPECT_EQ(backdrop->primitiveType, uint32_t(MESH_PRIMITIVE_TRIANGLES));

        const std::vector<uint8_t> positionBytes = StreamBytes(*backdrop, 0);
        ASSERT_EQ(positionBytes.size(), 48u);
        float positions[12];
        memcpy(positions, positionBytes.data(), sizeof(positions));
        // Corners (-1, 0), (1, 0), (-1, 1), (1, 1): a band one unit tall across the full width,
        // whose height comes from the transform.
        const float expectedPositions[12] = {-1, 0, 0, 1, 0, 0, -1, 1, 0, 1, 1, 0};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(positions[i], expectedPositions[i]) << i;

        uint16_t* indices = LockIndexBuffer16(*backdrop->indexBuffer);
        ASSERT_NE(indices, nullptr);
        // Two triangles, 0-2-1 and 1-2-3, sharing the edge from vertex 1 to vertex 2.
        const uint16_t expectedIndices[6] = {0, 2, 1, 1, 2, 3};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(indices[i], expectedIndices[i]) << i;
        UnlockIndexBuffer16(*backdrop->indexBuffer);

        ExpectMatrixIsIdentity(backdrop->transform);
    }

    // Console: black at y 0, dark grey at y 1; alpha 255 left, 192 right.
    EXPECT_EQ(StreamBytes(console, 1),
              std::vector<uint8_t>({0, 0, 0, 255, 0, 0, 0, 192, 32, 32, 32, 255, 32, 32, 32, 192}));
    // Menu: black, alpha 128 at y 0 and 192 at y 1.
    EXPECT_EQ(StreamBytes(menu, 1),
              std::vector<uint8_t>({0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 192, 0, 0, 0, 192}));
}

TEST_F(BackdropTest, SetHeightScalesDownwardsAndFlattensDepth) {
    NConsoleBackdrop backdrop;
    backdrop.SetHeight(0.5f);
    NMatrix expected = MatrixIdentity();
    // Element 5 is the y scale: -0.5 maps the band's y range 0..1 onto 0..-0.5, downwards from the
    // top. Element 10 at zero sets every depth to 0.
    expected[5] = -0.5f;
    expected[10] = 0.0f;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(backdrop.transform[i], expected[i]) << i;

    // The backdrop answers the transform under "WVPMAT" and leaves the opacity to the material.
    // The material in turn does not answer "wvpMat".
    const Answer answer = Ask(backdrop, "WVPMAT");
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.setter, "matrix");
    EXPECT_EQ(answer.matrixValue[5], -0.5f);
    EXPECT_FALSE(Ask(backdrop, "BackdropOpacity").answered);
}

TEST_F(BackdropTest, TheMaterialAnswersTheScreenHeightAndItsOpacity) {
    NConsoleBackdropMaterial console;
    ASSERT_NE(console.defaultTechnique, nullptr);
    EXPECT_EQ(console.defaultTechnique->name, NHashedString("Backdrop"));

    // 2 / 48, about 0.0417, from the height SetUp put in place.
    EXPECT_FLOAT_EQ(Ask(console, "invHalfScreenHeight").floatValue, 2.0f / 48.0f);
    EXPECT_FLOAT_EQ(Ask(console, "BackdropOpacity").floatValue, 1.0f);
    EXPECT_FALSE(Ask(console, "wvpMat").answered);
}

TEST_F(BackdropTest, BackdropsDarkenTheBandTheirHeightCovers) {
    NConsoleBackdropMaterial material;
    NConsoleBackdrop console;
    console.material = &material;
    console.SetHeight(24.0f);  // the top half of 48 pixels
    NRenderTarget target(NHashedString("Backdrop Target"), 64, 48, TEXTURE_FORMAT_RGBA, false, false);
    // Drawn over opaque white, so every blend shows as a drop from 255.
    DrawIntoTarget(target, {&console}, NColor32(255, 255, 255, 255));
    const std::vector<uint32_t> pixels = TargetPixels(target);
    auto at = [&](int x, int y) { return PixelFromTop(pixels, 64, 48, x, y); };

    // Top edge: black, opaque on the left, 192/255 on the right.
    EXPECT_NEAR(Red(at(0, 0)), 0, 3);
    // Black at alpha 192 over white leaves 255 x (255 - 192) / 255 = 63.
    EXPECT_NEAR(Red(at(63, 0)), 63, 3);
    // Towards the bottom of the band the colour nears dark grey (32).
    EXPECT_NEAR(Red(at(0, 23)), 31, 3);
    // The colour runs from 0 at the top row to 32 at the band's edge. At row 23 the pixel centre
    // is 23.5 of 24 rows down, so 32 x 23.5 / 24 gives about 31.
    EXPECT_NEAR(Green(at(0, 23)), 31, 3);
    // Below the band the picture is untouched.
    EXPECT_EQ(at(0, 24), kWhite);
    EXPECT_EQ(at(63, 47), kWhite);
    console.material = nullptr;
    // Any GL error raised by the draw or the read-back fails the test here.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
