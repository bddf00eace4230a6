// Popup notices: the fade over a message's five seconds, messages shown one
// after the other, the text's place and scale on the screen read from the
// font's queue, and the backdrop panel the component shows, sizes and feeds
// its opacity, or skips when the backdrop is gone.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/PopupComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/tests/BaseGameTestAccess.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLineHeight = 16;

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<LogicTestGame>();
        // Every glyph 10 pixels wide, one line 16 high.
        font.metrics[0] = kLineHeight;
        NFontMapping glyph;
        glyph.width = 10.0f;
        for (char c = 'A'; c <= 'Z'; ++c)
            font.glyphs.insert(glyph, static_cast<unsigned short>(c));
        game->hudFont = &font;
        SetScreen(1280, 720);
    }

    void TearDown() override
    {
        owner.reset();
        game->hudFont = nullptr;
        const NUtilMapNode<NEntity*, NHashedString>* filed =
            game->GetNamedEntities().findDeleteNode(NHashedString("Popup Backdrop"));
        if (filed != nullptr && filed->value != nullptr)
            TakePanelBack(filed->value);
        game->DestroyMappedEntities(false);
        game.reset();
    }

    void SetScreen(int width, int height)
    {
        NBaseGameTestAccess::SetBackBufferWidth(*game, width);
        game->backBufferHeight = height;
    }

    // The game's backdrop with a panel drawn with the popup material.
    NPopupBackdrop* FileBackdrop()
    {
        NPopupBackdrop* backdrop = new NPopupBackdrop();
        panel.visible = false;
        panel.material = &material;
        backdrop->GetComponent<NRenderableComponent>()->SetRenderable(&panel, NHashedString());
        game->GetNamedEntities().insert(backdrop, NHashedString("Popup Backdrop"));
        return backdrop;
    }

    // The panel is the test's: taken back before the backdrop goes, which
    // destroys the renderables it still holds.
    static void TakePanelBack(NEntity* backdrop)
    {
        backdrop->GetComponent<NRenderableComponent>()->RemoveRenderables();
    }

    NPopupComponent* MakePopup()
    {
        owner = std::make_unique<NEntity>();
        return owner->AddComponent<NPopupComponent>();
    }

    std::unique_ptr<LogicTestGame> game;
    NFont font;
    NRenderable panel;
    NPopupBackdropMaterial material;
    std::unique_ptr<NEntity> owner;
};

TEST_F(PopupTest, AMessageFadesInAndOutAndTheNextWaitsForTheFirstToGo)
{
    NPopupComponent* popup = MakePopup();
    EXPECT_EQ(popup->GetFadeAlpha(), 0.0f);
    popup->AddMessage(NString("FIRST"));
    popup->AddMessage(NString("SECOND"));
    EXPECT_EQ(popup->GetFadeAlpha(), 0.0f) << "five seconds left";
    popup->UpdateMessages(kFrame);
    EXPECT_NEAR(popup->GetFadeAlpha(), 2.0f / 60.0f, 1e-5f);

    // Opaque from 4.5 s left to 0.5 s left; fading out after.
    struct Point {
        float timeLeft;
        float alpha;
    };
    const Point points[] = {{4.75f, 0.5f}, {4.5f, 1.0f}, {2.5f, 1.0f}, {0.5f, 1.0f}, {0.25f, 0.5f}, {0.0f, 0.0f}};
    for (const Point& point : points) {
        SCOPED_TRACE(point.timeLeft);
        const float now = popup->GetMessages()[0].timeLeft;
        popup->UpdateMessages(now - point.timeLeft);
        ASSERT_EQ(popup->GetMessages().count, 2u);
        EXPECT_NEAR(popup->GetFadeAlpha(), point.alpha, 1e-5f);
    }

    // The first goes once below zero; the second starts whole on the next
    // update, so it never fades in early.
    popup->UpdateMessages(kFrame);
    ASSERT_EQ(popup->GetMessages().count, 1u);
    EXPECT_STREQ(popup->GetMessages()[0].text.c_str(), "SECOND");
    EXPECT_EQ(popup->GetMessages()[0].timeLeft, 5.0f);
    EXPECT_EQ(popup->GetFadeAlpha(), 0.0f);
    float shown = 0.0f;
    while (popup->GetMessages().count > 0) {
        popup->UpdateMessages(kFrame);
        shown += kFrame;
    }
    EXPECT_NEAR(shown, 5.0f, kFrame + 1e-3f);
}

