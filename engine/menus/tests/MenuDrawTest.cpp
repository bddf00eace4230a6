// Menus on a real window and GL context with the engine's passes, content
// pack and menu font: a page with two buttons and its underlay over the
// darkening backdrop, read back after its fade-in and half-way through its
// fade-out; a selected slider told from the others; the shared quad meshes'
// lifetime; the highlight effect; and the
// mouse followed through a fade.

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Color.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/tests/EffectCheckSupport.h"

namespace {

using menutest::Journal;
using menutest::RecordingPage;

typedef std::vector<std::string> Lines;
typedef std::vector<uint8_t> Pixels;

class MenuDrawTest : public menutest::MenuContentWindowTest {
protected:
    // The page of the test: "Resume" and "Quit" in the menu font at a text
    // size of one row, centred at y 328 and 440, in a panel with the stock
    // margins.
    RecordingPage* NewPage(const char* name)
    {
        RecordingPage* page = new RecordingPage(name);
        const char* texts[] = {"Resume", "Quit"};
        const float rows[] = {328.0f, 440.0f};
        for (int i = 0; i < 2; ++i) {
            NMenuButton* button = new NMenuButton();
            button->SetText(texts[i]);
            button->SetFont(game->GetDefaultMenuFont());
            button->SetTextSize(1.0f);
            button->SetPosition(MenuAlign_Center, 512.0f, rows[i]);
            page->AddButton(button);
        }
        page->BuildMenuUnderlay(80.0f, 64.0f);
        return page;
    }

    struct Box {
        int left, top, right, bottom;
    };
    Box WidgetBox(const NMenuButton* widget) const
    {
        return {PixelX(widget->left), PixelY(widget->top), PixelX(widget->left + widget->width),
                PixelY(widget->top + widget->height)};
    }

