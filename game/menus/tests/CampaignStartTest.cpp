// Starting a game from the title page of the started game, on the demo
// campaign: Continue with old and current saves (the notices of a save from
// before the minimap and of an older randomizer, Okay and Back both
// loading) back to the resume point; a save naming a campaign or map
// the data does not hold; New Game's question and its start over; no
// campaign at all; the loading screen's life; and the campaign choice over
// fixture campaigns in the per-user "Mods/" folder.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/TextEntry.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/menus/RandomizerMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/world/DoorComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/WorldEntity.h"

namespace {

using namespace menugametest;
using programtest::PathExists;

class CampaignStartTest : public MenuGameTest {
protected:
    QuorvaneTitleScreenMenu* OpenTitle(bool returning)
    {
        QuorvaneTitleScreenMenu* page = new QuorvaneTitleScreenMenu(returning);
        OpenSettled(page);
        return page;
    }

    // The demo campaign entered, then a resume point standing in Town's
    // room (1, 0), saved; answers where the player stands there.
    NVec3 SaveInSecondRoom()
    {
        StartPlay({.campaign = "HXB.qdd", .map = "Town", .room = {1, 0}});
        // Entering the room by its map leaves the player where the entry put it.
        const NVec3 entry = player->GetComponent<NSpatialComponent>()->GetCurrentState().position;
        SetResumePoint("HXB.qdd", "Town", 1, 0, NVec2(200.0f, entry.y));
        game->PutPlayerAtCheckpoint(true);
        const NVec3 standing = player->GetComponent<NSpatialComponent>()->GetCurrentState().position;
        // The loader's menu closer has nothing to close yet: let it end.
        Frame();
        EXPECT_FALSE(NSubroutineMgr::GetInstance()->IsChannelRunning(NHashedString("HACK_MENU_CLOSER")));
        return standing;
    }

    // The save file with the minimap record's version changed, and the
    // record of a randomized game of that algorithm version (none when
    // null).
    void EditSave(const char* minimapVersion, const char* algorithmVersion)
    {
        static const NHashedString RandomizerTag("Randomizer");
        NSerialResource* store = NSerialResource::GetInstance();
        store->Load(SavePath().c_str());
        NDefFileNode node = store->GetSerialNode(Player::kGUID);
        bool found = false;
        for (uint32_t i = node.children.count; i-- > 0;) {
            if (node.children[i].name == NHashedString("Minimap")) {
                node.children[i].values[NHashedString("Version")] = NString(minimapVersion);
                found = true;
            } else if (node.children[i].name == RandomizerTag) {
                node.children.erase(i, 1);
            }
        }
        ASSERT_TRUE(found) << "the player saves a minimap record";
        if (algorithmVersion != nullptr) {
            NDefFileNode randomizer;
            randomizer.name = RandomizerTag;
            randomizer.values[NHashedString("RandomSeedString")] = NString("abcd efgh");
            randomizer.values[NHashedString("AlgorithmVersion")] = NString(algorithmVersion);
            node.children.push(randomizer);
        }
        store->SetSerialNode(Player::kGUID, node);
        ASSERT_TRUE(store->Save(SavePath().c_str()));
    }

    // Frames until a loading screen is on top with its fade-in over (it has
    // loaded then), at most five seconds; false when none came.
    bool RunUntilLoaded()
    {
        for (int i = 0; i < 300; ++i) {
            Frame();
            if (dynamic_cast<CampaignLoadingMenu*>(menus->GetTopMenu()) != nullptr &&
                menus->GetTransitionState() == MenuState_None)
                return true;
        }
        return false;
    }

