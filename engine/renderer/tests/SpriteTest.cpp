// NSprite: its texture through the texture cache (size, the key it answers
// for "DiffuseMap", the reference it holds and gives back), and what it
// leaves to its parent informant.

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Sprite.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

using namespace materialtest;

namespace {

const std::string& SpriteFixtures() {
    static const std::string folder = QV_TEST_FIXTURES "/sprites/";
    return folder;
}

// Answers every name with a matrix, so requests it gets are visible.
class CatchAllInformant : public NShaderParamInformant {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString, NShaderParamInformant*) override {
        ++asked;
        mapping->SetMatrix(MatrixScaleUniform(2.0f));
        return true;
    }
    int asked = 0;
};

class SpriteTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        NStreamMgr::GetInstance()->AddFolder(SpriteFixtures().c_str());
    }
    void TearDown() override {
        NStreamMgr::GetInstance()->RemoveFolder(SpriteFixtures().c_str());
        GLTest::TearDown();
    }

    static int References(const char* key) { return NTexMgr::GetInstance()->GetRefCount(NHashedString(key)); }
};

TEST_F(SpriteTest, AnUntexturedSpriteMeasuresNothingAndAnswersTheNullKey) {
    NSprite sprite;
    EXPECT_EQ(sprite.GetTemplate(), nullptr);
    EXPECT_EQ(sprite.GetMaterial(), nullptr);
    EXPECT_EQ(sprite.GetTextureSize().x, 0.0f);
    EXPECT_EQ(sprite.GetTextureSize().y, 0.0f);
    const Answer diffuse = Ask(sprite, "diffusemap");
    EXPECT_TRUE(diffuse.answered);
    EXPECT_EQ(diffuse.setter, "texture");
    EXPECT_EQ(diffuse.textureValue, NHashedString());
    EXPECT_FALSE(Ask(sprite, "wvpMat").answered) << "no parent to ask";
}

TEST_F(SpriteTest, TheTextureIsReferencedOnceAndGivenBackWhenReplacedOrDestroyed) {
    const int texturesBefore = NTexMgr::GetInstance()->GetTextureCount();
    {
        NSprite sprite;
        sprite.SetTexture(NString("sheet4.bmp"), NHashedString("Sprite Test Sheet"));
        EXPECT_EQ(sprite.GetTextureSize().x, 64.0f);
        EXPECT_EQ(sprite.GetTextureSize().y, 64.0f);
        EXPECT_EQ(References("Sprite Test Sheet"), 1);
        EXPECT_EQ(Ask(sprite, "DiffuseMap").textureValue, NHashedString("Sprite Test Sheet"));

        // The same key again: still one reference, the same texture.
        NTexture* first = sprite.texture;
        sprite.SetTexture(NString("sheet4.bmp"), NHashedString("Sprite Test Sheet"));
        EXPECT_EQ(sprite.texture, first);
        EXPECT_EQ(References("Sprite Test Sheet"), 1);

        // Another key: the first one is given back and leaves the cache.
        sprite.SetTexture(NString("sheet4.bmp"), NHashedString("Sprite Test Sheet B"));
        EXPECT_EQ(References("Sprite Test Sheet"), 0);
        EXPECT_EQ(References("Sprite Test Sheet B"), 1);
        EXPECT_EQ(NTexMgr::GetInstance()->GetTextureCount(), texturesBefore + 1);
    }
    EXPECT_EQ(References("Sprite Test Sheet B"), 0);
    EXPECT_EQ(NTexMgr::GetInstance()->GetTextureCount(), texturesBefore);
}

TEST_F(SpriteTest, ASheetThatCannotBeReadMeasuresNothing) {
    // A missing file, and paths that leave the data source, are held by no source.
    const char* sheets[] = {"missing.bmp", "../sprites/sheet4.bmp", "/tmp/sheet4.bmp", "sheet4.dds"};
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        NSprite sprite;
        sprite.SetTexture(NString(sheet), NHashedString("Sprite Test Unreadable"));
        EXPECT_EQ(sprite.GetTextureSize().x, 0.0f);
        EXPECT_EQ(sprite.GetTextureSize().y, 0.0f);
    }
    EXPECT_EQ(References("Sprite Test Unreadable"), 0);
}

TEST_F(SpriteTest, EverythingButTheTextureGoesToTheParent) {
    NSprite sprite;
    CatchAllInformant parent;
    sprite.SetParentInformant(&parent);
    const Answer wvp = Ask(sprite, "wvpMat");
    EXPECT_TRUE(wvp.answered);
    EXPECT_EQ(wvp.matrixValue[0], 2.0f);
    EXPECT_TRUE(Ask(sprite, "DiffuseMap").answered);
    EXPECT_EQ(parent.asked, 1) << "the sprite answers its texture itself";
}

}  // namespace
