#pragma once
// What the menu tests share: a journal of the events pages and widgets
// receive, a page and a widget that write to it, fonts of known measures,
// fixtures with the game object (timed by the test's clock), the menu
// manager and the engine's controls, and one with a real window and the
// engine's content.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/Color.h"
#include "engine/foundation/DisplayModes.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/shell/tests/InputTestSupport.h"
#include "engine/shell/tests/WindowTestSupport.h"

// A screen resolution of a width and a height.
inline ScreenResolution Res(uint32_t width, uint32_t height)
{
    ScreenResolution resolution;
    resolution.width = width;
    resolution.height = height;
    return resolution;
}

namespace menutest {

// "<name>:<code>" per event, "<name>:deleted" per deletion; the frame event
// is left out (it comes every update), the input step's begin and end too
// unless a page asks for them.
inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

inline void Note(const std::string& name, const std::string& what)
{
    Journal().push_back(name + ":" + what);
}

// A page that journals its events, then handles them as the base does.
class RecordingPage : public NGameMenu {
public:
    explicit RecordingPage(const char* pageName) : name(pageName) {}
    ~RecordingPage() override { Note(name, "deleted"); }

    void HandleNavigation(int* code, void* data) override
    {
        if (*code == MenuEvent_Frame)
            ++frames;
        else if (recordInput || (*code != MenuEvent_InputBegin && *code != MenuEvent_InputEnd))
            Note(name, Describe(*code, data));
        if (onEvent)
            onEvent(*code);
        NGameMenu::HandleNavigation(code, data);
    }

    bool CanFadeBackgroundIn() override { return fadesBackgroundIn; }
    bool CanFadeBackgroundOut() override { return fadesBackgroundOut; }
    bool FilterScroll(MenuNavigation, MenuState) override { return filtersScroll; }
    void OverrideMenuOpacity(float& opacity) override
    {
        if (overridesOpacity)
            opacity = opacityOverride;
    }

    // The mouse record as "11/pressed,held,released".
    static std::string Describe(int code, void* data)
    {
        std::string text = std::to_string(code);
        if (code == MenuEvent_Mouse && data != nullptr) {
            const NMenuMouseEvent& mouse = *static_cast<const NMenuMouseEvent*>(data);
            // Appended piece by piece: GCC 12 reports a false overlap in "/" + std::string.
            text += '/';
            text += std::to_string(mouse.pressed);
            text += ',';
            text += std::to_string(mouse.held);
            text += ',';
            text += std::to_string(mouse.released);
        }
        return text;
    }

    std::string name;
    int frames = 0;
    bool recordInput = false;
    bool fadesBackgroundIn = false;
    bool fadesBackgroundOut = false;
    bool filtersScroll = false;
    bool overridesOpacity = false;
    float opacityOverride = 0.0f;
    std::function<void(int)> onEvent;
};

// A widget that drags along x, or is editable, and journals what the page
// asks of it.
class RecordingWidget : public NMenuButton {
public:
    RecordingWidget(const char* widgetName, bool drags, bool edits) : name(widgetName), dragsX(drags), edits(edits)
    {
        if (drags)
            kind = MenuButtonKind_Slider;
    }

    void HandleNavigation(int* code, void* data) override
    {
        Note(name, RecordingPage::Describe(*code, data));
        NMenuButton::HandleNavigation(code, data);
    }
    bool Editable() override { return edits; }
    bool DraggableX() override { return dragsX; }
    void StepDragPos(int step) override { Note(name, "step " + std::to_string(step)); }
    void AdjustDragPos(float delta) override { Note(name, "adjust " + std::to_string(int(delta))); }
    void SetDragPos(float x) override { Note(name, "set " + std::to_string(int(x))); }
    void CommitDragPos() override { Note(name, "commit"); }
    void OnSelected() override { ++selections; }

