#pragma once
// The stock-material fixture for materials that read the game object: the
// render size, UI mapping, quarter turns, brightness and title fade set by
// the test (64 x 48 to start) and put back after it, so the engine's and the
// menus' material tests see the same game. The game object is the fixture's
// own, deleted after each test.

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/VideoOptions.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/ScopedGameObject.h"

namespace materialtest {

class GameSizedMaterialTest : public EngineEffectsGLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        NBaseGame* game = NBaseGame::GetInstance();
        ASSERT_NE(game, nullptr);
        saved.width = game->GetBackBufferWidth();
        saved.height = game->backBufferHeight;
        saved.aspect = game->aspect;
        saved.ui = game->uiMapping;
        saved.tate = game->tate;
        saved.brightness = game->brightnessFactor;
        saved.titleFade = game->GetTitleFade();
        SetGameSize(64, 48);
    }

    void TearDown() override {
        NBaseGame* game = NBaseGame::GetInstance();
        NBaseGameTestAccess::SetBackBufferWidth(*game, saved.width);
        game->backBufferHeight = saved.height;
        game->aspect = saved.aspect;
        game->uiMapping = saved.ui;
        game->tate = saved.tate;
        game->brightnessFactor = saved.brightness;
        game->SetTitleFade(saved.titleFade);
        GLTest::TearDown();
    }

    // The game resolution as the game shell's video options leave it.
    static void SetGameSize(int width, int height) {
        NBaseGame* game = NBaseGame::GetInstance();
        NBaseGameTestAccess::SetBackBufferWidth(*game, width);
        game->backBufferHeight = height;
        game->aspect = float(width) / float(height);
        game->uiMapping = ComputeUIMapping(width, height);
    }

    static int ShaderRefs(const char* key) { return NShaderMgr::GetInstance()->GetRefCount(NHashedString(key)); }
    static int TextureRefs(const char* key) { return NTexMgr::GetInstance()->GetRefCount(NHashedString(key)); }

    ScopedGameObject gameObject;

    struct Saved {
        int width = 0;
        int height = 0;
        float aspect = 0.0f;
        NUIMapping ui;
        int tate = 0;
        float brightness = 1.0f;
        float titleFade = 1.0f;
    } saved;
};

inline void ExpectMatrixNear(const NMatrix& actual, const NMatrix& expected, const std::string& label) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << label << " element " << i;
}

}  // namespace materialtest
