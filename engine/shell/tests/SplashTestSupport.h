#pragma once
// What the splash drawing tests share: a real GL context (GLTest) with a
// FlowGame as the engine core, a frame drawn and left in the back buffer to
// read, and everything a splash run leaves behind (subroutines, menus,
// audio, render passes and groups, tickables) taken down after each test.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/tests/GameFlowTestSupport.h"

class SplashGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Starting the renderer logged through a plain core; the game takes its place.
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        NCore::SetQuitting(false);
        game = new FlowGame();
        NCore::SetInstance(game);
    }

    void TearDown() override
    {
        NSubroutineMgr::DestroyInstance();
        NMenuMgr::DestroyInstance();
        NAudioMgr::DestroyInstance();
        renderer()->DestroyAllRenderPasses();
        renderer()->DestroyAllRenderGroups();
        delete game;
        NCore::SetInstance(nullptr);
        NTickableManager::DestroyInstance();
    }

    // Draws the frame; the back buffer is bound for reading, not yet presented.
    void DrawFrameForReading()
    {
        renderer()->BeginScene();
        renderer()->RenderStage(NHashedString());
        renderer()->EndScene();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }

    FlowGame* game = nullptr;
};
