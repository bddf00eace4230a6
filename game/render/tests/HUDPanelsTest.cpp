// The panels behind the game's text on the real start-up: the dialogue
// backdrop the game files as "Dialog Backdrop", drawn over the world and the
// minimap and under the HUD text; a townsperson's options with the marker
// beside the selected one, read back from the frame; the popup notices'
// panel along the bottom of the window.

#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

#include "engine/dialogue/DialogBackdrop.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/PopupComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/QuorEntity.h"

namespace {

using rendertest::GameStartTest;
using rendertest::Picture;
using rendertest::Pixel;
using rendertest::ReadTarget;
using rendertest::ReadWindow;

int PassIndex(const char* name)
{
    NRenderer* renderer = NRenderer::GetInstance();
    for (uint32_t i = 0; i < renderer->passes.count; ++i) {
        if (renderer->passes[i]->id == NHashedString(name))
            return int(i);
    }
    return -1;
}

bool IsWhite(const Pixel& p) { return p.r >= 240 && p.g >= 240 && p.b >= 240; }

class HUDPanelsTest : public GameStartTest {
protected:
    void TearDown() override
    {
        if (weaver != nullptr) {
            if (NRenderableComponent* renderables = weaver->GetComponent<NRenderableComponent>())
                renderables->DestroyRenderables();
            delete weaver;
        }
        GameStartTest::TearDown();
    }

    NEntity* weaver = nullptr;
};

TEST_F(HUDPanelsTest, TheDialoguePanelIsFiledAndDrawnAfterTheWorldAndMinimapRightBeforeTheText)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    NUtilMap<NEntity*, NHashedString>& named = game->GetNamedEntities();
    ASSERT_TRUE(named.exists(NHashedString("Dialog Backdrop")));
    NDialogBackdrop* backdrop = Cast<NDialogBackdrop>(named[NHashedString("Dialog Backdrop")]);
    ASSERT_NE(backdrop, nullptr);
    NRenderableInterface* panel = backdrop->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->visible) << "shown only while a conversation is open";
    const NRenderGroup* group = Group("HUD Backdrop Group");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->renderables.count, 1u);
    EXPECT_EQ(group->renderables[0], panel);

    const int backdropPass = PassIndex("HUD Backdrop Pass");
    for (const char* below : {"World Background Pass", "World Sprites Pass", "World Foreground Pass",
                              "Minimap Pass (Back)", "Minimap Pass (Content)", "Minimap Pass (Indicator)"})
        EXPECT_LT(PassIndex(below), backdropPass) << below;
    EXPECT_EQ(PassIndex("HUD Pass"), backdropPass + 1);
    EXPECT_EQ(PassIndex("HUD Pass (3D)"), PassIndex("HUD Backdrop Pass (3D)") + 1);

    // The popup backdrop holds its panel, drawn over the finished picture
    // before the window's HUD text.
    ASSERT_TRUE(named.exists(NHashedString("Popup Backdrop")));
    NEntity* popup = named[NHashedString("Popup Backdrop")];
    NRenderableInterface* popupPanel = popup->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    ASSERT_NE(popupPanel, nullptr);
    EXPECT_NE(dynamic_cast<NPopupBackdropMaterial*>(popupPanel->GetMaterial()), nullptr);
    // A group's renderables draw in their shaders' order, so the panel has a
    // group of its own, drawn by the pre-HUD pass after the pre-HUD picture.
    NRenderer* renderer = NRenderer::GetInstance();
    const NRenderGroup* panels = renderer->FindRenderGroup(NHashedString("Popup Panel Group"));
    ASSERT_NE(panels, nullptr);
    ASSERT_EQ(panels->renderables.count, 1u);
    EXPECT_EQ(panels->renderables[0], popupPanel);
    const NRenderPass* preHUDPass = renderer->FindRenderPass(game->GetPreHUDPassName());
    ASSERT_NE(preHUDPass, nullptr);
    std::vector<const NRenderGroup*> groups;
    for (uint32_t i = 0; i < preHUDPass->groups.count; ++i)
        groups.push_back(preHUDPass->groups[i]);
    const NRenderGroup* preHUD = renderer->FindRenderGroup(game->GetPreHUDGroupName());
    const auto pictureAt = std::find(groups.begin(), groups.end(), preHUD);
    const auto panelAt = std::find(groups.begin(), groups.end(), panels);
    ASSERT_NE(pictureAt, groups.end());
    ASSERT_NE(panelAt, groups.end());
    EXPECT_LT(pictureAt, panelAt);
}

