// The game's pause page on the started game: its entries in ordinary,
// randomized and demo games; Resume, Back, Options, the critical path's page
// and the return to the title; and the reset to the overworld's start.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/NameComponent.h"
#include "engine/menus/DialogMenus.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerCriticalPathMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using namespace menugametest;

class PauseMenuTest : public MenuGameTest {
protected:
    void EnterTown()
    {
        game->LoadCampaign("HXB.qdd", false, true);
        Frame();
    }

    RandomizerComponent* Randomizer() { return player->GetComponent<RandomizerComponent>(); }
};

TEST_F(PauseMenuTest, TheEntriesOfOrdinaryRandomizedAndDemoGames)
{
    if (!Ready())
        return;
    struct Case {
        const char* what;
        bool randomized;
        bool demo;
        std::vector<std::string> ids;
        float firstY;
    };
    const Case cases[] = {
        {"ordinary", false, false, {"Resume", "Options", "Title"}, 328.0f},
        {"randomized", true, false, {"Resume", "Options", "DebugReset", "DebugCritPath", "Title"}, 272.0f},
        {"demo", false, true, {"Resume", "Title"}, 328.0f},
        {"randomized demo", true, true, {"Resume", "DebugReset", "DebugCritPath", "Title"}, 272.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Randomizer()->ApplySeed(test.randomized, NString("abcd efgh"));
        game->demoMode = test.demo;
        QuorPauseMenu page;
        EXPECT_EQ(QuorPauseMenu::IsRandomizedGame(), test.randomized);
        ASSERT_EQ(Ids(page, test.ids), test.ids);
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            EXPECT_EQ(page.widgets[i]->anchorX, 512.0f);
            EXPECT_EQ(page.widgets[i]->anchorY, test.firstY + 56.0f * float(i));
            EXPECT_EQ(page.widgets[i]->alignment, MenuAlign_Center);
            EXPECT_EQ(std::string(page.widgets[i]->text.c_str()).find("[String"), std::string::npos);
        }
        EXPECT_EQ(page.underlays.count, 1u);
        EXPECT_TRUE(page.AllowDemoReset());
    }
    Randomizer()->ApplySeed(false, NString());
    game->demoMode = false;
}

TEST_F(PauseMenuTest, ResumeBackAndOptions)
{
    if (!Ready())
        return;
    EnterTown();
    for (int answer : {MenuEvent_Accept, MenuEvent_Back}) {
        SCOPED_TRACE(answer);
        QuorPauseMenu* page = new QuorPauseMenu();
        OpenSettled(page);
        page->SetSelection(IndexOf(*page, "Resume"));
        Send(answer);
        EXPECT_EQ(menus->GetDirection(), MenuNavigation_Back);
        Settle();
        EXPECT_EQ(menus->GetStackSize(), 0u) << "closed once";
        EXPECT_FALSE(game->IsPaused());
    }
    QuorPauseMenu* page = new QuorPauseMenu();
    OpenSettled(page);
    AcceptWidget("Options");
    Settle();
    EXPECT_NE(dynamic_cast<QuorvaneOptionsMenu*>(menus->GetTopMenu()), nullptr);
    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), page);

    // The critical path's page over it; Back shows the pause page again.
    Randomizer()->ApplySeed(true, NString("abcd efgh"));
    menus->CloseAll(MenuNavigation_Back);
    Settle();
    page = new QuorPauseMenu();
    OpenSettled(page);
    AcceptWidget("DebugCritPath");
    EXPECT_EQ(menus->GetDirection(), MenuNavigation_Forward);
    Settle();
    EXPECT_NE(dynamic_cast<RandomizerCriticalPathMenu*>(menus->GetTopMenu()), nullptr);
    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), page);
    Randomizer()->ApplySeed(false, NString());
}