    std::string name;
    bool dragsX;
    bool edits;
    int selections = 0;
};

// A font whose characters are boxes of a chosen width: text of n characters
// measures n x width by the line height, at scale 1.
class BoxFont : public NFont {
public:
    BoxFont(int lineHeight, float glyphWidth)
    {
        metrics[0] = uint32_t(lineHeight);
        NFontMapping box;
        box.width = glyphWidth;
        for (unsigned short code = 'a'; code <= 'z'; ++code)
            glyphs.insert(box, code);
    }
};

// A box font that also draws the menu widgets' pieces: "[", "]", " " and
// "_" are boxes like the letters, and the "ui" glyph family is a set of its
// own, registered while the font lives: the slider's track pieces one line
// height wide, its knob knobFactor line heights.
class WidgetFont : public BoxFont {
public:
    WidgetFont(int lineHeight, float glyphWidth, float knobFactor) : BoxFont(lineHeight, glyphWidth)
    {
        NFontMapping box;
        box.width = glyphWidth;
        for (char code : {' ', '[', ']', '_'})
            glyphs.insert(box, (unsigned short)code);
        for (const char* piece : {"s_l", "s_m", "s_r"})
            AddPiece(piece, 1.0f);
        AddPiece("s_b", knobFactor);
        NGlyphSetMgr::GetInstance()->RegisterGlyphSet(&uiGlyphs, NHashedString("ui"), NHashedString("menutest"));
        familyMap[NHashedString("ui")] = NHashedString("menutest");
    }
    ~WidgetFont() override { NGlyphSetMgr::DestroyInstance(); }

    NGlyphSet uiGlyphs;

private:
    void AddPiece(const char* name, float widthFactor)
    {
        NGlyph glyph;
        glyph.width = 0.25f;
        glyph.height = 0.25f;
        glyph.widthFactor = widthFactor;
        glyph.heightFactor = 1.0f;
        uiGlyphs.AddGlyph(glyph, NHashedString(name));
    }
};

// The game object in the core slot (timed by the test's clock) and the menu
// manager; the manager goes before the game object. Public, so the cases of a
// table can drive it.
class MenuTest : public GameObjectTest {
public:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Nothing draws the fonts' queues here, so pages that draw for many
        // frames fill them and report it in a message box, which on a
        // display would wait for a click: the run must not depend on the
        // caller's environment to be headless.
        NSetHeadless(true);
        Journal().clear();
        game = MakeGame();
        menus = NMenuMgr::GetInstance();
    }

    void TearDown() override
    {
        NMenuMgr::DestroyInstance();
        GameObjectTest::TearDown();
        Journal().clear();
    }

    // Opens the page and lets the fade-out of the page below it (if any) and
    // its own fade-in run out.
    void OpenShown(NGameMenu* page)
    {
        menus->OpenMenu(page, MenuNavigation_Forward);
        Advance(0.0f);
        Advance(1.0f);
        Advance(1.0f);
        ASSERT_EQ(menus->GetTopMenu(), page);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_None);
    }

    // One manager update, seconds later on the engine clock.
    void Advance(float seconds)
    {
        now += seconds;
        menus->Update(now);
    }

    NBaseGame* game = nullptr;
    NMenuMgr* menus = nullptr;
    float now = 0.0f;
};

// Whole frames of the game object (the run loop's frame begin and update)
// with the engine's controls and default bindings, over a snapshot the test
// sets.
class MenuFrameTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        game->SetStartupThrottleReached(true);
        // The engine clock follows the test's clock exactly.
        game->fixedEngineFPS = 0.0f;
        game->UpdateFrameRateSteps();
        // Sizes for the Alt+Enter full-screen toggle to apply to.
        game->widthWindowed = 640;
        game->heightWindowed = 480;
        game->widthFullscreen = 1280;
        game->heightFullscreen = 1024;
        game->CreateControls();
        game->SetUpDefaultControlBindings();
        NInputHandler::GetInstance()->SetStateSource(&state);
    }

    void TearDown() override
    {
        NInputHandler::GetInstance()->SetStateSource(nullptr);
        MenuTest::TearDown();
    }

    // One frame of seconds with these keys down (and the snapshot's mouse
    // buttons and pads as the test left them).
    void Frame(std::initializer_list<int> keys, float seconds = 1.0f / 60.0f)
    {
        for (uint8_t& key : state.keys)
            key = 0;
        for (int scancode : keys)
            state.keys[scancode] = 1;
        clock.nextDelta = seconds;
        game->BeginFrame();
        game->FrameUpdate();
    }

    CompleteInputState state;
};