    bool WorldShown() const { return player->GetSprite() != nullptr && player->GetSprite()->visible; }
    bool GameFontShown() const
    {
        const NFont* font = QuorvaneGameInternal::State(*game).fonts.gameFont;
        return font != nullptr && font->visible;
    }
    // 1 when the spawned entity of the GUID shows its picture, 0 when not,
    // -1 when no such entity has one.
    int PictureShown(uint32_t guid) const
    {
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NGUIDComponent* id = listed[i] != nullptr ? listed[i]->GetComponent<NGUIDComponent>() : nullptr;
            NRenderableComponent* own = id != nullptr ? listed[i]->GetComponent<NRenderableComponent>() : nullptr;
            NRenderableInterface* picture = own != nullptr ? own->GetRenderable(NHashedString()) : nullptr;
            if (picture != nullptr && id->GetGUID() == guid)
                return picture->visible ? 1 : 0;
        }
        return -1;
    }

    std::string ModsPath() const { return userFolder + "Mods/"; }

    // A campaign file in "Mods/": the demo campaign under another name.
    void WriteCampaign(const std::string& file, const std::string& name)
    {
        NDefFileNode root;
        ASSERT_TRUE(LoadBinaryDefFile(root, "HXB.qdd"));
        for (uint32_t i = 0; i < root.children.count; ++i) {
            if (root.children[i].name == NHashedString("Campaign"))
                root.children[i].values[NHashedString("Name")] = NString(name.c_str());
        }
        ASSERT_TRUE(SaveBinaryDefFile(root, (ModsPath() + file).c_str()));
    }

    void RemoveModsCampaigns()
    {
        std::system(("rm -f '" + ModsPath() + "'*.qdd").c_str());
    }
};

TEST_F(CampaignStartTest, ContinueReturnsToTheResumePointThroughTheNoticeOfAnOldSave)
{
    if (!Ready())
        return;
    const NVec3 standing = SaveInSecondRoom();
    struct Case {
        const char* what;
        const char* minimapVersion;
        const char* algorithmVersion;  // of a randomized save; null: not randomized
        const char* notice;            // its key; null: no notice
        int answer;                    // on the notice
    };
    const Case cases[] = {
        {"a save before the minimap, Okay", "0", nullptr, "MinimapWarning", MenuEvent_Accept},
        {"a save before the minimap, Back", "0", nullptr, "MinimapWarning", MenuEvent_Back},
        {"a randomized save of an older algorithm", "2", "14", "RandomizerWarning", MenuEvent_Accept},
        {"a randomized save of the current algorithm", "2", "15", nullptr, 0},
        {"a current save", "2", nullptr, nullptr, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EditSave(test.minimapVersion, test.algorithmVersion);
        OpenTitle(true);
        ASSERT_NE(FindWidget(*menus->GetTopMenu(), "Continue"), nullptr);
        AcceptWidget("Continue");
        if (test.notice != nullptr) {
            Settle();
            MinimapWarningMenu* notice = dynamic_cast<MinimapWarningMenu*>(menus->GetTopMenu());
            ASSERT_NE(notice, nullptr);
            const NString expected = NLocMgr::GetInstance()
                                         ->GetString(NHashedString("QuorvaneMenus"), NHashedString("Loading"),
                                                     NHashedString(test.notice))
                                         .UnescapeNewlines();
            EXPECT_EQ(std::string(notice->message.c_str()), expected.c_str());
            EXPECT_EQ(notice->message.Find("[String", 0), -1) << notice->message.c_str();
            EXPECT_TRUE(notice->continueFlag);
            EXPECT_FALSE(notice->newGameFlag);
            Send(test.answer);
        }
        const float savedBefore = player->GetLastSaveTime();
        ASSERT_TRUE(RunUntilLoaded());
        EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Town");
        EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 1);
        EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
        const SpatialState& state = player->GetComponent<NSpatialComponent>()->GetCurrentState();
        EXPECT_NEAR(state.position.x, standing.x, 0.001f);
        EXPECT_NEAR(state.position.y, standing.y, 0.001f);
        EXPECT_EQ(state.velocity.x, 0.0f);
        EXPECT_TRUE(player->IsAlive());
        EXPECT_GT(player->GetLastSaveTime(), savedBefore) << "the checkpoint is saved there";
        const RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
        EXPECT_EQ(randomizer->IsEnabled(), test.algorithmVersion != nullptr) << "as saved";
        // Standing in play again, at rest where it was put.
        Settle();
        EXPECT_EQ(menus->GetStackSize(), 0u);
        EXPECT_FALSE(game->IsPaused());
        EXPECT_NEAR(state.position.x, standing.x, 0.001f);
        EXPECT_NEAR(state.position.y, standing.y, 0.001f);
        EXPECT_EQ(state.velocity.x, 0.0f);
        EXPECT_EQ(state.velocity.y, 0.0f);
    }
}

