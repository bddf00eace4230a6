// A player made where no game runs: its anaglyph answers come from the
// hosts' defaults, and asking them leaves the core slot as it was (no game
// object is made in passing, nor the core there deleted for one).

#include <memory>

#include <gtest/gtest.h>

#include "engine/collision/GameOctree.h"
#include "engine/foundation/Core.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/BaseGame.h"
#include "game/actors/Player.h"

TEST(PlayerWithoutGameTest, ItsAnaglyphAnswersMakeNoGameObject)
{
    NCore* const saved = NCore::PeekInstance();
    NCore core;
    NCore::SetInstance(&core);
    {
        std::unique_ptr<Player> player(new Player());
        for (const char* name : {"AnaglyphDistance", "AnaglyphDistanceOffset", "AnaglyphColor", "AnaglyphDesat",
                                 "AnaglyphGamma", "AnaglyphSilhFix"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(materialtest::Ask(*player, name).answered);
            EXPECT_EQ(NCore::PeekInstance(), &core);
            EXPECT_EQ(NBaseGame::PeekInstance(), nullptr);
        }
    }
    NCore::SetInstance(saved);
    NGameOctree::DestroyInstance();
}