// The widget font as the game object's menu font while the test runs; the
// pages (which hold it) go before it. Send and Settle drive the manager.
template <class Base>
class WidgetFontTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        font = new WidgetFont(16, 10.0f, 1.0f);
        this->game->menuFont = font;
    }

    void TearDown() override
    {
        NMenuMgr::DestroyInstance();
        this->game->menuFont = nullptr;
        delete font;
        Base::TearDown();
    }

    // An event to the top page (or its edited widget).
    void Send(int code) { this->menus->SendMenuEvent(&code, nullptr); }

    // Updates a second apart: whatever was asked runs through its fades.
    void Settle()
    {
        for (int i = 0; i < 4; ++i)
            this->Advance(1.0f);
    }

    WidgetFont* font = nullptr;
};

// The engine's own string files, read from the built "Engine.ypk" as the
// program reads them, while the test runs.
template <class Base>
class EngineStringsTest : public Base {
protected:
    static constexpr const char* kEnginePack = QV_BINARY_DIR "/bin/Engine.ypk";

    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kEnginePack)) << "no engine pack at " << kEnginePack;
        this->game->AddLocStringFiles();
        NLocMgr::GetInstance()->SetDefaultPath("", true);
        NLocMgr::GetInstance()->SetDefaultPath("", false);
    }

    void TearDown() override
    {
        // Pages hold texts only; they go before the tables all the same.
        NMenuMgr::DestroyInstance();
        NLocMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemovePackFile(kEnginePack);
        Base::TearDown();
    }

    static std::string Text(NHashedString file, NHashedString section, NHashedString key)
    {
        return NLocMgr::GetInstance()->GetString(file, section, key).c_str();
    }
};

// A real window and GL context with the engine's passes, glyph sets, menu
// font and content pack, as start-up builds them; the world's pass clears to
// blue (0, 0, 160) and the menu manager is ready.
class MenuContentWindowTest : public EngineContentWindowTest {
protected:
    typedef std::vector<uint8_t> Pixels;

    void SetUp() override
    {
        EngineContentWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Journal().clear();
        CreateRenderGraph(*game);
        game->PreLoadEngineAssets();
        game->LoadEngineAssets();
        game->SetAllVideoOptions(kWidth, kHeight);
        world = NRenderer::GetInstance()->FindRenderPass(game->GetDefaultPassName());
        ASSERT_NE(world, nullptr);
        world->clearColor = true;
        world->clearColorValue = NColor32(0, 0, 160, 255);
        menus = NMenuMgr::GetInstance();
    }

    void TearDown() override
    {
        // The pages and the backdrop go while the renderer is still there.
        NMenuMgr::DestroyInstance();
        EngineContentWindowTest::TearDown();
        Journal().clear();
    }

    // One manager update at that engine clock, then every pass draws; only
    // the texts of this update are drawn.
    Pixels DrawAt(float now)
    {
        NFont* menuFont = game->GetDefaultMenuFont();
        menuFont->ClearQueue();
        menus->Update(now);
        Pixels pixels = RenderAndReadBack();
        menuFont->ClearQueue();
        return pixels;
    }

    // Back-buffer pixels of a point in menu space.
    int PixelX(float x) const { return int(x / game->uiMapping.unitsPerPixelX - game->uiMapping.pixelOffsetX); }
    int PixelY(float y) const { return int(y / game->uiMapping.unitsPerPixelY - game->uiMapping.pixelOffsetY); }

    NRenderPass* world = nullptr;
    NMenuMgr* menus = nullptr;
};

}  // namespace menutest