TEST_F(PauseMenuTest, TitleAsksThenReturnsToTheListOrInDemoModeToThePrompt)
{
    if (!Ready())
        return;
    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo mode" : "ordinary");
        game->demoMode = demo;
        EnterTown();
        // A safe spot newer than the last save: the reload saves it first.
        player->RecordSafeSpot(true);
        const float savedBefore = player->lastSaveTime;
        OpenSettled(new QuorPauseMenu());
        AcceptWidget("Title");
        Settle();
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        EXPECT_FALSE(question->hasCancel);
        EXPECT_EQ(question->selectedIndex, NDefaultConfirmationMenu::Answer_No);
        EXPECT_EQ(std::string(question->messageLabel->text.c_str()), "Return to the title screen?");
        question->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
        Send(MenuEvent_Accept);
        Frame();
        Frame();
        // Every menu closed; one title page, queued with the flags it needs.
        Settle();
        EXPECT_GT(player->lastSaveTime, savedBefore) << "the world reloads with saving";
        ASSERT_EQ(menus->GetStackSize(), 1u);
        QuorvaneTitleScreenMenu* title = dynamic_cast<QuorvaneTitleScreenMenu*>(menus->GetTopMenu());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->pressStart, demo);
        EXPECT_EQ(title->skipBackgroundFadeIn, !demo) << "no backdrop fade";
        EXPECT_EQ(title->scrollIn, !demo) << "scrolling in";
        menus->CloseAll(MenuNavigation_Back);
        Settle();
    }
    game->demoMode = false;
}

TEST_F(PauseMenuTest, TheResetToTheStartEndsInTheOverworldsFirstRoomAtFromIntro)
{
    if (!Ready())
        return;
    EnterTown();
    player->SaveCheckpoint(player->GetHandle(), false);
    const float savedBefore = player->lastSaveTime;
    Randomizer()->ApplySeed(true, NString("abcd efgh"));
    QuorPauseMenu* page = new QuorPauseMenu();
    OpenSettled(page);
    AcceptWidget("DebugReset");
    EXPECT_EQ(std::string(game->worldMap.mapName.c_str()), "Overworld Map");
    EXPECT_EQ(game->worldMap.currentRoom.x, 0);
    EXPECT_EQ(game->worldMap.currentRoom.y, 0);
    const NVec3& position = player->spatial->GetCurrentState().position;
    EXPECT_EQ(position.x, 120.0f) << "the content's FromIntro";
    EXPECT_EQ(position.y, 184.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_GT(player->lastSaveTime, savedBefore) << "the checkpoint is saved there";
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u) << "the page closes";

    // Already on the map, from elsewhere in the room: the same place.
    player->spatial->GetCurrentState().position = NVec3(40.0f, 40.0f, 0.0f);
    QuorPauseMenu::ResetToOverworldStart();
    EXPECT_EQ(player->spatial->GetCurrentState().position.x, 120.0f);
    EXPECT_EQ(player->spatial->GetCurrentState().position.y, 184.0f);
    Randomizer()->ApplySeed(false, NString());
}

TEST_F(PauseMenuTest, TheStartIsTheLastFromIntroThatHasAPlaceElseTheRoomsMiddle)
{
    if (!Ready())
        return;
    struct Spec {
        const char* name;
        bool placed;
        float x;
    };
    struct Case {
        std::vector<Spec> entities;
        float x;
        float y;
    };
    const Case cases[] = {
        {{}, 128.0f, 112.0f},
        {{{"Somebody", true, 10.0f}}, 128.0f, 112.0f},
        {{{"FromIntro", false, 10.0f}}, 128.0f, 112.0f},
        {{{"FromIntro", true, 10.0f}}, 10.0f, 12.0f},
        {{{"FromIntro", true, 10.0f}, {"FromIntro", true, 20.0f}, {"Somebody", true, 30.0f}}, 20.0f, 12.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.entities.size());
        NUtilVector<NEntity*> entities;
        for (const Spec& spec : test.entities) {
            NEntity* entity = new NEntity();
            entity->AddComponent<NNameComponent>()->name = NHashedString(spec.name);
            if (spec.placed)
                entity->AddComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(spec.x, 12.0f, 3.0f);
            entities.push(entity);
        }
        const NVec2 start = QuorPauseMenu::FindOverworldStart(entities);
        EXPECT_EQ(start.x, test.x);
        EXPECT_EQ(start.y, test.y);
        for (uint32_t i = 0; i < entities.count; ++i)
            delete entities[i];
    }
}

}  // namespace
