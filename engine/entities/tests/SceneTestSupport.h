#pragma once
// Helpers for the tests of the components that draw and move: a game object
// whose cameras, clocks, sprite mesh and anaglyph answer are the test's; and
// a GL fixture with that game object in the core slot, the sprite fixtures
// (the 64 x 64 sheet "sheet4.bmp" of four 16 x 16 frames in its top row, the
// effect "TestSprite.fxo") mounted, and the sprite group made.

#include <string>

#include <gtest/gtest.h>

#include "engine/entities/CameraComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/TickMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

class SceneTestGame : public LogicTestGame {
public:
    SceneTestGame() { mainCamera = &camera; }
    ~SceneTestGame() override { mainCamera = nullptr; }

    NCamera* GetCameraForPass(NHashedString passName) override
    {
        return passName == NHashedString("Scene Test Other Pass") ? &otherCamera : mainCamera;
    }
    NMesh* GetSpriteRenderableTemplate() override { return spriteTemplate; }
    NMaterial* GetSpriteRenderableMaterial() override { return spriteMaterial; }
    // Plain sprites must not take it.
    bool HACK_GetAnaglyphSilhFix() override { return true; }

    void SetFixedClock(float seconds) { fixedClock = seconds; }
    void SetBlendFactor(float factor) { blendFactor = factor; }

    NCamera camera{60.0f, 4.0f / 3.0f, 0.01f, 1000.0f};
    NCamera otherCamera{90.0f, 1.0f, 0.5f, 50.0f};
    NMesh* spriteTemplate = nullptr;
    NMaterial* spriteMaterial = nullptr;
};

inline const std::string& SpriteFixtureFolder()
{
    static const std::string folder = QV_SOURCE_DIR "/engine/renderer/tests/fixtures/sprites/";
    return folder;
}

inline void ExpectSameMatrix(const NMatrix& actual, const NMatrix& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "element " << i;
}

// The camera shake is one record for the whole program: each test starts
// from its initial state.
inline void ResetCameraShake()
{
    GetCameraShake() = CameraShake();
}

class SceneGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ResetCameraShake();
        game = new SceneTestGame();
        NStreamMgr::GetInstance()->AddFolder(SpriteFixtureFolder().c_str());
        renderer()->CreateRenderGroup(game->GetSpriteRenderableGroupName());
    }

    void TearDown() override
    {
        renderer()->DestroyRenderGroup(game->GetSpriteRenderableGroupName());
        NStreamMgr::GetInstance()->RemoveFolder(SpriteFixtureFolder().c_str());
        delete game;
        NTickableManager::DestroyInstance();
        GLTest::TearDown();
    }

    NRenderGroup* SpriteGroup() { return renderer()->FindRenderGroup(game->GetSpriteRenderableGroupName()); }

    SceneTestGame* game = nullptr;
};