    // Pixels of the box whose channels all pass the test.
    template <class Test>
    static int Count(const Pixels& pixels, const Box& box, Test test)
    {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const uint8_t* p = Pixel(pixels, x, y);
                count += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(MenuDrawTest, APageDrawsOverTheBackdropAndFadesAsOne)
{
    const Pixels closed = DrawAt(0.0f);
    EXPECT_EQ(Pixel(closed, 5, 5)[2], 160) << "no menu, no backdrop";

    RecordingPage* page = NewPage("A");
    menus->OpenMenu(page, MenuNavigation_Forward);
    menus->Update(0.0f);
    ASSERT_NE(menus->GetBackdrop(), nullptr);
    EXPECT_TRUE(menus->GetBackdrop()->visible);
    menus->Update(0.3f);
    ASSERT_EQ(menus->GetTransitionState(), MenuState_None);
    ASSERT_EQ(page->selectedIndex, 0);
    const Pixels open = DrawAt(0.4f);

    const NMenuButton* resume = page->widgets[0];
    const NMenuButton* quit = page->widgets[1];
    const NMenuUnderlay* panel = page->underlays[0];
    ASSERT_GT(resume->width, 100.0f) << "measured in the menu font";

    // Outside the panel the backdrop darkens the world's blue.
    ASSERT_GT(PixelX(panel->left), 8);
    for (const int y : {5, kHeight - 5}) {
        const uint8_t* outside = Pixel(open, 5, y);
        EXPECT_EQ(outside[0], 0);
        EXPECT_EQ(outside[1], 0);
        EXPECT_LT(outside[2], 100);
        EXPECT_GT(outside[2], 10);
    }
    // Between the buttons the panel's colour shows over it.
    const int panelX = PixelX(512.0f);
    const int panelY = PixelY(384.0f);
    const uint8_t* inside = Pixel(open, panelX, panelY);
    EXPECT_GT(inside[0], 8);
    EXPECT_GT(inside[1], 12);
    EXPECT_LT(inside[2], 100);

    // The selected button's highlight glows blue beside its text; the other
    // button's quad stays clear.
    const Box resumeBox = WidgetBox(resume);
    const Box quitBox = WidgetBox(quit);
    const int glowX = resumeBox.left - 2;
    const int glowY = (resumeBox.top + resumeBox.bottom) / 2;
    const uint8_t* glow = Pixel(open, glowX, glowY);
    const uint8_t* clear = Pixel(open, quitBox.left - 2, (quitBox.top + quitBox.bottom) / 2);
    EXPECT_GT(int(glow[2]), int(clear[2]) + 40);
    EXPECT_GT(int(glow[0]), int(clear[0]) + 15);
    EXPECT_GT(glow[2], glow[0]);
    EXPECT_EQ(clear[0], inside[0]) << "the panel alone";

    // The selected text is lit white, the other drawn in grey.
    auto white = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
    auto grey = [](int r, int g, int b) { return r > 100 && r < 150 && std::abs(r - g) < 4 && std::abs(r - b) < 4; };
    EXPECT_GT(Count(open, resumeBox, white), 40);
    EXPECT_EQ(Count(open, quitBox, white), 0);
    EXPECT_GT(Count(open, quitBox, grey), 20);

    // Over a black world everything drawn is the page's own light, so half-way
    // through the fade-out each part keeps half of it, where it has slid to.
    // Red reads the text (the second button's grey) and the highlight with
    // the least of the panel below showing through; blue reads the panel.
    world->clearColorValue = NColor32(0, 0, 0, 255);
    const Pixels full = DrawAt(0.5f);
    menus->CloseMenu(MenuNavigation_Back);
    menus->Update(0.6f);
    ASSERT_EQ(menus->GetTransitionState(), MenuState_FadingOut);
    const Pixels half = DrawAt(0.725f);
    ASSERT_EQ(menus->GetMenuColor(), 0x7FFFFFFFu);
    // Leaving backwards, the page slides right by (1 - 0.5)^4 of half the screen.
    ASSERT_FLOAT_EQ(menus->GetScrollOffset(), 0.0625f);
    const int slide = int(std::lround(0.0625f * float(kWidth) / 2.0f));

    int textX = quitBox.left;
    int textY = quitBox.top;
    for (int y = quitBox.top; y < quitBox.bottom; ++y) {
        for (int x = quitBox.left; x < quitBox.right; ++x) {
            if (Pixel(full, x, y)[0] > Pixel(full, textX, textY)[0]) {
                textX = x;
                textY = y;
            }
        }
    }
    struct Spot {
        const char* what;
        int x, y, channel;
    };
    const Spot spots[] = {
        {"text", textX, textY, 0},
        {"highlight", glowX, glowY, 0},
        {"panel", panelX, panelY, 2},
    };
    const float kHalf = 127.0f / 255.0f;
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.what);
        const int before = Pixel(full, spot.x, spot.y)[spot.channel];
        const int after = Pixel(half, spot.x + slide, spot.y)[spot.channel];
        EXPECT_GT(before, 25);
        EXPECT_NEAR(float(after), float(before) * kHalf, 6.0f);
    }
    EXPECT_EQ(Pixel(half, 5, 5)[2], 0);
}

TEST_F(MenuDrawTest, TheSelectedSliderIsLitAndTheOthersDimmed)
{
    // Two sliders with their knobs at the left end; the right half of each
    // track is the track's own picture only.
    RecordingPage* page = new RecordingPage("S");
    const float rows[] = {328.0f, 440.0f};
    for (const float row : rows) {
        NMenuSlider* slider = new NMenuSlider();
        slider->SetFont(game->GetDefaultMenuFont());
        slider->SetTextSize(0.5f);
        slider->SetPosition(MenuAlign_Center, 512.0f, row);
        slider->SetValue(0.0f);
        page->AddButton(slider);
    }
    world->clearColorValue = NColor32(0, 0, 0, 255);
    menus->OpenMenu(page, MenuNavigation_Forward);
    menus->Update(0.0f);
    menus->Update(0.3f);
    ASSERT_EQ(page->selectedIndex, 0);
    const Pixels open = DrawAt(0.4f);

    // The brightest red of the right half of a track: the highlight behind
    // the selected one is blue and shows only where the track is clear.
    auto brightest = [&](const NMenuButton* slider) {
        EXPECT_GT(slider->width, 40.0f) << "measured from the ui glyphs";
        const Box box = WidgetBox(slider);
        int most = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = (box.left + box.right) / 2; x < box.right - 2; ++x)
                most = std::max(most, int(Pixel(open, x, y)[0]));
        return most;
    };
    const int selected = brightest(page->widgets[0]);
    const int other = brightest(page->widgets[1]);
    EXPECT_GT(selected, 120) << "the track is drawn";
    EXPECT_GT(other, 30) << "the other track is drawn too";
    EXPECT_GT(float(selected), float(other) * 1.6f) << "lit white against grey";
}

