// The sprite component: what its definition builds (and what it does not),
// who owns the sprite, and its answers to the sprite's per-draw questions:
// the matrices and the anaglyph parameters.

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/entities/tests/SceneTestSupport.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Sprite.h"
#include "engine/renderer/Texture.h"

using materialtest::Answer;
using materialtest::Ask;

namespace {

// Builds a Sprite definition node that carries both keys the component needs. The defaults name
// the test sheet and the sheet4.bmp fixture, which the tests below measure as 64 by 64.
NDefFileNode SheetNode(const char* name = "Sprite Test Sheet", const char* sheet = "sheet4.bmp")
{
    return MakeNode("Sprite", {{"Name", name}, {"Sheet", sheet}});
}

class SpriteComponentTest : public SceneGLTest {};

TEST_F(SpriteComponentTest, BothKeysAreNeededToBuildASprite)
{
    // Each node lacks a usable key: only a name, only a sheet, an empty name, or the dummy node
    // with no keys at all. None of them may build a sprite, measure a sheet, add to the group or
    // register anything.
    const NDefFileNode halves[] = {
        MakeNode("Sprite", {{"Name", "Sprite Test Sheet"}}),
        MakeNode("Sprite", {{"Sheet", "sheet4.bmp"}}),
        MakeNode("Sprite", {{"Name", ""}, {"Sheet", "sheet4.bmp"}}),
        NDefFileNode::GetDummyNode(),
    };
    for (const NDefFileNode& node : halves) {
        // A fresh entity for each case, with a renderable component present, so an empty register
        // comes from ReadDef refusing the node and not from there being nowhere to register.
        NEntity entity;
        entity.AddComponent<NRenderableComponent>();
        NSpriteComponent* sprite = entity.AddComponent<NSpriteComponent>();
        sprite->ReadDef(node);
        EXPECT_EQ(sprite->GetSprite(), nullptr);
        EXPECT_EQ(sprite->GetSheetSize().x, 0.0f);
        EXPECT_EQ(sprite->GetSheetSize().y, 0.0f);
        // The group count is checked on every pass, so a sprite left over by an earlier case would
        // also fail here.
        EXPECT_EQ(SpriteGroup()->renderables.count, 0u);
        // The empty hashed string is the unnamed slot where a built sprite is registered, as the
        // next test shows.
        EXPECT_EQ(entity.GetComponent<NRenderableComponent>()->GetRenderable(NHashedString()), nullptr);
    }
}

TEST_F(SpriteComponentTest, TheSpriteIsBoundToTheGamesMeshAndMaterialAndTexturedFromTheSheet)
{
    // The quad and material live on the stack and are handed to the game by address. The entity's
    // inner scope makes it go, and its sprite with it, before they do.
    NMesh quad;
    NMaterial material;
    game->spriteTemplate = &quad;
    game->spriteMaterial = &material;
    {
        NEntity entity;
        NRenderableComponent* renderables = entity.AddComponent<NRenderableComponent>();
        NSpriteComponent* component = entity.AddComponent<NSpriteComponent>();
        component->ReadDef(SheetNode());
        NSprite* sprite = component->GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetTemplate(), &quad);
        EXPECT_EQ(sprite->GetMaterial(), &material);
        EXPECT_EQ(sprite->GetParentInformant(), static_cast<NShaderParamInformant*>(component));
        EXPECT_EQ(sprite->textureKey, NHashedString("sprite test sheet")) << "the name is the cache key";
        // The 64 x 64 sheet size is read from the loaded sheet. It stays 0 when there is no
        // renderable component, as the next test shows.
        EXPECT_EQ(component->GetSheetSize().x, 64.0f);
        EXPECT_EQ(component->GetSheetSize().y, 64.0f);
        EXPECT_EQ(renderables->GetRenderable(NHashedString()), sprite);

        // A second reading replaces the sprite: one in the group and the register.
        component->ReadDef(SheetNode());
        // The second ReadDef took the first sprite out of both the group and the register, so each
        // holds only the new one.
        ASSERT_EQ(SpriteGroup()->renderables.count, 1u);
        EXPECT_EQ(SpriteGroup()->renderables[0], component->GetSprite());
        EXPECT_EQ(renderables->GetRenderable(NHashedString()), component->GetSprite());
        EXPECT_EQ(renderables->GetRenderableName(component->GetSprite()), NHashedString());
        // A count of 1 after two readings shows that the replaced sprite released its reference to
        // the sheet. The lookup here uses a different case from the key checked above and still
        // finds the same entry.
        EXPECT_EQ(NTexMgr::GetInstance()->GetRefCount(NHashedString("Sprite Test Sheet")), 1);

        // Saved state passes the dummy node, which keeps the sprite.
        NSprite* kept = component->GetSprite();
        // The dummy node leaves the built sprite in place; the kept pointer catches a rebuild.
        component->LoadSerialData(NDefFileNode::GetDummyNode());
        EXPECT_EQ(component->GetSprite(), kept);

        // The register owns it: the entity's renderables go with it.
        renderables->DestroyRenderables();
        // Destroying the renderables deletes the sprite, which takes it out of the group and drops
        // the quad's instance count to 0.
        EXPECT_EQ(SpriteGroup()->renderables.count, 0u);
        EXPECT_EQ(quad.instanceCount, 0) << "the sprite was deleted";
    }
    // Once the entity has gone, the sheet's texture reference is gone too.
    EXPECT_EQ(NTexMgr::GetInstance()->GetRefCount(NHashedString("Sprite Test Sheet")), 0);
}

