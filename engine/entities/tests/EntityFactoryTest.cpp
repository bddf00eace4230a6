// The entity factory: the saved "Delete" state deciding whether an entity is
// built, saved state reaching the components, scripts of a build, and
// respawning in place.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/tests/DefinitionTestSupport.h"
#include "engine/renderer/Renderable.h"

namespace {

// Builds a saved entity node with no tag, holding only the given children, which is how these
// tests store state in the serial resource under a GUID.
NDefFileNode SavedEntity(const std::vector<NDefFileNode>& children)
{
    NDefFileNode node;
    for (const NDefFileNode& child : children)
        node.children.push(child);
    return node;
}

// Set only by WatchedRenderable's destructor; the respawn test clears it and then checks that
// rebuilding the components destroyed the renderable they held.
bool gRenderableDestroyed = false;

class WatchedRenderable : public NRenderable {
public:
    ~WatchedRenderable() override { gRenderableDestroyed = true; }
};

// The game member takes the core slot for each test's lifetime, so the factory's questions about
// half-dead entities and its rebuild notices reach the fields the tests set and read.
class EntityFactoryTest : public EntityDefinitionTest {
protected:
    static NSerialResource* Store() { return NSerialResource::GetInstance(); }

    LogicTestGame game;
};

TEST_F(EntityFactoryTest, TheSavedDeleteStateDecidesWhetherTheEntityIsBuilt)
{
    WriteDefinition("Coin.ydd", MakeNode("Coin", {}, {
        MakeNode("GUID", {{"GUID", "80000020"}}),
        MakeNode("Note", {{"Text", "definition"}}),
    }));
    // Each row saves some children for the coin's GUID and states the outcome. In the
    // last-deciding row, "Dead" is overridden by a bare Delete and then "HalfDead", so the game is
    // asked once and the coin is built.
    const struct {
        const char* name;
        std::vector<NDefFileNode> saved;  // children of the saved node; none: nothing saved
        bool gameAllowsHalfDead;
        bool built;
        int questions;  // how often the game was asked about a half-dead entity
    } cases[] = {
        {"dead in capitals", {MakeNode("Delete", {{"Dead", "TRUE"}})}, true, false, 0},
        {"dead and half-dead", {MakeNode("Delete", {{"Dead", "true"}, {"HalfDead", "true"}})}, true, false, 0},
        {"half-dead: the engine refuses", {MakeNode("Delete", {{"HalfDead", "true"}})}, false, false, 1},
        {"half-dead: the game allows", {MakeNode("Delete", {{"HalfDead", "true"}})}, true, true, 1},
        {"dead false", {MakeNode("Delete", {{"Dead", "false"}})}, false, true, 0},
        {"the last deciding Delete child wins",
         {MakeNode("Delete", {{"Dead", "true"}}), MakeNode("Delete"), MakeNode("Delete", {{"HalfDead", "true"}})}, true,
         true, 1},
        {"other saved children", {MakeNode("Note", {{"Dead", "true"}})}, false, true, 0},
        {"nothing saved", {}, false, true, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty store, so one row's saved state never leaks into the next.
        Store()->Clear();
        // An empty list saves no node at all, which differs from saving a node with no Delete
        // child.
        if (!row.saved.empty())
            Store()->SetSerialNode(0x80000020u, SavedEntity(row.saved));
        game.allowHalfDead = row.gameAllowsHalfDead;
        game.halfDeadQuestions = 0;

        EXPECT_EQ(NEntityFactory::AllowEntityCreation(NHashedString("Coin.ydd")), row.built);
        // AllowEntityCreation may ask the game too, so the count is reset here and the row's
        // expected number covers BuildEntity alone.
        game.halfDeadQuestions = 0;
        // The GUID is written without "0x" but is still matched to 0x80000020, as the assertions
        // below show; a refused build returns null.
        NEntity* entity = NEntityFactory::BuildEntity<NEntity>(NHashedString("Coin.ydd"), NHandle());
        EXPECT_EQ(entity != nullptr, row.built);
        EXPECT_EQ(game.halfDeadQuestions, row.questions);
        if (entity != nullptr) {
            ASSERT_NE(entity->GetComponent<NGUIDComponent>(), nullptr);
            EXPECT_EQ(entity->GetComponent<NGUIDComponent>()->GetGUID(), 0x80000020u);
            EXPECT_NE(entity->GetComponent<TestNoteComponent>(), nullptr);
        }
        // Deleting the null pointer of a refused row is harmless.
        delete entity;
    }
}

TEST_F(EntityFactoryTest, SavedStateReachesEveryComponentOnlyWhenTheGUIDHasSome)
{
    WriteDefinition("Chest.ydd", MakeNode("Chest", {}, {
        MakeNode("Note", {{"Text", "definition"}}),
        MakeNode("GUID", {{"GUID", "0x80000021"}}),
    }));
    // Plain has no GUID component, so it has no key to look up saved state under.
    WriteDefinition("Plain.ydd", MakeNode("Plain", {}, {MakeNode("Note", {{"Text", "definition"}})}));
    const struct {
        const char* name;
        const char* definition;
        std::vector<NDefFileNode> saved;
        // The texts the note's ReadDef received, in order: the definition's text first, then at
        // most one saved node; a second saved Note child is never read.
        std::vector<std::string> read;
    } cases[] = {
        {"its own child", "Chest.ydd", {MakeNode("Note", {{"Text", "saved"}}), MakeNode("Note", {{"Text", "second"}})},
         {"definition", "saved"}},
        {"no child of its tag: the dummy node", "Chest.ydd", {MakeNode("Other", {{"Text", "not mine"}})},
         {"definition", "<dummy>"}},
        {"nothing saved: no reader runs", "Chest.ydd", {}, {"definition"}},
        {"no GUID child: never given state", "Plain.ydd", {MakeNode("Note", {{"Text", "saved"}})}, {"definition"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Store()->Clear();
        // Saved under the chest's GUID and under the one an entity without a
        // GUID would answer, so that a stray look-up would find something.
        if (!row.saved.empty()) {
            Store()->SetSerialNode(0x80000021u, SavedEntity(row.saved));
            // Storing the same state under kNoGUID shows that an entity without a GUID does not
            // fall back to that key.
            Store()->SetSerialNode(NGUIDComponent::kNoGUID, SavedEntity(row.saved));
        }
        NEntity* entity = NEntityFactory::BuildEntity<NEntity>(NHashedString(row.definition), NHandle());
        ASSERT_NE(entity, nullptr);
        TestNoteComponent* note = entity->GetComponent<TestNoteComponent>();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->read, row.read);
        // However many times ReadDef ran, OnPostBuild runs once per build.
        EXPECT_EQ(note->postBuilds, 1) << "every serial component finishes once";
        delete entity;
    }
}

TEST_F(EntityFactoryTest, OnLoadRunsAgainForSavedStateAndOnFullyLoadedOnce)
{
    WriteDefinition("Lamp.ydd", MakeNode("Lamp", {}, {
        MakeNode("GUID", {{"GUID", "80000022"}}),
        MakeNode("Script", {}, {
            MakeNode("OnLoad", {}, {MakeNode("Action", {{"Text", "loaded"}})}),
            MakeNode("OnFullyLoaded", {}, {MakeNode("Action", {{"Text", "fully loaded"}})}),
        }),
    }));
    std::vector<std::pair<uint32_t, uint32_t>> fullyLoadedHandles;
    // Slot 1 stays set for both passes and records the self and other handles of whatever slot 0
    // declines; here that is only "fully loaded".
    gTestActionSlots[1] = [&](const std::vector<std::string>&, NHandle self, NHandle other) {
        fullyLoadedHandles.push_back({self.GetId(), other.GetId()});
        return true;
    };
    NEntity context;
    // Saved state holding only a child that no component reads still makes OnLoad run a second
    // time; OnFullyLoaded runs once either way.
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "with saved state" : "without saved state");
        Store()->Clear();
        if (saved)
            Store()->SetSerialNode(0x80000022u, SavedEntity({MakeNode("Other", {{"Key", "value"}})}));
        received.clear();
        fullyLoadedHandles.clear();
        // Slot 0 takes "loaded", slot 1 the rest.
        gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle, NHandle) {
            if (words[0] != "loaded")
                return false;
            received.push_back(words[0]);
            return true;
        };
        NEntity* entity = NEntityFactory::BuildEntity<NEntity>(NHashedString("Lamp.ydd"), context.GetHandle());
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(received.size(), saved ? 2u : 1u);
        ASSERT_EQ(fullyLoadedHandles.size(), 1u);
        EXPECT_EQ(fullyLoadedHandles[0].first, entity->GetHandle().GetId());
        // The other handle of OnFullyLoaded is the context passed to BuildEntity.
        EXPECT_EQ(fullyLoadedHandles[0].second, context.GetHandle().GetId());
        delete entity;
    }
}

