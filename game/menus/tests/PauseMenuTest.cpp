// The game's pause page on the started game: its entries in ordinary,
// randomized and demo games; the randomized game's footer and the map's
// display name in it; Resume, Back, Options, the critical path's page and
// the return to the title and the place Continue then resumes from; and the
// reset to the overworld's start.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuQuads.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "game/menus/RandomizerCriticalPathMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/world/DoorComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/RoomTravel.h"
#include "game/world/Transition.h"

namespace {

using namespace menugametest;

// Fixture over MenuGameTest whose helpers start play in the town, reach the player's randomizer,
// take the pause page to the title, and stop a door's wipe halfway. Every test first checks
// Ready() and returns without checks when it is false. ASSERTs inside these void helpers only
// leave the helper, so callers check HasFatalFailure() afterwards.
class PauseMenuTest : public MenuGameTest {
protected:
    // Starts play on the fixture's campaign and runs one frame, so the started game, its room and
    // the player are in place before callers read them.
    void EnterTown()
    {
        StartPlay({.campaign = "HXB.qdd"});
        Frame();
    }

    // Callers dereference the result without a null check, so the player must carry a
    // RandomizerComponent.
    RandomizerComponent* Randomizer() { return player->GetComponent<RandomizerComponent>(); }

    // The pause page's Title, answered Yes: the title's list, settled.
    void TitleFromThePausePage()
    {
        // The page is opened and settled first, so its Title entry takes the accept.
        OpenSettled(new QuorPauseMenu());
        AcceptWidget("Title");
        Settle();
        // After Settle the confirmation question is the top menu; the ASSERT stops here if Title
        // opened something else.
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        // The selection is set to Yes outright, because the question starts on No (see the Title
        // test's check of selectedIndex).
        question->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
        Send(MenuEvent_Accept);
        Settle();
        ASSERT_NE(dynamic_cast<QuorvaneTitleScreenMenu*>(menus->GetTopMenu()), nullptr);
    }

    // In the town square, a door's wipe towards the next room run for two
    // frames, before its room swap; the player hidden as a door hides it.
    void StartDoorWipeInTheSquare()
    {
        EnterTown();
        ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
        ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
        ASSERT_NE(player->GetSprite(), nullptr);
        // Hiding the sprite stands for what a door does to the player; the mid-wipe tests later
        // expect it visible again after Continue or the reset.
        player->GetSprite()->visible = false;
        // The wipe runs on DoorTransition's own channel, so the channel's running state tells
        // whether it has ended.
        NSubroutineMgr::GetInstance()->Start(new DoorTransition(NHashedString(), 1, 0, NHashedString(), true),
                                             DoorTransition::ChannelName(), 0);
        // Two frames leave the wipe under way: its channel is still running and the current room
        // is still (0, 0).
        Frame();
        Frame();
        ASSERT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(DoorTransition::ChannelName()));
        ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0) << "still before the swap";
    }
};