TEST_F(MenuDrawTest, TheSharedQuadsLiveExactlyWhileAWidgetOrUnderlayDoes)
{
    NShaderMgr* shaders = NShaderMgr::GetInstance();
    const NHashedString quadShader("__Default_Menu_Quad Shader");
    NSharedMenuQuad& quads = GetMenuQuad();
    NSharedMenuQuad& panels = GetUnderlayQuad();
    ASSERT_EQ(quads.GetMesh(), nullptr);
    ASSERT_EQ(panels.GetMesh(), nullptr);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        NMenuButton* button = new NMenuButton();
        NMenuLabel* label = new NMenuLabel();
        NMenuUnderlay* underlay = new NMenuUnderlay();
        NMesh* mesh = quads.GetMesh();
        ASSERT_NE(mesh, nullptr) << "built by the first widget";
        EXPECT_EQ(quads.GetHolderCount(), 2);
        EXPECT_EQ(button->quad->GetTemplate(), mesh);
        EXPECT_EQ(label->quad->GetTemplate(), mesh);
        EXPECT_EQ(button->quad->GetParentInformant(), button);
        EXPECT_FALSE(button->quad->visible);
        NMaterial* material = dynamic_cast<NMenuQuadMaterial*>(mesh->GetMaterial());
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->defaultTechnique, nullptr);
        EXPECT_NE(material->defaultTechnique->glTechnique, nullptr) << "the highlight effect loaded";
        EXPECT_EQ(shaders->GetRefCount(quadShader), 1);
        ASSERT_NE(panels.GetMesh(), nullptr);
        EXPECT_NE(dynamic_cast<NMenuUnderlayMaterial*>(panels.GetMesh()->GetMaterial()), nullptr)
            << "the game's underlay material";
        EXPECT_EQ(underlay->renderable->GetTemplate(), panels.GetMesh());

        // The unit quad: four vertices, two triangles.
        ASSERT_NE(mesh->streamSet, nullptr);
        EXPECT_EQ(mesh->streamSet->vertexCount, 4);
        ASSERT_NE(mesh->indexBuffer, nullptr);

        delete button;
        EXPECT_EQ(quads.GetMesh(), mesh) << "the label still holds it";
        delete label;
        EXPECT_EQ(quads.GetMesh(), nullptr);
        EXPECT_EQ(shaders->GetRefCount(quadShader), 0) << "its material went with it";
        EXPECT_NE(panels.GetMesh(), nullptr);
        delete underlay;
        EXPECT_EQ(panels.GetMesh(), nullptr);
    }
}

TEST_F(MenuDrawTest, TheHighlightEffectIsSound)
{
    const NHashedString key("Menu Draw Test Quad Shader");
    NShader* shader = NRenderer::GetInstance()->LoadShader("__YOTL_Default_Menu_Quad.fxo", key);
    ASSERT_NE(shader, nullptr);
    NTechnique* technique = shader->FindTechnique(NHashedString("HUD"));
    ASSERT_NE(technique, nullptr);
    for (const std::string& problem : effectcheck::CheckTechniquePasses("__YOTL_Default_Menu_Quad.fxo: ", *technique))
        ADD_FAILURE() << problem;
    NRenderer::GetInstance()->ReleaseShader(key);
}

TEST_F(MenuDrawTest, TheMouseIsFollowedThroughFades)
{
    game->CreateControls();
    game->SetUpDefaultControlBindings();
    // Moves the pointer in the window and waits for SDL to report it.
    auto moveMouse = [this](int x, int y) {
        SDL_WarpMouseInWindow(game->GetSDLWindow(), x, y);
        return SettleUntil([&] {
            const NVec2 position = game->GetMousePosition(false);
            return std::fabs(position.x - float(x)) < 0.5f && std::fabs(position.y - float(y)) < 0.5f;
        });
    };

    RecordingPage* first = NewPage("A");
    first->recordInput = true;
    menus->OpenMenu(first, MenuNavigation_Forward);
    menus->Update(0.0f);
    menus->Update(0.3f);
    ASSERT_TRUE(moveMouse(100, 100));
    Journal().clear();
    menus->UpdateInput();
    menus->UpdateInput();
    EXPECT_EQ(Journal(), Lines({"A:2", "A:11/0,0,0", "A:3", "A:2", "A:3"})) << "a move, then none";

    // A second page: the first fades out, the second fades in; the pointer
    // moves meanwhile, unreported.
    RecordingPage* second = NewPage("B");
    second->recordInput = true;
    menus->OpenMenu(second, MenuNavigation_Forward);
    menus->Update(0.4f);
    ASSERT_TRUE(moveMouse(150, 120));
    menus->UpdateInput();
    menus->Update(0.7f);
    ASSERT_EQ(menus->GetTopMenu(), second);
    ASSERT_TRUE(moveMouse(160, 125));
    menus->UpdateInput();
    Journal().clear();
    menus->Update(1.0f);
    menus->UpdateInput();
    EXPECT_EQ(Journal(), Lines({"B:18", "B:2", "B:3"})) << "the moves during the fades are not reported afterwards";
    ASSERT_TRUE(moveMouse(170, 125));
    Journal().clear();
    menus->UpdateInput();
    EXPECT_EQ(Journal(), Lines({"B:2", "B:11/0,0,0", "B:3"}));
}

}  // namespace
