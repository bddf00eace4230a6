// The depth backdrop: the entity the game object makes, its quad in the
// backdrop group with the material the quad owns, the material's colour drawn
// over black and read back, and the clean-up when the entity goes.

#include <gtest/gtest.h>

#include "engine/entities/DepthBackdrop.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Core.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/BaseGame.h"

using namespace materialtest;

namespace {

// The destructors below increment these counters; SetUp resets them to zero for each test.
int gQuadsDeleted = 0;
int gMaterialsDeleted = 0;

class CountedQuad : public NDepthBackdropQuad {
public:
    ~CountedQuad() override { ++gQuadsDeleted; }
};

class CountedMaterial : public NDepthBackdropMaterial {
public:
    ~CountedMaterial() override { ++gMaterialsDeleted; }
};

// The engine's backdrop entity, with its quad and material counted.
class BackdropGame : public NBaseGame {
public:
    // These overrides hand out counted subclasses, so the tests can see when the entity frees its
    // quad and material.
    NRenderable* GetNewDepthBackdropRenderable() override { return new CountedQuad(); }
    NMaterial* GetNewDepthBackdropMaterial() override { return new CountedMaterial(); }
};

class DepthBackdropTest : public EngineEffectsGLTest {
protected:
    void SetUp() override {
        EngineEffectsGLTest::SetUp();
        // Whatever core instance is installed is deleted (deleting null does nothing), so NCore
        // then returns the backdrop game.
        delete NCore::PeekInstance();
        game = new BackdropGame();
        NCore::SetInstance(game);
        // The backdrop group must exist before any entity is made, since the entity adds its quad
        // to it.
        renderer()->CreateRenderGroup(game->GetDefaultBackdropGroupName());
        gQuadsDeleted = 0;
        gMaterialsDeleted = 0;
    }
    void TearDown() override {
        // The group is destroyed while game is still alive, because its name comes from game.
        renderer()->DestroyRenderGroup(game->GetDefaultBackdropGroupName());
        delete game;
        EngineEffectsGLTest::TearDown();
    }

    NRenderGroup* BackdropGroup() { return renderer()->FindRenderGroup(game->GetDefaultBackdropGroupName()); }

    BackdropGame* game = nullptr;
};

TEST_F(DepthBackdropTest, TheEntityHoldsItsQuadInTheBackdropGroupUntilItIsDestroyed) {
    NEntity* entity = game->GetNewDepthBackdropEntity();
    ASSERT_NE(Cast<NDepthBackdrop>(entity), nullptr);
    EXPECT_EQ(entity->GetClassName(), NHashedString("NDepthBackdrop"));
    EXPECT_TRUE(entity->IsA(NEntity::StaticGetClassName()));

    NRenderableComponent* renderables = entity->GetComponent<NRenderableComponent>();
    ASSERT_NE(renderables, nullptr);
    // The quad is stored under the default, empty NHashedString key.
    NRenderableInterface* stored = renderables->GetRenderable(NHashedString());
    CountedQuad* quad = dynamic_cast<CountedQuad*>(stored);
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(BackdropGroup()->renderables.count, 1u);
    EXPECT_EQ(BackdropGroup()->renderables[0], stored);
    // The quad's material is a CountedMaterial, so the quad got it through the game's virtual
    // getter.
    EXPECT_NE(dynamic_cast<CountedMaterial*>(quad->material), nullptr);

    ASSERT_NE(quad->streamSet, nullptr);
    EXPECT_EQ(quad->streamSet->streamCount, 2);
    // 4 vertices and 6 indices make two triangles, one quad.
    EXPECT_EQ(quad->streamSet->vertexCount, 4);
    EXPECT_EQ(quad->streamSet->usages[0], STREAM_USAGE_POSITION);
    EXPECT_EQ(quad->streamSet->usages[1], STREAM_USAGE_TEXCOORD0);
    ASSERT_NE(quad->indexBuffer, nullptr);
    EXPECT_EQ(quad->indexBuffer->indexCount, 6);

    // Deleting the entity takes the quad out of the group and deletes both the quad and its
    // material, once each.
    delete entity;
    EXPECT_EQ(BackdropGroup()->renderables.count, 0u);
    EXPECT_EQ(gQuadsDeleted, 1);
    EXPECT_EQ(gMaterialsDeleted, 1);
}

TEST_F(DepthBackdropTest, TheMaterialDrawsHalfMidGreyOverWhatIsBehind) {
    NDepthBackdropMaterial material;
    const Answer colour = Ask(material, "backdropcolor");
    EXPECT_TRUE(colour.answered);
    EXPECT_EQ(colour.setter, "vector");
    EXPECT_EQ(colour.vectorValue.x, 0.5f);
    EXPECT_EQ(colour.vectorValue.y, 0.5f);
    EXPECT_EQ(colour.vectorValue.z, 0.5f);
    EXPECT_EQ(colour.vectorValue.w, 0.5f);
    // The material answers only backdropcolor; wvpMat is left unanswered.
    EXPECT_FALSE(Ask(material, "wvpMat").answered);

    // Depth is cleared to the far plane, where the quad lies: it covers the
    // whole view, half of mid grey over the black clear.
    NDepthBackdropQuad quad;
    NRenderTarget target(NHashedString("Depth Backdrop Target"), 8, 8, TEXTURE_FORMAT_RGBA, false, false);
    // Alpha 0.5 over a black clear: 0.5 * (0.5 * 255) + 0.5 * 0 ≈ 64 in each channel.
    DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
    const std::vector<uint32_t> pixels = TargetPixels(target);
    // These are the first and last pixels of the top row, one interior pixel and the last pixel of
    // the 8 by 8 target.
    for (int index : {0, 7, 27, 63}) {
        SCOPED_TRACE(index);
        EXPECT_NEAR(Red(pixels[size_t(index)]), 64, 1);
        EXPECT_NEAR(Green(pixels[size_t(index)]), 64, 1);
        EXPECT_NEAR(Blue(pixels[size_t(index)]), 64, 1);
    }
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
    // The quad still holds its counted material here, so nothing has been deleted yet.
    EXPECT_EQ(gMaterialsDeleted, 0);
}

TEST_F(DepthBackdropTest, TheEnginesGettersMakeTheEnginesClasses) {
    // The engine's own answers, past the test game's overrides.
    NMaterial* material = game->NBaseGame::GetNewDepthBackdropMaterial();
    EXPECT_NE(dynamic_cast<NDepthBackdropMaterial*>(material), nullptr);
    delete material;
    NRenderable* quad = game->NBaseGame::GetNewDepthBackdropRenderable();
    EXPECT_NE(dynamic_cast<NDepthBackdropQuad*>(quad), nullptr);
    // The quad's material is still a CountedMaterial, because the quad's constructor calls the
    // virtual getter, which reaches the override.
    EXPECT_NE(dynamic_cast<CountedMaterial*>(quad->material), nullptr) << "the quad asks the game for its material";
    delete quad;
    // Only the quad's counted material is counted; the plain material deleted above has no
    // counter.
    EXPECT_EQ(gMaterialsDeleted, 1);
}

}  // namespace