TEST_F(CampaignStartTest, ASaveNamingACampaignOrMapTheDataLacksIsKeptAndNotLoaded)
{
    if (!Ready())
        return;
    SaveInSecondRoom();
    const std::string saved = programtest::ReadTextFile(SavePath());
    ASSERT_FALSE(saved.empty());
    game->SetDoLogging(true);
    const struct {
        const char* campaign;
        const char* map;
        const char* reason;
    } cases[] = {{"Elsewhere.qdd", "Town", "no such campaign"}, {"HXB.qdd", "Nowhere", "has no such map"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.campaign + std::string(" ") + test.map);
        player->SetCheckpointCampaign(NHashedString(test.campaign), true);
        player->SetCheckpointMap(NHashedString(test.map), true);
        QuorvaneTitleScreenMenu* title = OpenTitle(true);
        LogCapture log;
        AcceptWidget("Continue");
        Settle();
        EXPECT_EQ(log.CountLinesWith({"The save names", test.campaign, test.map, test.reason, "not loaded"}), 1);
        NDefaultMessageBoxMenu* notice = dynamic_cast<NDefaultMessageBoxMenu*>(menus->GetTopMenu());
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(std::string(notice->messageLabel->text.c_str()).find("cannot be continued"), std::string::npos);
        Send(MenuEvent_Accept);
        Settle();
        EXPECT_EQ(menus->GetTopMenu(), title);
        EXPECT_EQ(programtest::ReadTextFile(SavePath()), saved);
        menus->CloseAll(MenuNavigation_Back);
        Settle();
    }
}

// A save whose resume point lies in a room the map lacks (Town has no room
// (5, 9)) would resume into an endless fall: Continue goes to the respawn
// checkpoint instead, or where that room is missing too to the campaign's
// entry, says so once in the log, and saves the place it resumed at.
TEST_F(CampaignStartTest, ASaveInARoomTheMapLacksResumesAtTheCheckpointOrTheEntry)
{
    if (!Ready())
        return;
    game->SetDoLogging(true);
    const struct {
        const char* what;
        bool checkpointMissing;
        const char* logged;
    } cases[] = {
        {"the respawn checkpoint is there", false, "resumed at the last checkpoint"},
        {"the respawn checkpoint is missing too", true, "resumed at the campaign's entry"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SaveInSecondRoom();
        // The respawn checkpoint: Town (1, 0), at x 200.
        player->SetCheckpointInCurrentRoom(false, NVec2(200.0f, 176.0f));
        if (test.checkpointMissing)
            player->SetCheckpointRoom(7, 7, false);
        player->SetCheckpointRoom(5, 9, true);
        NEntityFactory::SaveEntity(player);
        ASSERT_TRUE(NSerialResource::GetInstance()->Save(SavePath().c_str()));

        OpenTitle(true);
        AcceptWidget("Continue");
        LogCapture log;
        ASSERT_TRUE(RunUntilLoaded());
        EXPECT_EQ(log.CountLinesWith({"(5, 9)", "Town", "does not exist", test.logged}), 1);
        EXPECT_EQ(log.CountLinesWith({"does not exist"}), 1) << "one line, and no room (5, 9) activated";
        NString entryMap;
        RoomCoords entryRoom;
        game->GetCampaignEntry(entryMap, entryRoom);
        const RoomCoords expected = test.checkpointMissing ? entryRoom : RoomCoords{1, 0};
        EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), test.checkpointMissing ? entryMap.c_str() : "Town");
        EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, expected.x);
        EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, expected.y);
        EXPECT_TRUE(game->GetWorldMap().RoomExists(expected.x, expected.y));
        if (!test.checkpointMissing) {
            EXPECT_NEAR(player->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, 200.0f, 0.001f);
        }
        EXPECT_TRUE(player->IsAlive());
        int32_t savedX = -1;
        int32_t savedY = -1;
        player->GetCheckpointRoom(true, savedX, savedY);
        EXPECT_EQ(savedX, expected.x) << "the resume point is mended";
        EXPECT_EQ(savedY, expected.y);
        Settle();
        EXPECT_EQ(menus->GetStackSize(), 0u);
    }
}