TEST_F(PopupTest, TheTextSitsInTheCentralAreaScaledToTheScreenHeightOverASizedPanel)
{
    struct Case {
        int width;
        int height;
        float scale;
        float left;             // where the 4:3 area starts
        float widthFraction;
    };
    const Case cases[] = {
        {1280, 720, 0.46875f, 160.0f, 0.75f},
        {1024, 768, 0.5f, 0.0f, 1.0f},
        {640, 960, 0.625f, 0.0f, 1.0f},  // narrower than 4:3
    };
    FileBackdrop();
    NPopupComponent* popup = MakePopup();
    EXPECT_TRUE(panel.visible) << "shown when the component is made";
    EXPECT_EQ(material.GetParentInformant(), popup);
    popup->AddMessage(NString("GOT IT"));
    popup->UpdateMessages(2.0f);  // fully opaque
    for (const Case& row : cases) {
        SCOPED_TRACE(row.width);
        SetScreen(row.width, row.height);
        font.ClearQueue();
        popup->DrawMessage();
        const float lineHeight = kLineHeight * row.scale;
        // The shadow first, two pixels down and right, then the text.
        ASSERT_EQ(font.queue.count, 2u);
        const NFont::QueuedString& text = font.queue[1];
        EXPECT_STREQ(text.text, "GOT IT");
        EXPECT_FLOAT_EQ(text.scaleX, row.scale);
        EXPECT_FLOAT_EQ(text.scaleY, row.scale);
        EXPECT_FLOAT_EQ(text.x, row.left + lineHeight);
        EXPECT_FLOAT_EQ(text.y, float(row.height) - 2.0f * lineHeight) << "one line above the bottom margin";
        EXPECT_FLOAT_EQ(text.wrapWidth, row.widthFraction * float(row.width) - 2.0f * lineHeight);
        EXPECT_EQ(text.topColor, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(font.queue[0].x, text.x + 2.0f);
        EXPECT_FLOAT_EQ(font.queue[0].y, text.y + 2.0f);
        EXPECT_TRUE(panel.visible);
        EXPECT_FLOAT_EQ(material.widthFraction, row.widthFraction);
        EXPECT_FLOAT_EQ(material.heightFraction, 3.0f * lineHeight / float(row.height));
    }

    // The panel's material asks its parent, the component, for the opacity.
    popup->UpdateMessages(2.75f);  // 0.25 s left
    materialtest::CaptureMapping opacity("BackdropOpacity");
    EXPECT_TRUE(material.InformShaderParam(&opacity, NHashedString(), &material));
    EXPECT_NEAR(opacity.floatValue, 0.5f, 1e-5f);
    materialtest::CaptureMapping other("SomethingElse");
    EXPECT_FALSE(material.InformShaderParam(&other, NHashedString(), &material));

    // Half-faded text; with no message left, the panel hides.
    font.ClearQueue();
    popup->DrawMessage();
    ASSERT_EQ(font.queue.count, 2u);
    EXPECT_EQ(font.queue[1].topColor, 0x7FFFFFFFu);
    popup->UpdateMessages(1.0f);
    font.ClearQueue();
    popup->DrawMessage();
    EXPECT_EQ(font.queue.count, 0u);
    EXPECT_FALSE(panel.visible);

    owner.reset();
    EXPECT_EQ(material.GetParentInformant(), nullptr) << "unhooked when the component goes";
}

TEST_F(PopupTest, WithoutABackdropOrWithItDestroyedFirstTheTextStillDraws)
{
    NPopupComponent* bare = MakePopup();
    bare->AddMessage(NString("HELLO"));
    bare->UpdateMessages(1.0f);
    bare->DrawMessage();
    EXPECT_EQ(font.queue.count, 2u);
    owner.reset();

    NPopupBackdrop* backdrop = FileBackdrop();
    NPopupComponent* popup = MakePopup();
    ASSERT_EQ(material.GetParentInformant(), popup);
    popup->AddMessage(NString("HELLO"));
    popup->UpdateMessages(1.0f);
    // The game tears its backdrop down first; the panel must not be touched.
    game->GetNamedEntities().clear();
    TakePanelBack(backdrop);
    delete backdrop;
    material.SetParentInformant(nullptr);
    panel.visible = false;
    font.ClearQueue();
    popup->DrawMessage();
    EXPECT_EQ(font.queue.count, 2u);
    EXPECT_FALSE(panel.visible);
    owner.reset();
    EXPECT_FALSE(panel.visible);
}

}  // namespace