TEST_F(PauseMenuTest, TheEntriesOfOrdinaryRandomizedAndDemoGames)
{
    if (!Ready())
        return;
    // ids lists the buttons top to bottom; firstY is the first button's anchorY, and each later
    // one is 56 lower. For the randomized case, Title (index 4) sits at 272 + 56 * 4 = 496; for
    // the ordinary case, Title (index 2) sits at 328 + 112 = 440.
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
        // Seed and demo mode are applied before the page is constructed, so the page built just
        // after reflects them; each case sets both values itself.
        Randomizer()->ApplySeed(test.randomized, NString("abcd efgh"));
        NBaseGameTestAccess::SetDemoMode(*game, test.demo);
        // The page is built on the stack and never opened; only its widgets and underlays are
        // inspected.
        QuorPauseMenu page;
        EXPECT_EQ(QuorPauseMenu::IsRandomizedGame(), test.randomized);
        // The entries, then the footer of a randomized game.
        NUtilVector<NMenuButton*> entries;
        const NMenuButton* footer = nullptr;
        // Any NMenuLabel is taken as the footer and every other widget as an entry; with several
        // labels the last one seen would be kept.
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            if (dynamic_cast<NMenuLabel*>(page.widgets[i]) != nullptr)
                footer = page.widgets[i];
            else
                entries.push(page.widgets[i]);
        }
        // Asserted, not expected, so the loop below never indexes test.ids past its end.
        ASSERT_EQ(entries.count, test.ids.size());
        for (uint32_t i = 0; i < entries.count; ++i) {
            SCOPED_TRACE(test.ids[i]);
            EXPECT_EQ(entries[i]->id, NHashedString(test.ids[i].c_str()));
            EXPECT_EQ(entries[i]->anchorX, 512.0f);
            EXPECT_EQ(entries[i]->anchorY, test.firstY + 56.0f * float(i));
            EXPECT_EQ(entries[i]->alignment, MenuAlign_Center);
            // A "[String" left in the text would mean the label was not found among the menu
            // strings.
            EXPECT_EQ(Text(*entries[i]).find("[String"), std::string::npos);
        }
        // The page carries exactly one underlay, the panel behind the entries.
        ASSERT_EQ(page.underlays.count, 1u);
        const NMenuUnderlay& panel = *page.underlays[0];
        EXPECT_EQ(footer != nullptr, test.randomized);
        if (footer != nullptr) {
            // The footer is the widget just before the last, yet it is left out of entries, so
            // Title's anchorY still follows from its index among the buttons alone.
            EXPECT_EQ(page.widgets[page.widgets.count - 2], footer) << "after DebugCritPath, before Title";
            EXPECT_EQ(footer->anchorX, 32.0f);
            EXPECT_EQ(footer->anchorY, 32.0f);
            EXPECT_EQ(footer->alignment, MenuAlign_TopLeft);
            EXPECT_EQ(Text(*footer), QuorPauseMenu::BuildFooterText().c_str());
            // The panel's top edge lies past the footer's bottom edge, so the panel does not cover
            // the footer.
            EXPECT_GT(panel.top, footer->top + footer->height) << "the panel leaves the footer out";
        }
        // Holds in all four cases, demo or not.
        EXPECT_TRUE(page.AllowDemoReset());
    }
    // Puts the game back to unrandomized and not demo once the cases are done.
    Randomizer()->ApplySeed(false, NString());
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

// The footer and the map's display name, with the fixture's labels.
class PauseFooterTest : public PauseMenuTest {
protected:
    // The fixture's strings supply the names used below, such as the collection title "Hollow
    // Crossing".
    std::string MenuStrings() const override { return FixtureStrings(); }

    // Dereferenced without a check; the player must carry a MinimapComponent.
    MinimapComponent& Minimap() { return *player->GetComponent<MinimapComponent>(); }
};

TEST_F(PauseFooterTest, TheFooterNamesSeedHashVersionMapAndRoom)
{
    if (!Ready())
        return;
    EnterTown();
    // Room (1, 0) of the Town map gives the footer's Where line its {X=1,Y=0}.
    game->GetRoomTravel().EnterMapRoom("Town", RoomCoords{1, 0});
    // Each footer has three lines: the quoted seed with its hash in parentheses, the version, and
    // the map's display name with the room. An empty seed still yields all three lines, not an
    // empty footer.
    const struct {
        const char* seed;
        std::string footer;
    } cases[] = {
        {"abcd efgh", "Seed: \"abcd efgh\" (06789ee8)\nVersion: 15\nWhere: Hollow Crossing {X=1,Y=0}"},
        {"", "Seed: \"\" (00000000)\nVersion: 15\nWhere: Hollow Crossing {X=1,Y=0}"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.seed);
        Randomizer()->ApplySeed(true, NString(test.seed));
        // The argument-free BuildFooterText reads the current game; the page built next must show
        // the same text on one of its widgets.
        EXPECT_EQ(std::string(QuorPauseMenu::BuildFooterText().c_str()), test.footer);
        QuorPauseMenu page;
        bool shown = false;
        for (uint32_t i = 0; i < page.widgets.count; ++i)
            shown = shown || Text(*page.widgets[i]) == test.footer;
        EXPECT_TRUE(shown) << "on the page";
    }
    // Without either component there is nothing to tell.
    EXPECT_TRUE(QuorPauseMenu::BuildFooterText(nullptr, &Minimap()).IsEmpty());
    EXPECT_TRUE(QuorPauseMenu::BuildFooterText(Randomizer(), nullptr).IsEmpty());
    Randomizer()->ApplySeed(false, NString());
}