TEST_F(CampaignStartTest, NewGameAsksWhenASaveWouldBeLostThenOffersTheRandomizer)
{
    if (!Ready())
        return;
    SaveInSecondRoom();
    ASSERT_TRUE(PathExists(SavePath()));
    QuorvaneTitleScreenMenu* title = OpenTitle(true);
    const std::string saved = programtest::ReadTextFile(SavePath());
    const uint32_t stored = NSerialResource::GetInstance()->GetCount();
    const auto expectNothingLost = [&] {
        EXPECT_EQ(menus->GetTopMenu(), title);
        EXPECT_EQ(programtest::ReadTextFile(SavePath()), saved);
        EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), stored);
    };

    // No keeps everything.
    AcceptWidget("NewGame");
    Settle();
    NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->selectedIndex, NDefaultConfirmationMenu::Answer_No);
    EXPECT_FALSE(question->hasCancel);
    EXPECT_NE(std::string(question->messageLabel->text.c_str()).find('\n'), std::string::npos)
        << "the message's line break is unescaped";
    Send(MenuEvent_Accept);
    Settle();
    expectNothingLost();

    // Yes opens the randomizer's choice; leaving it still loses nothing.
    AcceptWidget("NewGame");
    Settle();
    menus->GetTopMenu()->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
    Send(MenuEvent_Accept);
    Settle();
    ASSERT_NE(dynamic_cast<RandomizerMenu*>(menus->GetTopMenu()), nullptr);
    Send(MenuEvent_Back);
    Settle();
    expectNothingLost();
}

TEST_F(CampaignStartTest, TheRandomizerChoiceStartsTheOneCampaignOverWithOrWithoutItsSeed)
{
    if (!Ready())
        return;
    RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
    ASSERT_NE(randomizer, nullptr);
    const struct {
        const char* what;
        int32_t choice;
        bool randomized;
        uint32_t hash;
    } cases[] = {
        {"Random", RandomizerMenu::Widget_Random, true, 0x06789EE8u},
        {"Original", RandomizerMenu::Widget_Original, false, 0u},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SaveInSecondRoom();
        const float savedBefore = player->GetLastSaveTime();
        OpenTitle(true);
        AcceptWidget("NewGame");
        Settle();
        menus->GetTopMenu()->SetSelection(NDefaultConfirmationMenu::Answer_Yes);
        Send(MenuEvent_Accept);
        Settle();
        RandomizerMenu* choice = dynamic_cast<RandomizerMenu*>(menus->GetTopMenu());
        ASSERT_NE(choice, nullptr);
        // A seed as a player types it: lower case, with a space.
        choice->seedEntry->SetText(NString("abcd efgh"));
        choice->SetSelection(test.choice);
        Send(MenuEvent_Accept);
        // The old game is gone before the campaign loads.
        EXPECT_FALSE(PathExists(SavePath()));
        EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), 0u);
        ASSERT_TRUE(RunUntilLoaded());
        EXPECT_EQ(game->GetWorldMap().campaignId, NHashedString("HXB.qdd"));
        EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Town");
        EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0) << "the campaign's entry, not the old resume point";
        EXPECT_TRUE(PathExists(SavePath())) << "the new game saved once loaded";
        EXPECT_GT(player->GetLastSaveTime(), savedBefore);
        EXPECT_EQ(randomizer->IsEnabled(), test.randomized) << "kept through the campaign's load";
        EXPECT_EQ(randomizer->GetSeedHash(), test.hash);
        EXPECT_EQ(std::string(randomizer->GetSeed().c_str()), test.randomized ? "abcd efgh" : "");
        Settle();
        EXPECT_EQ(menus->GetStackSize(), 0u);
    }
}

