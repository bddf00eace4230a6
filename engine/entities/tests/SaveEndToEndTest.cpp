// From XML sources to a reload: definitions compiled by the build
// (defcompile) and packed with the pack tool into "Engine.ypk", mounted by
// the real pre-initialisation; an entity whose script sets a datum and one
// destroyed for good are saved to "Saves/autosave.ysd", the store is
// cleared and loaded again, and the entities are built anew from the pack.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/shell/tests/StartupTestSupport.h"

namespace {

// The game's action: "setdatum TOKEN NAME INT".
bool SetDatumAction(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    // Handles only "setdatum" with exactly four words, the action name plus three arguments; every
    // other action gets false.
    if (name != NHashedString("setdatum") || words.count != 4)
        return false;
    // The token is resolved against the self and other handles; if no entity is found nothing is
    // set, yet the action still counts as handled.
    NEntity* entity = NLogicCore::ResolveEntityToken(NHashedString(words[1].c_str()), self, other);
    if (entity != nullptr)
        NLogicCore::SetDatum(entity->GetHandle(), NHashedString(words[2].c_str()), GenericData::MakeInt(words[3].ToInt()));
    return true;
}

// -1 when the entity has no such datum, so a missing datum is never mistaken for 0.
int DatumOf(NEntity* entity, const char* name)
{
    GenericData value;
    if (!NLogicCore::GetDatum(entity->GetHandle(), NHashedString(name), value))
        return -1;
    return value.data.intValue;
}

class SaveEndToEndTest : public StartupFolderTest {
protected:
    void TearDown() override
    {
        // The save store and definition manager singletons go before the folders are removed.
        NSerialResource::DestroyInstance();
        NDefMgr::DestroyInstance();
        StartupFolderTest::TearDown();
    }
};

TEST_F(SaveEndToEndTest, SavedStateComesBackThroughTheFileAndTheDeadStayDead)
{
    const std::string pack = resources + "Engine.ypk";
    // Runs the pack tool in a shell, with the paths in single quotes and its output discarded; a
    // nonzero exit fails the test.
    const std::string command =
        std::string("'" QV_PACKTOOL_PATH "' create '") + pack + "' -C '" QV_ENTITY_TEST_DEFINITIONS "' . > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    const std::string saves = userFolder + "Saves/";
    // mkdir gives 0 only if Saves did not exist yet.
    ASSERT_EQ(mkdir(saves.c_str(), 0700), 0);
    const std::string savePath = saves + "autosave.ysd";

    NBaseGame* game = new NBaseGame();
    NCore::SetInstance(game);
    // preinit mounts the pack; the action handler is registered after it, before any script runs.
    game->preinit();
    RegisterLogicActionHandler(SetDatumAction);

    NEntity* chest = NEntityFactory::BuildEntity<NEntity>(NHashedString("Chest.ydd"), NHandle());
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->GetComponent<NGUIDComponent>(), nullptr) << "the definition comes from the pack";
    // This GUID comes from the Chest definition in the pack.
    EXPECT_EQ(chest->GetComponent<NGUIDComponent>()->GetGUID(), 0x80000030u);
    EXPECT_EQ(DatumOf(chest, "Coins"), 0);
    // The script's "fill" function sets Coins to 7 through setdatum.
    chest->GetComponent<NScriptComponent>()->RunFunction(NString("fill"), chest->GetHandle(), NHandle());
    EXPECT_EQ(DatumOf(chest, "Coins"), 7);

    NEntity* crate = NEntityFactory::BuildEntity<NEntity>(NHashedString("Crate.ydd"), NHandle());
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(DatumOf(crate, "Built"), 1) << "its OnFullyLoaded query ran";
    // DELETE_DEAD marks the crate dead for good, so its saved state forbids building it again.
    crate->GetComponent<NDeleteComponent>()->Delete(NDeleteComponent::DELETE_DEAD, NDefFileNode::GetDummyNode());

    // Each entity's state goes into the serial store before the objects are deleted; only Save
    // writes the store to the file.
    NEntityFactory::SaveEntity(chest);
    NEntityFactory::SaveEntity(crate);
    delete chest;
    delete crate;
    ASSERT_TRUE(NSerialResource::GetInstance()->Save(savePath.c_str()));

    // With the store cleared no dead mark remains, so the crate builds again.
    NSerialResource::GetInstance()->Clear();
    EXPECT_NE(NEntityFactory::BuildEntity<NEntity>(NHashedString("Crate.ydd"), NHandle()), nullptr)
        << "without the save nothing is dead";
    NSerialResource::GetInstance()->Load(savePath.c_str());
    // Two entries come back: the chest's datum and the crate's death.
    EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), 2u);

    chest = NEntityFactory::BuildEntity<NEntity>(NHashedString("Chest.ydd"), NHandle());
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(DatumOf(chest, "Coins"), 7) << "the datum came back from the file";
    delete chest;
    // The loaded dead mark makes the factory refuse the crate.
    EXPECT_EQ(NEntityFactory::BuildEntity<NEntity>(NHashedString("Crate.ydd"), NHandle()), nullptr);
}

}  // namespace