TEST_F(HUDPanelsTest, TheMarkerShowsBesideTheSelectedOptionOnly)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    HidePlayerSprite();
    weaver = SpawnDefEntity(NHashedString("HXB_EntInst_0000a017.ydd"), NHandle());
    ASSERT_NE(weaver, nullptr);
    NDialogProviderComponent* provider = weaver->GetComponent<NDialogProviderComponent>();
    NDialogConsumerComponent* consumer = game->GetPlayer()->GetComponent<NDialogConsumerComponent>();
    ASSERT_NE(provider, nullptr);
    ASSERT_NE(consumer, nullptr);
    // As "initdialog" links them; then past the greeting to the question
    // that offers the two options, its page complete.
    provider->consumer = consumer->GetHandle();
    ASSERT_TRUE(provider->StartDialog());
    consumer->SetProvider(provider);
    ASSERT_TRUE(consumer->ContinueDialog());  // the greeting typed out
    ASSERT_TRUE(consumer->ContinueDialog());  // the question
    ASSERT_TRUE(consumer->ContinueDialog());  // typed out
    ASSERT_EQ(consumer->GetOptions().count, 2u);
    EXPECT_EQ(consumer->selectedOption, 1) << "the weaver's default is the second";

    // The box drawn with each option selected, read back from the frame.
    const auto drawWith = [&](int selected) {
        // A frame's text, as the engine's tick starts each frame afresh.
        game->GetDefaultInGameFont()->ClearQueue();
        consumer->selectedOption = selected;
        consumer->DrawDialogBox(0);
        DrawFrame();
        return ReadTarget(*game->GetRenderObjects().cleanFrame);
    };
    const Picture second = drawWith(1);
    const Picture first = drawWith(0);
    // Only the marker differs: in its column at the text's left edge, white
    // on the selected option's row, two line heights lower for the second.
    const int textX = 24 + game->GetDefaultInGameFont()->GetLineHeight();
    int outside = 0;
    int firstTop = 224;
    int secondTop = 224;
    int firstMarked = 0;
    int secondMarked = 0;
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (first.At(x, y) == second.At(x, y))
                continue;
            if (x < textX || x >= textX + 6) {
                ++outside;
                continue;
            }
            if (IsWhite(first.At(x, y))) {
                firstTop = std::min(firstTop, y);
                ++firstMarked;
            }
            if (IsWhite(second.At(x, y))) {
                secondTop = std::min(secondTop, y);
                ++secondMarked;
            }
        }
    }
    EXPECT_EQ(outside, 0) << "only the marker moves";
    EXPECT_GE(firstMarked, 6);
    EXPECT_GE(secondMarked, 6);
    EXPECT_GT(firstTop, 32 + 6) << "below the question";
    EXPECT_EQ(secondTop - firstTop, 2 * game->GetDefaultInGameFont()->GetLineHeight());
    consumer->CloseDialog();
}

TEST_F(HUDPanelsTest, ThePopupPanelShowsUnderItsNoticeAlongTheWindowsBottom)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->UpdateScreenGroups();
    DrawFrame();
    const Picture without = ReadWindow(640, 480);

    NEntity notices;
    NPopupComponent* popup = notices.AddComponent<NPopupComponent>();
    popup->AddMessage(NString("Got the key!"));
    popup->UpdateMessages(1.0f);  // fully faded in
    popup->DrawMessage();
    DrawFrame();
    const Picture with = ReadWindow(640, 480);

    // In a 4:3 window the panel spans the width; it rises from the bottom
    // by the text's height and a line height above and below it.
    const auto differs = [&](int x, int y) { return !(with.At(x, y) == without.At(x, y)); };
    int top = 479;
    while (top > 240 && differs(320, top - 1))
        --top;
    ASSERT_LT(top, 470) << "no panel at the bottom";
    EXPECT_GT(top, 400) << "a one-line notice's panel";
    int across = 0;
    for (int x = 0; x < 640; ++x)
        across += differs(x, (top + 479) / 2 + 6);
    EXPECT_GT(across, 600) << "the panel runs across the window";
    // Above the panel the picture is as it was.
    int above = 0;
    for (int x = 0; x < 640; ++x)
        above += differs(x, top - 4);
    EXPECT_EQ(above, 0);

    // With the notice gone the panel goes too.
    popup->UpdateMessages(10.0f);
    popup->DrawMessage();
    DrawFrame();
    const Picture after = ReadWindow(640, 480);
    int left = 0;
    for (int y = top; y < 480; ++y) {
        for (int x = 0; x < 640; x += 4)
            left += !(after.At(x, y) == without.At(x, y));
    }
    EXPECT_EQ(left, 0);
}

}  // namespace