TEST_F(CampaignStartTest, InDemoModeNewGameOffersTheRandomizerAtOnceAndWithoutCampaignsNothingIsLost)
{
    if (!Ready())
        return;
    SaveInSecondRoom();
    NBaseGameTestAccess::SetDemoMode(*game, true);
    OpenTitle(true);
    EXPECT_EQ(Ids(*menus->GetTopMenu(), {"NewGame"}), std::vector<std::string>{"NewGame"});

    // Without the game pack no campaign file is left: a notice once the
    // randomizer's choice is made, the save kept.
    const std::string saved = programtest::ReadTextFile(SavePath());
    const uint32_t stored = NSerialResource::GetInstance()->GetCount();
    NStreamMgr::GetInstance()->RemovePackFile("Quorvane.ypk");
    AcceptWidget("NewGame");
    Settle();
    ASSERT_NE(dynamic_cast<RandomizerMenu*>(menus->GetTopMenu()), nullptr) << "no question first in demo mode";
    Send(MenuEvent_Accept);
    Settle();
    NDefaultMessageBoxMenu* notice = dynamic_cast<NDefaultMessageBoxMenu*>(menus->GetTopMenu());
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(std::string(notice->messageLabel->text.c_str()).find("No campaign"), std::string::npos);
    EXPECT_EQ(programtest::ReadTextFile(SavePath()), saved);
    EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), stored);
    Send(MenuEvent_Back);
    Settle();

    ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile("Quorvane.ypk"));
    AcceptWidget("NewGame");
    Settle();
    ASSERT_NE(dynamic_cast<RandomizerMenu*>(menus->GetTopMenu()), nullptr);
    Send(MenuEvent_Accept);
    EXPECT_FALSE(PathExists(SavePath())) << "straight into the new game";
    ASSERT_TRUE(RunUntilLoaded());
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

TEST_F(CampaignStartTest, TheLoadingScreenCoversThePictureLoadsAfterItsFadeAndIsClosedLater)
{
    if (!Ready())
        return;
    game->RevealWorld();
    ASSERT_TRUE(WorldShown());
    ASSERT_TRUE(GameFontShown());
    CampaignLoadingMenu* loading = new CampaignLoadingMenu();
    loading->SetCampaign("HXB.qdd", false, true);
    EXPECT_TRUE(DoorTransition::IsWipeShown());
    EXPECT_EQ(DoorTransition::GetWipeOffset(), 0.0f);
    EXPECT_FALSE(WorldShown());
    EXPECT_FALSE(GameFontShown());
    ASSERT_EQ(loading->widgets.count, 1u);
    EXPECT_EQ(std::string(loading->widgets[0]->text.c_str()), "Loading...");
    EXPECT_EQ(loading->widgets[0]->anchorX, 512.0f);
    EXPECT_EQ(loading->widgets[0]->anchorY, 384.0f);

    menus->OpenMenu(loading, MenuNavigation_Forward);
    Frame();
    ASSERT_EQ(menus->GetTopMenu(), loading);
    EXPECT_EQ(menus->GetTransitionState(), MenuState_FadingIn);
    EXPECT_EQ(game->GetWorldMap().campaignId, NHashedString()) << "nothing is loaded during the fade-in";
    // The frame whose update ends the fade loads the campaign; the close-all
    // waits for the closer, a later subroutine update.
    while (menus->GetTransitionState() == MenuState_FadingIn)
        Frame();
    EXPECT_EQ(game->GetWorldMap().campaignId, NHashedString("HXB.qdd"));
    EXPECT_EQ(menus->GetTopMenu(), loading);
    EXPECT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(NHashedString("HACK_MENU_CLOSER")));
    EXPECT_TRUE(DoorTransition::IsWipeShown());
    EXPECT_FALSE(GameFontShown()) << "loaded, the screen still up";
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u);
    EXPECT_FALSE(DoorTransition::IsWipeShown());
    EXPECT_TRUE(WorldShown());
    EXPECT_TRUE(GameFontShown());
    EXPECT_FALSE(game->IsPaused()) << "play resumes";
    // The world shows as it was built: the square's block that shows only
    // once struck from below stays out of sight, the lamplighter shows.
    EXPECT_EQ(PictureShown(0xa008), 0);
    EXPECT_EQ(PictureShown(0xa009), 1);
}

