#pragma once
// What the game menus' tests share: the game started as the program starts
// it (its packs, window, render pipeline, Player and menu font) in a small
// window, optionally reading the fixture's menu strings in place of the
// game's; frames of the run loop timed by the test's clock with keys held
// through the input back end's snapshot; menu events sent straight to the
// top page and mouse clicks as the manager's input step sends them; and the
// pages' widgets read back by id.

#include <SDL_scancode.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/Sound.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuSlider.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/render/tests/RenderTestSupport.h"

namespace menugametest {

constexpr float kStep = 1.0f / 60.0f;

// The widgets' ids as the texts expected of them (names compare without
// case; the text first interned for an id may differ in case).
inline std::vector<std::string> Ids(const NGameMenu& page, const std::vector<std::string>& expected)
{
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < page.widgets.count; ++i) {
        const NHashedString id = page.widgets[i]->id;
        std::string text = id.GetString() != nullptr ? id.GetString() : "";
        for (const std::string& name : expected) {
            if (NHashedString(name.c_str()) == id)
                text = name;
        }
        ids.push_back(text);
    }
    return ids;
}

// The fixture's menu strings: short texts of their own, so that each
// spinner's text tells its section, label and value apart.
inline std::string FixtureStrings()
{
    return programtest::ReadTextFile(QV_TEST_FIXTURES "/QuorvaneMenus.txt");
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

inline std::string Text(const NMenuButton& widget) { return widget.text.c_str(); }

inline std::vector<float> AnchorYs(const NGameMenu& page)
{
    std::vector<float> ys;
    for (uint32_t i = 0; i < page.widgets.count; ++i)
        ys.push_back(page.widgets[i]->anchorY);
    return ys;
}

inline NMenuButton* FindWidget(const NGameMenu& page, const char* id)
{
    const NHashedString name(id);
    for (uint32_t i = 0; i < page.widgets.count; ++i) {
        if (page.widgets[i]->id == name)
            return page.widgets[i];
    }
    return nullptr;
}

inline int32_t IndexOf(const NGameMenu& page, const char* id)
{
    const NHashedString name(id);
    for (uint32_t i = 0; i < page.widgets.count; ++i) {
        if (page.widgets[i]->id == name)
            return int32_t(i);
    }
    return -1;
}

inline int32_t IndexOf(const NGameMenu& page, const NMenuButton* widget)
{
    for (uint32_t i = 0; i < page.widgets.count; ++i) {
        if (page.widgets[i] == widget)
            return int32_t(i);
    }
    return -1;
}

// The page's config sliders, in order.
inline std::vector<NConfigSlider*> Sliders(const NGameMenu& page)
{
    std::vector<NConfigSlider*> sliders;
    for (uint32_t i = 0; i < page.widgets.count; ++i) {
        if (NConfigSlider* slider = dynamic_cast<NConfigSlider*>(page.widgets[i]))
            sliders.push_back(slider);
    }
    return sliders;
}

// Runs frame() until no fade has run for three frames in a row (a request
// made in a frame's input step starts its fade in the next frame), at most
// ten seconds of frames; whether the menus settled.
template <class FrameStep>
bool SettleMenus(const NMenuMgr& menus, FrameStep frame)
{
    int quiet = 0;
    for (int i = 0; i < 600 && quiet < 3; ++i) {
        frame();
        quiet = menus.GetTransitionState() == MenuState_None ? quiet + 1 : 0;
    }
    return quiet >= 3;
}

class MenuGameTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        rendertest::GameStartTest::SetUp();
        // A loose file in the resources folder is found before the packs.
        const std::string strings = MenuStrings();
        if (!strings.empty()) {
            ASSERT_TRUE(WriteFile(resources + "QuorvaneMenus.txt", strings));
        }
        StartGame(640, 480);
        if (IsSkipped() || HasFatalFailure())
            return;
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        // The engine clock follows the test's clock exactly.
        game->fixedEngineFPS = 0.0f;
        game->UpdateFrameRateSteps();
        NInputHandler::GetInstance()->SetStateSource(&input);
        menus = NMenuMgr::GetInstance();
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
    }

    void TearDown() override
    {
        if (NInputHandler* handler = NInputHandler::PeekInstance())
            handler->SetStateSource(nullptr);
        // The pages go before the pipeline whose quads they show.
        NMenuMgr::DestroyInstance();
        if (NAudioMgr* audio = NAudioMgr::PeekInstance()) {
            for (int count = 1; count <= soundCount; ++count)
                audio->UnloadSound(ClickName(count));
        }
        rendertest::GameStartTest::TearDown();
    }

    // The menu strings the game reads in place of its own; none by default.
    virtual std::string MenuStrings() const { return std::string(); }

    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // The title page at the bottom of the stack, as the splash leaves it
    // (at once, without its fade).
    void OpenTitleBelow()
    {
        NGameMenu* title = game->GetTitleScreenMenu(false);
        title->transitionSkipCount += 1;
        menus->OpenMenu(title, MenuNavigation_Forward);
        Frame();
        ASSERT_EQ(menus->GetTopMenu(), title);
    }

    // One frame of the run loop, dt seconds on the engine clock, with the
    // keys down; nothing is drawn.
    void Frame(float dt = kStep, std::initializer_list<int> held = {})
    {
        input = CompleteInputState();
        for (int key : held)
            input.keys[key] = 1;
        clock.nextDelta = dt;
        game->BeginFrame();
        for (int32_t tick = 0; tick < game->GetStepCount(); ++tick)
            game->FixedTick();
        game->FrameUpdate();
        game->TickGameTimeGroup();
    }

    void Seconds(float seconds, float dt = kStep)
    {
        for (float run = 0.0f; run < seconds - dt * 0.5f; run += dt)
            Frame(dt);
    }

    // A key pressed for one frame and let go in the next.
    void Tap(int scancode)
    {
        Frame(kStep, {scancode});
        Frame(kStep);
    }

    // Frames until the menus settle (SettleMenus).
    void Settle() { EXPECT_TRUE(SettleMenus(*menus, [this] { Frame(); })) << "the menus never settled"; }

    void Send(int code)
    {
        int event = code;
        menus->SendMenuEvent(&event, nullptr);
    }

    // Selects the widget of that id on the top page and accepts it.
    void AcceptWidget(const char* id)
    {
        NGameMenu* top = menus->GetTopMenu();
        ASSERT_NE(top, nullptr);
        const int32_t index = IndexOf(*top, id);
        ASSERT_GE(index, 0) << id;
        top->SetSelection(index);
        Send(MenuEvent_Accept);
    }

    // Opens the page and lets it settle on top.
    void OpenSettled(NGameMenu* page)
    {
        menus->OpenMenu(page, MenuNavigation_Forward);
        Settle();
        ASSERT_EQ(menus->GetTopMenu(), page);
    }

    // The game's answer opened and settled, as the page it should be.
    template <class Page>
    Page* OpenAnswer(NGameMenu* answer)
    {
        Page* page = dynamic_cast<Page*>(answer);
        EXPECT_NE(page, nullptr) << "the game's answer";
        if (page == nullptr) {
            delete answer;
            return nullptr;
        }
        OpenSettled(page);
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

    // The texels of the NTSC lookup texture.
    std::vector<uint8_t> LookupTexels()
    {
        NTexture* lookup = game->GetRenderObjects().ntscLUT;
        if (lookup == nullptr)
            return {};
        const uint8_t* data = static_cast<const uint8_t*>(lookup->Lock(0));
        std::vector<uint8_t> copy;
        if (data != nullptr)
            copy.assign(data, data + size_t(lookup->width) * size_t(lookup->height) * 4);
        lookup->Unlock(0);
        return copy;
    }

    // A sound of its own as the menu click, to count its plays.
    NSound* NewMenuSound()
    {
        const NHashedString name = ClickName(++soundCount);
        NSound* sound = static_cast<NSound*>(NAudioMgr::GetInstance()->LoadSound("menu.wav", name, NHashedString(),
                                                                                   false));
        EXPECT_NE(sound, nullptr);
        menus->menuSound = name;
        return sound;
    }

    static NHashedString ClickName(int count) { return NHashedString(("Menu Click " + std::to_string(count)).c_str()); }

    // The resume point of a save: campaign, map, room and position.
    void SetResumePoint(const char* campaign, const char* map, int32_t roomX, int32_t roomY, const NVec2& position)
    {
        player->SetCheckpointCampaign(NHashedString(campaign), true);
        player->SetCheckpointMap(NHashedString(map), true);
        player->SetCheckpointRoom(roomX, roomY, true);
        player->SetCheckpointPosition(true, position);
    }

    std::string SavePath() const { return userFolder + "Saves/autosave.ysd"; }

    CompleteInputState input;
    NMenuMgr* menus = nullptr;
    Player* player = nullptr;
    int soundCount = 0;
};

// The option pages' tests: the fixture's strings, the title page below.
class OptionPageTest : public MenuGameTest {
protected:
    std::string MenuStrings() const override { return FixtureStrings(); }

    void SetUp() override
    {
        MenuGameTest::SetUp();
        if (Ready())
            OpenTitleBelow();
    }
};

}  // namespace menugametest