TEST_F(PauseFooterTest, TheDisplayNameIsTheCollectionsTitleElseTheMapsNameOneCapitalAWord)
{
    if (!Ready())
        return;
    EnterTown();
    MinimapComponent& minimap = Minimap();
    // Kept so the loop can clear currentMinimap and the last line can put it back.
    const NHashedString townMinimap = minimap.currentMinimap;
    ASSERT_NE(townMinimap, NHashedString()) << "the town has a minimap";
    // 300 characters in, 255 out: the first stays "Q", the next 254 become "q", and the rest are
    // cut.
    const std::string longName(300, 'Q');
    // The cases show the rule: a word is split only at spaces, its first letter is kept as written
    // and the rest lowered, so "A-B" gives "A-b" and "ice" stays lower-case; when the town's
    // minimap is current its collection title replaces the map name.
    const struct {
        const char* what;
        bool onTheTownsMinimap;
        std::string mapName;
        std::string shown;
    } cases[] = {
        {"capitals", false, "OVERWORLD MAP", "Overworld Map"},
        {"after a hyphen", false, "A-B", "A-b"},
        {"a lower-case word", false, "ice WORLD", "ice World"},
        {"a long name", false, longName, "Q" + std::string(254, 'q')},
        {"the collection's title wins", true, "OVERWORLD MAP", "Hollow Crossing"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // An empty hash means no minimap is current, so GetMapDisplayName falls back to the map
        // name it is given.
        minimap.currentMinimap = test.onTheTownsMinimap ? townMinimap : NHashedString();
        EXPECT_EQ(std::string(QuorPauseMenu::GetMapDisplayName(minimap, NString(test.mapName.c_str())).c_str()),
                  test.shown);
    }
    minimap.currentMinimap = townMinimap;
}

TEST_F(PauseMenuTest, ResumeBackAndOptions)
{
    if (!Ready())
        return;
    EnterTown();
    // Accept on Resume and Back both close the page in the Back direction and unpause the game;
    // the loop checks both from a fresh page.
    for (int answer : {MenuEvent_Accept, MenuEvent_Back}) {
        SCOPED_TRACE(answer);
        QuorPauseMenu* page = new QuorPauseMenu();
        OpenSettled(page);
        // IndexOf finds the entry by id, so the test does not depend on Resume's position.
        page->SetSelection(IndexOf(*page, "Resume"));
        Send(answer);
        // Read before Settle: the direction is set as soon as the event is handled, while the page
        // still fades.
        EXPECT_EQ(menus->GetDirection(), MenuNavigation_Back);
        Settle();
        // A stack of zero after settling shows the page closed once, leaving no other menu behind.
        EXPECT_EQ(menus->GetStackSize(), 0u) << "closed once";
        EXPECT_FALSE(game->IsPaused());
    }
    QuorPauseMenu* page = new QuorPauseMenu();
    OpenSettled(page);
    AcceptWidget("Options");
    Settle();
    // Options opens over the pause page; Back returns to the very same page object.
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
    // Opening the critical path's page moves Forward, unlike Resume's Back.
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
        NBaseGameTestAccess::SetDemoMode(*game, demo);
        EnterTown();
        // A safe spot newer than the last save: the reload saves it first.
        player->RecordSafeSpot(true);
        const float savedBefore = player->GetLastSaveTime();
        OpenSettled(new QuorPauseMenu());
        AcceptWidget("Title");
        Settle();
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        // The question has no cancel answer and starts on No, so an accidental accept keeps the
        // game.
        EXPECT_FALSE(question->hasCancel);
        EXPECT_EQ(question->selectedIndex, NDefaultConfirmationMenu::Answer_No);
        EXPECT_EQ(std::string(question->messageLabel->text.c_str()),
                  "Return to the title?\nPlay resumes from the last save.");
        // The question stays on the 1,024-unit menu space, which a 4:3
        // window shows whole.
        ASSERT_EQ(question->underlays.count, 1u);
        const NMenuUnderlay& panel = *question->underlays[0];
        EXPECT_GE(panel.left, 0.0f);
        EXPECT_LE(panel.left + panel.width, 1024.0f);
        question->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
        Send(MenuEvent_Accept);
        // Two frames run after the accept before settling, as the comment below describes.
        Frame();
        Frame();
        // Every menu closed; one title page, queued with the flags it needs.
        Settle();
        EXPECT_GT(player->GetLastSaveTime(), savedBefore) << "the world reloads with saving";
        // Exactly one menu remains: the title page, with nothing under it.
        ASSERT_EQ(menus->GetStackSize(), 1u);
        QuorvaneTitleScreenMenu* title = dynamic_cast<QuorvaneTitleScreenMenu*>(menus->GetTopMenu());
        ASSERT_NE(title, nullptr);
        // Demo mode shows the press-start prompt; an ordinary game skips the backdrop fade and
        // scrolls the list in.
        EXPECT_EQ(title->pressStart, demo);
        EXPECT_EQ(title->skipBackgroundFadeIn, !demo) << "no backdrop fade";
        EXPECT_EQ(title->scrollIn, !demo) << "scrolling in";
        // Closed so the next iteration's EnterTown starts with an empty stack.
        menus->CloseAll(MenuNavigation_Back);
        Settle();
    }
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

// Paused in the middle of a door's wipe, before its room swap: the title
// saves the room the player is in, and Continue goes back there. The wipe
// must not swap rooms and save again inside the reset.
TEST_F(PauseMenuTest, TheTitleMidWipeResumesInTheRoomBeforeTheDoor)
{
    if (!Ready())
        return;
    StartDoorWipeInTheSquare();
    // The helper's ASSERTs only left the helper, so a fatal failure there is checked before going
    // on.
    if (HasFatalFailure())
        return;
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();

    TitleFromThePausePage();
    if (HasFatalFailure())
        return;
    // After the title, the door's channel has stopped and its wipe is hidden, so it cannot swap
    // rooms later.
    EXPECT_FALSE(subroutines->IsChannelRunning(DoorTransition::ChannelName()));
    EXPECT_FALSE(DoorTransition::IsWipeShown());
    // Both start at -1, so a value the call never wrote would fail the checks.
    int32_t roomX = -1;
    int32_t roomY = -1;
    player->GetCheckpointRoom(true, roomX, roomY);
    EXPECT_EQ(roomX, 0) << "the resume point stays in the square";
    EXPECT_EQ(roomY, 0);

    // Continue is an entry of the title's list, which is the top menu here.
    AcceptWidget("Continue");
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u);
    EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Town");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    EXPECT_TRUE(player->GetSprite()->visible) << "the player shows again";
}

