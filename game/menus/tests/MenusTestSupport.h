#pragma once
// What the game menu tests share: the game started as the program starts it
// (the built packs, a per-user folder of its own, SDL's dummy audio driver)
// with the test fixture's menu strings in place of the game's, whole frames
// of the run loop on the test's clock over an input snapshot the test sets,
// and the pages read back from the menu manager.

#include <SDL_scancode.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuSlider.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Subroutine.h"
#include "game/render/tests/RenderTestSupport.h"

namespace menustest {

inline std::string FixtureStrings()
{
    return programtest::ReadTextFile(std::string(QV_TEST_FIXTURES) + "/QuorvaneMenus.txt");
}

// The fixture's strings without the line that starts with the text.
inline std::string FixtureStringsWithout(const std::string& lineStart)
{
    std::string strings = FixtureStrings();
    const size_t at = strings.find("\n" + lineStart);
    if (at != std::string::npos)
        strings.erase(at + 1, strings.find('\n', at + 1) - at);
    return strings;
}

class GameMenuTest : public rendertest::GameStartTest {
protected:
    void TearDown() override
    {
        if (NInputHandler* input = NInputHandler::PeekInstance())
            input->SetStateSource(nullptr);
        // The pages go while the renderer and the game's fonts are there.
        NMenuMgr::DestroyInstance();
        rendertest::GameStartTest::TearDown();
    }

    // The game in a 640 x 480 window, reading these menu strings (a loose
    // file in the resources folder is found before the packs), with the
    // title page open.
    void StartWithStrings(const std::string& strings)
    {
        ASSERT_FALSE(strings.empty());
        ASSERT_TRUE(WriteFile(resources + "QuorvaneMenus.txt", strings));
        StartGame(640, 480);
        if (IsSkipped() || HasFatalFailure())
            return;
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        // The engine clock follows the test's clock exactly.
        game->fixedEngineFPS = 0.0f;
        game->UpdateFrameRateSteps();
        NInputHandler::GetInstance()->SetStateSource(&input);
        // The title page below the pages the tests open, as the splash
        // leaves it (at once, without its fade).
        menus = NMenuMgr::GetInstance();
        NGameMenu* title = game->GetTitleScreenMenu(false);
        title->transitionSkipCount += 1;
        menus->OpenMenu(title, MenuNavigation_Forward);
        Frame({});
        ASSERT_NE(menus->GetTopMenu(), nullptr) << "the title page";
    }

    // One frame of the run loop, seconds long, with these keys down.
    void Frame(std::initializer_list<int> keys, float seconds = 1.0f / 60.0f)
    {
        for (uint8_t& key : input.keys)
            key = 0;
        for (int scancode : keys)
            input.keys[scancode] = 1;
        clock.nextDelta = seconds;
        game->BeginFrame();
        game->FrameUpdate();
    }

    // A key pressed for one frame and let go in the next.
    void Tap(int scancode)
    {
        Frame({scancode});
        Frame({});
    }

    // Frames long enough for every fade that was asked for to run out.
    void Settle()
    {
        for (int i = 0; i < 4; ++i)
            Frame({}, 0.3f);
    }

    // Opens the page forward and waits until it is shown.
    void OpenShown(NGameMenu* page)
    {
        menus->OpenMenu(page, MenuNavigation_Forward);
        Settle();
        ASSERT_EQ(menus->GetTopMenu(), page);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_None);
    }

    // The game's answer opened and shown, as the page it should be.
    template <class Page>
    Page* OpenAnswer(NGameMenu* answer)
    {
        Page* page = dynamic_cast<Page*>(answer);
        EXPECT_NE(page, nullptr) << "the game's answer";
        if (page == nullptr) {
            delete answer;
            return nullptr;
        }
        OpenShown(page);
        return page;
    }

    // A press of the mouse button at a point of the menu space and its
    // release. The pointer's position is SDL's own mouse state, which the
    // input snapshot does not carry: the record goes to the page as the
    // manager's input step would send it.
    void Click(float menuX, float menuY)
    {
        const NUIMapping& ui = game->uiMapping;
        NMenuMouseEvent mouse;
        mouse.x = menuX / ui.unitsPerPixelX - ui.pixelOffsetX;
        mouse.y = menuY / ui.unitsPerPixelY - ui.pixelOffsetY;
        int code = MenuEvent_Mouse;
        mouse.pressed = 1;
        menus->SendMenuEvent(&code, &mouse);
        mouse.pressed = 0;
        mouse.released = 1;
        menus->SendMenuEvent(&code, &mouse);
    }

    // A click a quarter of the widget's width in from its left or right edge.
    void ClickHalf(const NMenuButton& widget, bool right)
    {
        Click(widget.left + widget.width * (right ? 0.75f : 0.25f), widget.top + widget.height * 0.5f);
    }

    NMenuButton* FindWidget(NGameMenu& page, const char* id)
    {
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            if (page.widgets[i]->id == NHashedString(id))
                return page.widgets[i];
        }
        return nullptr;
    }

    static std::string Text(const NMenuButton& widget) { return widget.text.c_str(); }

    // The page's config sliders, in order.
    static std::vector<NConfigSlider*> Sliders(NGameMenu& page)
    {
        std::vector<NConfigSlider*> sliders;
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            if (NConfigSlider* slider = dynamic_cast<NConfigSlider*>(page.widgets[i]))
                sliders.push_back(slider);
        }
        return sliders;
    }

    static int32_t IndexOf(const NGameMenu& page, const NMenuButton* widget)
    {
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            if (page.widgets[i] == widget)
                return int32_t(i);
        }
        return -1;
    }

    // The texels of the NTSC lookup texture.
    std::vector<uint8_t> LookupTexels()
    {
        NTexture* lookup = game->render.ntscLUT;
        if (lookup == nullptr)
            return {};
        const uint8_t* data = static_cast<const uint8_t*>(lookup->Lock(0));
        std::vector<uint8_t> copy;
        if (data != nullptr)
            copy.assign(data, data + size_t(lookup->width) * size_t(lookup->height) * 4);
        lookup->Unlock(0);
        return copy;
    }

    CompleteInputState input;
    NMenuMgr* menus = nullptr;
};

}  // namespace menustest