TEST_F(EntityFactoryTest, RespawnWithoutARecordedNameDoesNothing)
{
    // A respawn component with no owner and no recorded definition name must return without
    // effect.
    NRespawnComponent loose;
    loose.Respawn();

    WriteDefinition("Rock.ydd", MakeNode("Rock", {}, {MakeNode("Respawn"), MakeNode("Note")}));
    NEntity entity;
    // Components built, but the post-build pass that records the name never ran.
    BuildComponentsFromDef(&entity, NHashedString("Rock.ydd"));
    NRespawnComponent* respawn = entity.GetComponent<NRespawnComponent>();
    ASSERT_NE(respawn, nullptr);
    // The note's handle is kept so that an unwanted rebuild would show up as a new handle.
    const uint32_t noteHandle = entity.GetComponent<TestNoteComponent>()->GetHandle().GetId();
    respawn->Respawn();
    ASSERT_NE(entity.GetComponent<TestNoteComponent>(), nullptr);
    EXPECT_EQ(entity.GetComponent<TestNoteComponent>()->GetHandle().GetId(), noteHandle);
    EXPECT_TRUE(game.rebuilt.empty());
}

TEST_F(EntityFactoryTest, RespawnRebuildsEveryComponentInPlaceWithTheSavedState)
{
    WriteDefinition("Door.ydd", MakeNode("Door", {}, {
        MakeNode("GUID", {{"GUID", "80000023"}}),
        MakeNode("Note", {{"Text", "definition"}}),
        MakeNode("Respawn"),
        MakeNode("Renderable"),
        MakeNode("Script", {}, {MakeNode("OnFullyLoaded", {}, {MakeNode("Action", {{"Text", "fully loaded"}})})}),
    }));
    // Saved state for the door's GUID, which the rebuilt note must read again after respawning.
    Store()->SetSerialNode(0x80000023u, SavedEntity({MakeNode("Note", {{"Text", "saved"}})}));
    NEntity* entity = NEntityFactory::BuildEntity<NEntity>(NHashedString("Door.ydd"), NHandle());
    ASSERT_NE(entity, nullptr);
    const uint32_t entityHandle = entity->GetHandle().GetId();
    // Five component handles are expected, one each for the GUID, Note, Respawn, Renderable and
    // Script nodes.
    std::set<uint32_t> before;
    for (NUtilMapIter<NComponent*, NHashedString> it(entity->GetComponentMap()); it.isValid(); it.next())
        before.insert(it.current->value->GetHandle().GetId());
    ASSERT_EQ(before.size(), 5u);
    gRenderableDestroyed = false;
    // A watched renderable makes the destruction of the old renderable component's contents
    // observable.
    entity->GetComponent<NRenderableComponent>()->SetRenderable(new WatchedRenderable(), NHashedString());
    // Only actions run by the respawn are counted from here on.
    received.clear();

    NRespawnComponent* respawn = entity->GetComponent<NRespawnComponent>();
    ASSERT_NE(respawn, nullptr);
    // The definition name is recorded by the factory's post-build pass; Respawn rebuilds from it.
    EXPECT_EQ(respawn->GetDefinitionName(), NHashedString("Door.ydd"));
    respawn->Respawn();

    // The entity keeps its handle; only its components are replaced.
    EXPECT_EQ(entity->GetHandle().GetId(), entityHandle);
    std::set<uint32_t> after;
    for (NUtilMapIter<NComponent*, NHashedString> it(entity->GetComponentMap()); it.isValid(); it.next())
        after.insert(it.current->value->GetHandle().GetId());
    EXPECT_EQ(after.size(), 5u);
    // No new handle appears in the old set, so every component was recreated, not reused.
    for (uint32_t handle : after)
        EXPECT_EQ(before.count(handle), 0u) << "component handle " << handle << " survived";
    EXPECT_TRUE(gRenderableDestroyed);

    TestNoteComponent* note = entity->GetComponent<TestNoteComponent>();
    ASSERT_NE(note, nullptr);
    // The rebuilt note reads the definition and then the saved state, exactly as a first build
    // does.
    EXPECT_EQ(note->read, (std::vector<std::string>{"definition", "saved"})) << "saved state applied again";
    EXPECT_EQ(received, (std::vector<std::string>{"fully loaded"}));
    EXPECT_EQ(entity->GetComponent<NRespawnComponent>()->GetDefinitionName(), NHashedString("Door.ydd"));
    // The game is told of the rebuild once, with this entity.
    EXPECT_EQ(game.rebuilt, (std::vector<NEntity*>{entity}));
    delete entity;
}

}  // namespace