// The title saves the last place the player stood safely, and Continue
// starts there: not on the spikes it was dying on when the pause page
// opened, nor in the air over the pool where the square's moving platform,
// back at its start after the reload, no longer is. Both begin standing at
// the square's start, west of the pool, which is where play resumes.
TEST_F(PauseMenuTest, TheTitleResumesOnStillGroundNotOnTheSpikesOrTheMovingPlatform)
{
    if (!Ready())
        return;
    NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
    NBasingComponent* basing = player->GetComponent<NBasingComponent>();
    ASSERT_NE(spatial, nullptr);
    ASSERT_NE(basing, nullptr);
    // Moves the player and snaps its spatial history after the move.
    const auto putPlayer = [&](float x, float y) {
        spatial->SetPosition(NVec3(x, y, 0.0f));
        spatial->SnapSpatialHistory();
    };
    // Fixed steps until the condition holds, at most two seconds.
    const auto framesUntil = [&](const std::function<bool()>& done) {
        // At most 120 frames; done() is asked again after the loop, so a condition met on the last
        // frame still counts.
        for (int i = 0; i < 120 && !done(); ++i)
            Frame();
        return done();
    };
    // Finds the moving platform by its GUID among the listed entities, skipping null entries;
    // returns null when none matches.
    const auto platform = [&]() -> NEntity* {
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NGUIDComponent* guid = listed[i] != nullptr ? listed[i]->GetComponent<NGUIDComponent>() : nullptr;
            if (guid != nullptr && guid->GetGUID() == 0x0000a006u)
                return listed[i];
        }
        return nullptr;
    };
    struct Case {
        const char* what;
        std::function<void()> leaveTheGround;
    };
    const Case cases[] = {
        {"dying on the spikes",
         [&] {
             // Dropped onto the spikes west of the flag's touch.
             putPlayer(200.0f, 160.0f);
             // Waits until the death timer starts; two more frames keep it running, so the title
             // is reached while the player is still dying.
             ASSERT_TRUE(framesUntil([&] { return player->GetDeathTimer() > 0.0f; })) << "never died";
             Frame();
             Frame();
             ASSERT_GT(player->GetDeathTimer(), 0.0f) << "still dying";
         }},
        {"carried over the pool by the moving platform",
         [&] {
             NEntity* carrier = platform();
             ASSERT_NE(carrier, nullptr);
             NSpatialComponent* carrierPlace = carrier->GetComponent<NSpatialComponent>();
             const NVec3 at = carrierPlace->GetCurrentState().position;
             // Placed 14 units off the platform's position in y, then frames run until the
             // platform is the player's base.
             putPlayer(at.x, at.y - 14.0f);
             ASSERT_TRUE(framesUntil([&] { return basing->GetBase() == carrier; })) << "never rode it";
             // The pool spans x 96 to 160.
             ASSERT_TRUE(framesUntil([&] { return carrierPlace->GetCurrentState().position.x > 120.0f; }));
             ASSERT_EQ(basing->GetBase(), carrier);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from a fresh town and half a second of play; the start position is
        // taken only once the player is grounded.
        EnterTown();
        Seconds(0.5f);
        const NVec3 start = spatial->GetCurrentState().position;
        ASSERT_TRUE(player->GetComponent<NPhysicsComponent>()->IsGrounded());
        test.leaveTheGround();
        // The case's ASSERTs only leave its lambda, so a fatal failure ends the test here.
        if (HasFatalFailure())
            return;

        // The death count before the title; one second after Continue it must be unchanged, with
        // no death under way.
        const int32_t deaths = player->GetDeathsCount();
        TitleFromThePausePage();
        if (HasFatalFailure())
            return;
        AcceptWidget("Continue");
        Settle();
        ASSERT_EQ(menus->GetStackSize(), 0u);
        Seconds(1.0f);
        EXPECT_EQ(player->GetDeathsCount(), deaths) << "died again after Continue";
        EXPECT_EQ(player->GetDeathTimer(), 0.0f);
        const NVec3 resumed = spatial->GetCurrentState().position;
        // Play resumes within 0.01 of where the player stood at the start, and grounded.
        EXPECT_NEAR(resumed.x, start.x, 0.01f);
        EXPECT_NEAR(resumed.y, start.y, 0.01f);
        EXPECT_TRUE(player->GetComponent<NPhysicsComponent>()->IsGrounded());
    }
}

TEST_F(PauseMenuTest, TheResetToTheStartEndsInTheOverworldsFirstRoomAtFromIntro)
{
    if (!Ready())
        return;
    EnterTown();
    // Saving first sets the baseline save time that the reset must pass.
    player->SaveCheckpoint(player->GetHandle(), false);
    const float savedBefore = player->GetLastSaveTime();
    // DebugReset is an entry only in a randomized game.
    Randomizer()->ApplySeed(true, NString("abcd efgh"));
    QuorPauseMenu* page = new QuorPauseMenu();
    OpenSettled(page);
    AcceptWidget("DebugReset");
    // Checked before Settle: the accept itself moves the player to the overworld's first room.
    EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Overworld Map");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    const NVec3& position = player->GetComponent<NSpatialComponent>()->GetCurrentState().position;
    EXPECT_EQ(position.x, 120.0f) << "the content's FromIntro";
    EXPECT_EQ(position.y, 184.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_GT(player->GetLastSaveTime(), savedBefore) << "the checkpoint is saved there";
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u) << "the page closes";

    // Already on the map, from elsewhere in the room: the same place.
    player->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(40.0f, 40.0f, 0.0f);
    QuorPauseMenu::ResetToOverworldStart();
    EXPECT_EQ(player->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, 120.0f);
    EXPECT_EQ(player->GetComponent<NSpatialComponent>()->GetCurrentState().position.y, 184.0f);
    Randomizer()->ApplySeed(false, NString());
}

// Back to the Start in the middle of a door's wipe: the player stays at the
// start once play resumes, and the wipe does not carry it on behind the door.
TEST_F(PauseMenuTest, TheResetToTheStartMidWipeStaysAtTheStart)
{
    if (!Ready())
        return;
    StartDoorWipeInTheSquare();
    if (HasFatalFailure())
        return;
    Randomizer()->ApplySeed(true, NString("abcd efgh"));
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    OpenSettled(new QuorPauseMenu());
    AcceptWidget("DebugReset");
    Settle();
    // A second of play after settling gives a wipe still running time to move the player or swap
    // rooms; none must happen.
    Seconds(1.0f);
    EXPECT_FALSE(subroutines->IsChannelRunning(DoorTransition::ChannelName()));
    EXPECT_FALSE(DoorTransition::IsWipeShown());
    EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Overworld Map");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    const NVec3& position = player->GetComponent<NSpatialComponent>()->GetCurrentState().position;
    EXPECT_EQ(position.x, 120.0f);
    EXPECT_EQ(position.y, 184.0f);
    EXPECT_TRUE(player->GetSprite()->visible);
    Randomizer()->ApplySeed(false, NString());
}

// Back to the Start in the middle of a room's scroll: the overworld holds
// what it holds after a plain reset, not the town room's entities that the
// scroll held back until its end.
TEST_F(PauseMenuTest, TheResetToTheStartMidScrollBringsOnlyTheOverworldsEntities)
{
    if (!Ready())
        return;
    // Names of all listed entities, sorted so order does not matter; duplicates are kept and
    // unnamed entities give "".
    auto names = [&]() {
        std::vector<std::string> listed;
        for (uint32_t i = 0; i < game->GetListedEntities().count; ++i) {
            const NNameComponent* name = game->GetListedEntities()[i]->GetComponent<NNameComponent>();
            listed.push_back(name != nullptr ? name->GetName().GetString() : "");
        }
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    // Opens a fresh page, resets, and lets two seconds pass so the overworld settles before its
    // entities are read.
    auto resetToTheStart = [&]() {
        OpenSettled(new QuorPauseMenu());
        AcceptWidget("DebugReset");
        Settle();
        Seconds(2.0f);
    };
    EnterTown();
    Randomizer()->ApplySeed(true, NString("abcd efgh"));
    resetToTheStart();
    // The entity names after a plain reset, the baseline for the mid-scroll reset.
    const std::vector<std::string> plain = names();

    // From the square into (1, 0) as the player's hand-off leaves it: the
    // new room active, its view a room to the left, the scroll started.
    EnterTown();
    // The second 2D camera is put at the first camera's position before the first camera is
    // shifted a room (256 units) left.
    NCamera* first = game->GetRenderObjects().cameras2D[0];
    game->GetRenderObjects().cameras2D[1]->SetPosition(first->position);
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{1, 0});
    game->GetRoomTravel().ActivateRoom();
    // x -6 lies just left of the new room's edge, where the hand-off leaves the player.
    player->GetComponent<NSpatialComponent>()->SetPosition(NVec3(-6.0f, 176.0f, 0.0f));
    player->GetComponent<NSpatialComponent>()->SnapSpatialHistory();
    const NVec2 offset(-256.0f, 0.0f);
    first->SetPosition(NVec3(first->position.x + offset.x, first->position.y, first->position.z));
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    subroutines->Start(new Transition(1, 1, 0, offset), Transition::ChannelName(), 0);
    // The scroll is still running after 0.3 seconds, so the reset happens mid-scroll.
    Seconds(0.3f);
    ASSERT_TRUE(subroutines->IsChannelRunning(Transition::ChannelName()));
    resetToTheStart();
    EXPECT_FALSE(subroutines->IsChannelRunning(Transition::ChannelName()));
    EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Overworld Map");
    // Same sorted names as after the plain reset: none of the town room's held-back entities
    // remain.
    EXPECT_EQ(names(), plain);
    Randomizer()->ApplySeed(false, NString());
}

TEST_F(PauseMenuTest, TheStartIsTheLastFromIntroThatHasAPlaceElseTheRoomsMiddle)
{
    if (!Ready())
        return;
    // Spec describes one test entity: its name, whether it gets a spatial component, and that
    // component's x.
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
    // No entities, a wrong name, or a FromIntro without a place all give the room's middle, (128,
    // 112). A placed FromIntro gives its x and y (12), dropping z; with two, the later one (20)
    // wins, and a placed Somebody after them is ignored.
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
            // The entities are heap-made for the call and deleted at the end of each case.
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