TEST_F(CampaignStartTest, TheCloserClosesEveryMenuButMakesNoMenuManagerAtShutdown)
{
    if (!Ready())
        return;
    menus->OpenMenu(new NGameMenu(), MenuNavigation_Forward);
    menus->OpenMenu(new NGameMenu(), MenuNavigation_Forward);
    Settle();
    ASSERT_EQ(menus->GetStackSize(), 2u);
    NSubroutineMgr::GetInstance()->Start(new HackMenuCloser(), NHashedString("HACK_MENU_CLOSER"), -1);
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u);

    NSubroutineMgr::GetInstance()->Start(new HackMenuCloser(), NHashedString("HACK_MENU_CLOSER"), -1);
    NMenuMgr::DestroyInstance();
    menus = nullptr;
    NSubroutineMgr::GetInstance()->Clear();
    EXPECT_EQ(NMenuMgr::PeekInstance(), nullptr);
}

TEST_F(CampaignStartTest, TheCampaignChoicePagesItsRowsAndStartsTheChosenOne)
{
    if (!Ready())
        return;
    // One file besides the demo campaign: one page, its paging row far
    // below the screen and not selectable.
    WriteCampaign("A.qdd", "First Fixture");
    {
        CampaignMenu page;
        ASSERT_EQ(page.campaignFiles.count, 2u);
        ASSERT_EQ(page.widgets.count, 7u);
        for (int index : {CampaignMenu::Widget_PreviousPage, CampaignMenu::Widget_NextPage,
                          CampaignMenu::Widget_PageLabel}) {
            EXPECT_EQ(page.widgets[uint32_t(index)]->anchorY, 10640.0f);
            EXPECT_FALSE(page.widgets[uint32_t(index)]->Selectable());
        }
        EXPECT_EQ(std::string(page.widgets[CampaignMenu::Widget_PageLabel]->text.c_str()), "1 / 1");
        // 0.85 of a menu row of text size 0.8 apart, whatever the font's own
        // line height.
        for (uint32_t row = 0; row < 2; ++row) {
            const NMenuButton& widget = *page.widgets[CampaignMenu::Widget_FirstRow + row];
            EXPECT_EQ(widget.anchorX, 48.0f);
            EXPECT_FLOAT_EQ(widget.anchorY, 128.0f + float(row) * 56.0f * 0.8f * 0.85f);
            const std::string expected = std::to_string(row + 1) + ". " + page.campaignNames[row].c_str();
            EXPECT_EQ(std::string(widget.text.c_str()), expected);
        }
    }

    // Seven: two pages; the second holds row 7 alone; both ways wrap. One
    // file is not a campaign, one has a long name.
    const std::string longName(120, 'W');
    WriteCampaign("B.qdd", longName);
    for (const char* file : {"C.qdd", "D.qdd", "E.qdd"})
        WriteCampaign(file, file);
    std::ofstream(ModsPath() + "F.qdd", std::ios::binary) << "not a definition file";
    CampaignMenu* page = new CampaignMenu();
    ASSERT_EQ(page->campaignFiles.count, 7u);
    OpenSettled(page);
    EXPECT_EQ(page->selectedIndex, CampaignMenu::Widget_FirstRow);
    EXPECT_EQ(page->widgets.count, 11u);
    EXPECT_EQ(std::string(page->widgets[CampaignMenu::Widget_PageLabel]->text.c_str()), "1 / 2");
    EXPECT_EQ(page->widgets[CampaignMenu::Widget_NextPage]->anchorY, 640.0f);
    EXPECT_TRUE(page->widgets[CampaignMenu::Widget_NextPage]->Selectable());
    NFont* font = game->GetDefaultMenuFont();
    for (uint32_t row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const NMenuButton& widget = *page->widgets[CampaignMenu::Widget_FirstRow + row];
        const std::string name = page->campaignNames[row].c_str();
        EXPECT_EQ(std::string(widget.text.c_str()), std::to_string(row + 1) + ". " + name);
        // Measured in menu units, as the row draws.
        float width = 0.0f;
        float height = 0.0f;
        font->MeasureString(widget.text.c_str(), widget.text.Length(), &width, &height, 0.8f, 0.8f, 0.0f, 0.0f,
                            widget.text.Length());
        width *= 56.0f / float(font->GetLineHeight());
        const float size = width > 928.0f ? 928.0f / width * 0.8f : 0.8f;
        EXPECT_EQ(name == longName, width > 928.0f);
        EXPECT_FLOAT_EQ(widget.textScale, 56.0f / float(font->GetLineHeight()) * size);
    }
    for (int step : {CampaignMenu::Widget_NextPage, CampaignMenu::Widget_NextPage,
                     CampaignMenu::Widget_PreviousPage}) {
        page->SetSelection(step);
        Send(MenuEvent_Accept);
        if (page->page == 1) {
            ASSERT_EQ(page->widgets.count, 6u);
            EXPECT_EQ(std::string(page->widgets[CampaignMenu::Widget_PageLabel]->text.c_str()), "2 / 2");
            const std::string text = page->widgets[CampaignMenu::Widget_FirstRow]->text.c_str();
            EXPECT_EQ(text.substr(0, 3), "7. ");
        } else {
            EXPECT_EQ(std::string(page->widgets[CampaignMenu::Widget_PageLabel]->text.c_str()), "1 / 2");
        }
    }
    EXPECT_EQ(page->page, 1) << "next, next (wrapped to the first), previous (wrapped to the last)";

    // The file that is not a campaign shows its number alone.
    for (uint32_t index = 0; index < page->campaignFiles.count; ++index) {
        if (std::string(page->campaignFiles[index].c_str()) == "F.qdd") {
            EXPECT_TRUE(page->campaignNames[index].IsEmpty());
        }
    }

    // A row starts its campaign as a new game; the randomizer stays as it was.
    RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
    ASSERT_NE(randomizer, nullptr);
    randomizer->ApplySeed(true, NString("LEAP"));
    player->SaveCheckpoint(player->GetHandle(), false);
    ASSERT_TRUE(PathExists(SavePath()));
    page->page = 0;
    page->Build(false);
    int32_t row = -1;
    for (uint32_t index = 0; index < 6; ++index) {
        if (std::string(page->campaignNames[index].c_str()) == "C.qdd")
            row = int32_t(index);
    }
    ASSERT_GE(row, 0);
    page->SetSelection(CampaignMenu::Widget_FirstRow + row);
    Send(MenuEvent_Accept);
    EXPECT_FALSE(PathExists(SavePath()));
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(game->GetWorldMap().campaignId, NHashedString("C.qdd"));
    EXPECT_EQ(std::string(game->GetWorldMap().mapName.c_str()), "Town") << "entered";
    EXPECT_TRUE(randomizer->IsEnabled());
    EXPECT_EQ(std::string(randomizer->GetSeed().c_str()), "LEAP");
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u);
    RemoveModsCampaigns();
}

}  // namespace