TEST_F(SpriteComponentTest, WithoutARenderableComponentTheSpriteStaysUntexturedAndGoesWithTheComponent)
{
    NMesh quad;
    game->spriteTemplate = &quad;
    {
        NEntity entity;
        NSpriteComponent* component = entity.AddComponent<NSpriteComponent>();
        component->ReadDef(SheetNode());
        ASSERT_NE(component->GetSprite(), nullptr);
        // With no renderable component the sprite is still built and grouped, but nothing loads
        // the sheet: it has no texture and the sheet size stays 0.
        EXPECT_EQ(component->GetSprite()->texture, nullptr);
        EXPECT_EQ(component->GetSheetSize().x, 0.0f);
        ASSERT_EQ(SpriteGroup()->renderables.count, 1u);
        EXPECT_EQ(quad.instanceCount, 1);

        component->ReadDef(SheetNode());
        EXPECT_EQ(SpriteGroup()->renderables.count, 1u);
        // Here the component owns the sprite, so a second reading deletes the first one and the
        // quad's instance count stays at 1.
        EXPECT_EQ(quad.instanceCount, 1) << "the first sprite was deleted";
    }
    // The component's own destruction, with the entity, deletes the last sprite.
    EXPECT_EQ(SpriteGroup()->renderables.count, 0u);
    EXPECT_EQ(quad.instanceCount, 0);
}

TEST_F(SpriteComponentTest, WithoutSpatialCameraOrAnimationTheMatricesAreTheIdentity)
{
    NEntity entity;
    NSpriteComponent* component = entity.AddComponent<NSpriteComponent>();
    for (const char* name : {"wvpMat", "uvMat"}) {
        SCOPED_TRACE(name);
        // Ask puts the name to the component as a shader parameter informant. It returns whether
        // it was answered, which setter was used and the value.
        const Answer answer = Ask(*component, name);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.setter, "matrix");
        ExpectSameMatrix(answer.matrixValue, MatrixIdentity());
    }
    // A spatial component alone, or a camera component alone, is not enough.
    entity.AddComponent<NSpatialComponent>()->SetPosition(NVec3(5.0f, 6.0f, 7.0f));
    // A spatial component without a camera component still gives the identity.
    ExpectSameMatrix(Ask(*component, "wvpMat").matrixValue, MatrixIdentity());
}

