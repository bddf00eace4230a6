// What the started game draws rooms and pages with stays loaded while its
// pipeline lives: the townsfolk's effect once the last townsfolk has gone
// with its room, and the menus' shared quads (their effects and pictures)
// once the last page has closed. Walking between rooms or opening the pause
// page again then finds them instead of compiling and reading them anew.
// The pipeline's release lets go of them.

#include <gtest/gtest.h>

#include "engine/menus/MenuQuads.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "game/actors/NPCComponent.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"
#include "game/world/RoomTravel.h"

namespace {

class SessionLooksTest : public menugametest::MenuGameTest {
protected:
    int Townsfolk()
    {
        int count = 0;
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i)
            count += listed[i]->GetComponent<NPCComponent>() != nullptr ? 1 : 0;
        return count;
    }

    void Enter(const char* map)
    {
        game->GetRoomTravel().EnterMapRoom(NString(map), RoomCoords{0, 0});
        Frame();
        ASSERT_STREQ(game->GetWorldMap().mapName.c_str(), map);
    }

    static int ShaderRefs(const char* key) { return NShaderMgr::GetInstance()->GetRefCount(NHashedString(key)); }
    static int TextureRefs(const char* key) { return NTexMgr::GetInstance()->GetRefCount(NHashedString(key)); }

    struct Held {
        const char* what;
        int (*refs)(const char*);
        const char* key;
    };
    const Held held[5] = {
        {"the townsfolk's effect", ShaderRefs, "NPC Shader"},
        {"the highlight quads' effect", ShaderRefs, "__Default_Menu_Quad Shader"},
        {"the panels' effect", ShaderRefs, "__Default_Menu_Underlay Shader"},
        {"the highlight quads' picture", TextureRefs, "MENU_QUAD_TEXTURE"},
        {"the panels' picture", TextureRefs, "MENU_UNDERLAY_TEXTURE"},
    };
};

TEST_F(SessionLooksTest, RoomsAndPagesLeftKeepTheirEffectsUntilThePipelineGoes)
{
    if (!Ready())
        return;
    StartPlay({.campaign = "HXB.qdd"});
    Frame();
    ASSERT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    ASSERT_GT(Townsfolk(), 0) << "the square has its townsfolk";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(Enter("Cave"));
        ASSERT_EQ(Townsfolk(), 0);
        menus->CloseAll(MenuNavigation_Back);
        Settle();
        OpenSettled(new QuorPauseMenu());
        menus->CloseAll(MenuNavigation_Back);
        Settle();
        ASSERT_EQ(menus->GetStackSize(), 0u);

        // No townsfolk about and no page open: all of it is still loaded.
        for (const Held& entry : held)
            EXPECT_GE(entry.refs(entry.key), 1) << entry.what;
        EXPECT_NE(GetMenuQuad().GetMesh(), nullptr);
        EXPECT_NE(GetUnderlayQuad().GetMesh(), nullptr);

        ASSERT_NO_FATAL_FAILURE(Enter("Town"));
        EXPECT_GT(Townsfolk(), 0);
    }

    game->DestroyListedEntities(false);
    game->ReleaseRenderPipeline();
    for (const Held& entry : held)
        EXPECT_EQ(entry.refs(entry.key), 0) << entry.what << " let go with the pipeline";
    EXPECT_EQ(GetMenuQuad().GetMesh(), nullptr);
    EXPECT_EQ(GetUnderlayQuad().GetMesh(), nullptr);
}

}  // namespace
