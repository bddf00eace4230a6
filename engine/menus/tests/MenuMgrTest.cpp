// The menu manager's queue: requests applied by the update, ownership of the
// pages, the pause it holds while pages are open, and requests refused while
// it updates.

#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/Core.h"
#include "engine/menus/MenuMgr.h"
#include "engine/shell/BaseGame.h"

namespace {

std::vector<int> gDeleted;

class TestPage : public NGameMenu {
public:
    explicit TestPage(int pageId) : id(pageId) {}
    ~TestPage() override
    {
        gDeleted.push_back(id);
        if (requestOnClose != nullptr)
            NMenuMgr::GetInstance()->OpenMenu(requestOnClose, MenuNavigation_Forward);
    }
    int id;
    NGameMenu* requestOnClose = nullptr;
};

class MenuMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDeleted.clear();
        NCore::SetQuitting(false);
        game = NBaseGame::GetInstance();
        menus = NMenuMgr::GetInstance();
    }
    void TearDown() override
    {
        NMenuMgr::DestroyInstance();
        delete game;
    }

    NBaseGame* game = nullptr;
    NMenuMgr* menus = nullptr;
};

TEST_F(MenuMgrTest, RequestsWaitForTheUpdate)
{
    EXPECT_TRUE(menus->IsEmpty());
    TestPage* first = new TestPage(1);
    menus->OpenMenu(first, MenuNavigation_Forward);
    EXPECT_FALSE(menus->IsEmpty()) << "a queued page counts";
    EXPECT_EQ(menus->GetTopMenu(), nullptr);
    menus->Update(0.0f);
    EXPECT_EQ(menus->GetTopMenu(), first);
    EXPECT_EQ(game->GetPauseCount(), 1);

    TestPage* second = new TestPage(2);
    menus->OpenMenu(second, MenuNavigation_Forward);
    menus->Update(0.1f);
    EXPECT_EQ(menus->GetTopMenu(), second);
    EXPECT_EQ(game->GetPauseCount(), 1) << "only the first page pauses";

    menus->CloseMenu(MenuNavigation_Back);
    EXPECT_EQ(menus->GetTopMenu(), second);
    menus->Update(0.2f);
    EXPECT_EQ(gDeleted, std::vector<int>({2})) << "a closed page is deleted";
    EXPECT_EQ(menus->GetTopMenu(), first);

    menus->CloseMenu(MenuNavigation_Back);
    menus->Update(0.3f);
    EXPECT_TRUE(menus->IsEmpty());
    EXPECT_EQ(game->GetPauseCount(), 0) << "the last page releases the pause";

    // Closing with nothing open and opening nothing change nothing.
    menus->CloseMenu(MenuNavigation_Back);
    menus->OpenMenu(nullptr, MenuNavigation_Forward);
    menus->Update(0.4f);
    EXPECT_TRUE(menus->IsEmpty());
    EXPECT_EQ(game->GetPauseCount(), 0);
}

TEST_F(MenuMgrTest, CloseAllInOneBatchWithAnOpen)
{
    menus->OpenMenu(new TestPage(1), MenuNavigation_Forward);
    menus->OpenMenu(new TestPage(2), MenuNavigation_Forward);
    menus->Update(0.0f);
    ASSERT_EQ(menus->GetStackSize(), 2u);

    TestPage* title = new TestPage(3);
    menus->CloseAll(MenuNavigation_Forward);
    menus->OpenMenu(title, MenuNavigation_Forward);
    menus->Update(0.1f);
    EXPECT_EQ(gDeleted, std::vector<int>({2, 1})) << "closed from the top";
    EXPECT_EQ(menus->GetTopMenu(), title);
    EXPECT_EQ(menus->GetStackSize(), 1u);
    EXPECT_EQ(game->GetPauseCount(), 1);
}

TEST_F(MenuMgrTest, RequestsDuringTheUpdateAreDropped)
{
    TestPage refused(99);
    TestPage* closing = new TestPage(1);
    closing->requestOnClose = &refused;
    menus->OpenMenu(closing, MenuNavigation_Forward);
    menus->Update(0.0f);
    menus->CloseAll(MenuNavigation_Back);
    menus->Update(0.1f);
    EXPECT_TRUE(menus->IsEmpty()) << "the page's request during the update was dropped";
    menus->Update(0.2f);
    EXPECT_EQ(menus->GetTopMenu(), nullptr);
}

TEST_F(MenuMgrTest, DestructionDeletesOpenAndQueuedPages)
{
    menus->OpenMenu(new TestPage(1), MenuNavigation_Forward);
    menus->Update(0.0f);
    menus->OpenMenu(new TestPage(2), MenuNavigation_Forward);
    NMenuMgr::DestroyInstance();
    EXPECT_EQ(gDeleted.size(), 2u);
    EXPECT_EQ(game->GetPauseCount(), 0);
    menus = NMenuMgr::GetInstance();
    EXPECT_TRUE(menus->IsEmpty());
}

}  // namespace