TEST_F(SpriteComponentTest, TheWorldMatrixIsSnappedToTheCameraAndTheFrameComesFromTheAnimation)
{
    NEntity entity;
    NRenderableComponent* renderables = entity.AddComponent<NRenderableComponent>();
    NSpatialComponent* spatial = entity.AddComponent<NSpatialComponent>();
    spatial->SetPosition(NVec3(10.3f, 20.6f, 0.0f));
    spatial->SnapSpatialHistory();
    NCameraComponent* view = entity.AddComponent<NCameraComponent>();
    view->ReadDef(MakeNode("Camera"));
    // A bare Camera node binds the component to the game's own camera, so moving game->camera
    // moves the view asked about below.
    ASSERT_EQ(view->GetCamera(), &game->camera);
    game->camera.SetPosition(NVec3(-3.0f, 0.25f, 0.5f));
    NSpriteComponent* component = entity.AddComponent<NSpriteComponent>();
    component->ReadDef(SheetNode());

    // Without an animation the quad is drawn at the whole sheet's size.
    const NMatrix snappedView =
        MatrixMultiply(spatial->GetSnappedWorldMatrix(true, game->camera.position), game->camera.GetViewProjectionMatrix());
    // The quad is scaled to the sheet's 64 x 64 pixels first, then placed by the snapped world
    // matrix, then projected.
    ExpectSameMatrix(Ask(*component, "wvpMat").matrixValue,
                     MatrixMultiply(MatrixScale(NVec3(64.0f, 64.0f, 1.0f)), snappedView));

    NAnimComponent* anim = entity.AddComponent<NAnimComponent>();
    // One frame at x 16, y 32, 16 wide and 16 high, cut from the 64-pixel sheet.
    anim->ReadDef(MakeNode("Anim", {}, {MakeNode("Sequence", {{"Name", "Run"}, {"Duration", "1"},
                                                              {"StartPlaying", "True"}},
                                                 {MakeNode("Frame", {{"X", "16"}, {"Y", "32"}, {"W", "16"},
                                                                     {"H", "16"}})})}));
    // Asked through the sprite, as the render loop asks.
    const Answer uv = Ask(*component->GetSprite(), "uvMat");
    // Asked through the sprite, the question reaches the component as the sprite's parent
    // informant.
    EXPECT_TRUE(uv.answered);
    ExpectSameMatrix(uv.matrixValue, anim->GetUVMatrix());
    // Scale 16 / 64 = 0.25; translation 16 / 64 = 0.25 across and 32 / 64 = 0.5 down.
    EXPECT_FLOAT_EQ(uv.matrixValue[0], 0.25f);
    EXPECT_FLOAT_EQ(uv.matrixValue[12], 0.25f);
    EXPECT_FLOAT_EQ(uv.matrixValue[13], 0.5f);
    // The quad takes the frame's size in pixels, times the spatial scale.
    ExpectSameMatrix(Ask(*component->GetSprite(), "wvpMat").matrixValue,
                     MatrixMultiply(MatrixScale(NVec3(16.0f, 16.0f, 1.0f)), snappedView));
    // The spatial scale multiplies after the frame scale, so the quad becomes 32 x 8 units.
    spatial->SetScale(NVec3(2.0f, 0.5f, 1.0f));
    spatial->SnapSpatialHistory();
    const NMatrix scaled = Ask(*component->GetSprite(), "wvpMat").matrixValue;
    ExpectSameMatrix(scaled, MatrixMultiply(MatrixMultiply(MatrixScale(NVec3(16.0f, 16.0f, 1.0f)),
                                                           spatial->GetSnappedWorldMatrix(true, game->camera.position)),
                                            game->camera.GetViewProjectionMatrix()));
    // The renderables are destroyed before the entity leaves the scope.
    renderables->DestroyRenderables();
}

TEST_F(SpriteComponentTest, TheAnaglyphParametersFollowTheGameAndTheEntitysDepth)
{
    // These are references into the game's anaglyph settings. They are changed here and restored
    // at the end so that later tests see the old values.
    float& distance = game->HACK_GetAnaglyphDistance();
    float& offset = game->HACK_GetAnaglyphDistanceOffset();
    float& desat = game->HACK_GetAnaglyphDesat();
    NVec4& colour = game->HACK_GetAnaglyphColor();
    NVec4& gamma = game->HACK_GetAnaglyphGamma();
    const float saved[3] = {distance, offset, desat};
    const NVec4 savedColour = colour;
    const NVec4 savedGamma = gamma;
    distance = 3.0f;
    offset = 0.125f;
    desat = 0.75f;
    colour = NVec4(1.0f, 0.0f, 0.5f, 1.0f);
    gamma = NVec4(2.2f, 2.0f, 1.8f, 1.0f);

    NEntity entity;
    NSpriteComponent* component = entity.AddComponent<NSpriteComponent>();
    // Without an anaglyph component the distance answers 0.
    EXPECT_EQ(Ask(*component, "AnaglyphDistance").floatValue, 0.0f) << "no anaglyph component";
    entity.AddComponent<AnaglyphComponent>()->ReadDef(MakeNode("Anaglyph", {{"Depth", " 2 "}}));
    // With the component present, the answers are the game's values set above, not the entity's
    // depth of 2.
    EXPECT_EQ(Ask(*component, "AnaglyphDistance").floatValue, 3.0f);
    EXPECT_EQ(Ask(*component, "AnaglyphDistanceOffset").floatValue, 0.125f);
    EXPECT_EQ(Ask(*component, "AnaglyphDesat").floatValue, 0.75f);
    EXPECT_EQ(Ask(*component, "AnaglyphColor").vectorValue.z, 0.5f);
    EXPECT_EQ(Ask(*component, "AnaglyphGamma").vectorValue.x, 2.2f);
    const Answer silhouette = Ask(*component, "AnaglyphSilhFix");
    EXPECT_TRUE(silhouette.answered);
    EXPECT_EQ(silhouette.floatValue, 0.0f) << "whatever the game says";
    // The values are read at every draw.
    distance = 5.0f;
    // The answer changes with the game's value, so nothing was cached at the earlier question.
    EXPECT_EQ(Ask(*component, "AnaglyphDistance").floatValue, 5.0f);
    // This component never read a definition, so it has no sprite to pass unknown names on to.
    EXPECT_FALSE(Ask(*component, "DiffuseMap").answered) << "no parent informant";

    distance = saved[0];
    offset = saved[1];
    desat = saved[2];
    colour = savedColour;
    gamma = savedGamma;
}

}  // namespace
