// Townsfolk as generic actors ticked by the run loop's fixed steps at 1/60 s:
// the look drawn from the GUID (character row, palette row, the animation
// modifiers and the three colours from a palette image in a data folder),
// the shared material's life, the wander decisions, the facing, and the
// palette images that cannot give a row.

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/tests/PhysicsTestSupport.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/EngineComponents.h"
#include "game/actors/NPCComponent.h"
#include "game/render/NPCMaterial.h"
#include "game/world/QuorEntity.h"

namespace {

using namespace qvtest;

// Palette rows as (red, green, blue) pixel colours, red in the low byte.
using PaletteRows = std::vector<std::vector<uint32_t>>;

// Five rows, so palette rows 0 to 4 are valid; each row holds exactly three pixels, one for each
// colour slot.
const PaletteRows kFiveRows = {
    {0xFF0000F3u, 0xFF00C200u, 0xFFFF3200u},
    {0xFF6B6B6Bu, 0xFF47ACFFu, 0xFF000000u},
    {0xFFFFFFFFu, 0xFF131313u, 0xFF2A2A2Au},
    {0xFF79D9FFu, 0xFF00A2FFu, 0xFF5B5BC0u},
    {0xFF8D00ADu, 0xFF0047A4u, 0xFF14F600u},
};

// One fixed step's sample, taken after that step has run.
struct TraceStep {
    float vx = 0.0f;
    float x = 0.0f;
    NVec2 facing;
};

class NPCComponentTest : public PhysicsTest {
protected:
    // The stream manager is recreated so that the fresh temp root is its only data folder, and the
    // palette the NPCs read comes from there.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        root = MakeTempFolder("/tmp/qv-npc-XXXXXX");
        ASSERT_FALSE(root.empty());
        // The trailing slash lets root + kPaletteFile form a path.
        root += "/";
        NStreamMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddFolder(root.c_str());
    }

    void TearDown() override
    {
        // The base tears down first, then the singletons this fixture touched are destroyed and
        // the temp tree removed, so the next test starts without them.
        PhysicsTest::TearDown();
        NStreamMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        RemoveTree(root);
    }

    // "NPC_Palettes.bmp" in the data folder, one row a palette; width 3
    // unless told otherwise.
    void WritePalette(const PaletteRows& rows, int width = 3)
    {
        NBitmapImage image;
        ASSERT_TRUE(image.Create(width, int(rows.size()), 3, -1));
        for (size_t y = 0; y < rows.size(); ++y) {
            // A row shorter than the width leaves its remaining pixels unwritten; a longer one is
            // cut to the width.
            for (int x = 0; x < width && x < int(rows[y].size()); ++x)
                image.SetPixel(x, int(y), rows[y][size_t(x)]);
        }
        ASSERT_TRUE(image.Save((root + NPCComponent::kPaletteFile).c_str()));
    }

    // A townsperson as a room defines one: place, GUID, renderable, sprite,
    // the three sequences, a frob target and a dialogue provider, then the
    // NPC's own keys. Its look is not built yet.
    QuorEntity* BuildNPC(uint32_t guid, KeyValues npcKeys = {}, float x = 100.0f)
    {
        QuorEntity* npc = new QuorEntity();
        entities.push_back(npc);
        char guidText[16];
        // Eight hex digits: 0x1234 becomes "00001234".
        snprintf(guidText, sizeof(guidText), "%08x", guid);
        const NDefFileNode nodes[] = {
            ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(x, 150, 0))}),
            MakeNode("GUID", {{"GUID", guidText}}),
            ComponentNode("Render"),
            ComponentNode("Sprite"),
            ComponentNode("Anim", {}, {MakeNode("Sequence", {{"Name", "Idle"}}), MakeNode("Sequence", {{"Name", "Walk"}})}),
            ComponentNode("Frob"),
            ComponentNode("DialogProvider"),
        };
        for (const NDefFileNode& node : nodes) {
            // A component that cannot be created is reported and skipped, so the rest still build.
            NDefinedComponent* component = CreateEngineComponentByName(npc, node.name);
            EXPECT_NE(component, nullptr) << node.name.GetString();
            if (component != nullptr)
                component->ReadDef(node);
        }
        npc->GetComponent<NAnimComponent>()->SetUpStrip(1, false, false, 1.0f);
        // The NPC component is added after the others, so its ReadDef runs with them in place.
        npc->AddComponent<NPCComponent>()->ReadDef(MakeNode("NPC", npcKeys));
        return npc;
    }

    static NPCComponent* NPC(NEntity* entity) { return entity->GetComponent<NPCComponent>(); }

    // Each fixed step's velocity, place and facing.
    std::vector<TraceStep> Trace(NEntity* npc, int steps)
    {
        std::vector<TraceStep> trace;
        for (int step = 0; step < steps; ++step) {
            // One step, then the sample, so trace[0] is the state after the first step.
            RunSteps(1);
            trace.push_back({Spatial(npc)->GetVelocity().x, Spatial(npc)->GetPosition().x, NPC(npc)->GetFacing()});
        }
        return trace;
    }

    std::string root;
};

void ExpectColor(const NVec4& actual, uint32_t pixel, const char* what)
{
    // Each channel byte is scaled to 0..1, for example 128 gives 128/255 ≈ 0.502; alpha is
    // expected to be 1 whatever the pixel's top byte holds.
    EXPECT_FLOAT_EQ(actual.x, float(pixel & 0xFF) / 255.0f) << what;
    EXPECT_FLOAT_EQ(actual.y, float((pixel >> 8) & 0xFF) / 255.0f) << what;
    EXPECT_FLOAT_EQ(actual.z, float((pixel >> 16) & 0xFF) / 255.0f) << what;
    EXPECT_FLOAT_EQ(actual.w, 1.0f) << what;
}

TEST_F(NPCComponentTest, TheLookIsDrawnFromTheGUIDAndBuiltOnce)
{
    WritePalette(kFiveRows);
    // Same GUID, different x, to show the look and the decisions depend on the GUID alone.
    NEntity* first = BuildNPC(0x1234);
    NEntity* second = BuildNPC(0x1234, {}, 180.0f);
    NPC(first)->InitAppearance();
    NPC(second)->InitAppearance();

    // Row, then palette, from the generator seeded with the GUID.
    NMersenne expected(0x1234);
    const int row = expected.RandomInt(NPCComponent::kCharacterRows, 0);
    const int palette = expected.RandomInt(5, 0);
    EXPECT_EQ(NPC(first)->characterRow, row);
    EXPECT_EQ(NPC(first)->paletteRow, palette);
    EXPECT_EQ(NPC(second)->characterRow, row);
    EXPECT_EQ(NPC(second)->paletteRow, palette);
    const NPCMaterialInst* colours = NPC(first)->GetMaterialInstance();
    ExpectColor(colours->redColor, kFiveRows[size_t(palette)][0], "RedColor");
    ExpectColor(colours->greenColor, kFiveRows[size_t(palette)][1], "GreenColor");
    ExpectColor(colours->blueColor, kFiveRows[size_t(palette)][2], "BlueColor");
    // Every instance is bound to the one shared material.
    EXPECT_EQ(colours->boundTemplate, NPCComponent::GetSharedMaterial());

    // Each sequence: the character row always, then the right half while
    // facing x >= 0. Asking again adds nothing.
    NPC(first)->InitAppearance();
    const NAnimComponent* anim = first->GetComponent<NAnimComponent>();
    // The unnamed default sequence, Idle and Walk are all checked.
    for (const NHashedString& name : {NHashedString(), NHashedString("Idle"), NHashedString("Walk")}) {
        const AnimSequence* sequence = anim->FindSequence(name);
        ASSERT_NE(sequence, nullptr);
        ASSERT_EQ(sequence->mods.count, 2u) << name.GetString();
        const AnimMod& always = sequence->mods[0];
        EXPECT_EQ(always.normalX, 0.0f);
        EXPECT_EQ(always.normalY, 0.0f);
        EXPECT_EQ(always.dot, -1.0f);
        EXPECT_EQ(always.offsetU, 0.0f);
        // Example: row 3 gives an offset of 3 * 0.09375 = 0.28125.
        EXPECT_FLOAT_EQ(always.offsetV, float(row) * 0.09375f);
        const AnimMod& right = sequence->mods[1];
        EXPECT_EQ(right.normalX, 1.0f);
        EXPECT_EQ(right.normalY, 0.0f);
        EXPECT_EQ(right.dot, 0.0f);
        EXPECT_EQ(right.offsetU, 0.5f);
        EXPECT_EQ(right.offsetV, 0.0f);
    }
    EXPECT_EQ(NPC(first)->characterRow, row);

    // The same GUID makes the same wander decisions, step for step.
    int changes = 0;
    float last = 0.0f;
    // 600 steps are ten seconds; velocity and facing must match exactly at every step.
    for (int step = 0; step < 600; ++step) {
        RunSteps(1);
        const float vx = Spatial(first)->GetVelocity().x;
        ASSERT_EQ(vx, Spatial(second)->GetVelocity().x) << step;
        ASSERT_EQ(NPC(first)->GetFacing().x, NPC(second)->GetFacing().x) << step;
        // The first change, from 0, counts too.
        changes += vx != last ? 1 : 0;
        last = vx;
    }
    EXPECT_GE(changes, 4);
}

TEST_F(NPCComponentTest, OverManyGUIDsAFiveRowPaletteGivesRowsZeroToFour)
{
    WritePalette(kFiveRows);
    std::set<int> palettes;
    std::set<int> rows;
    // 200 GUIDs spread out by multiplying by 7919; each NPC is destroyed so they do not pile up in
    // the scene.
    for (uint32_t guid = 1; guid <= 200; ++guid) {
        NEntity* npc = BuildNPC(guid * 7919u);
        NPC(npc)->InitAppearance();
        palettes.insert(NPC(npc)->paletteRow);
        rows.insert(NPC(npc)->characterRow);
        Destroy(npc);
    }
    // Every palette row and character rows 0 to 7 turn up, and nothing outside them.
    EXPECT_EQ(palettes, std::set<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(rows, std::set<int>({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(NPCComponentTest, TheSharedMaterialLivesWithTheNPCsAndComesBackWithAFreshPalette)
{
    // A one-row palette, so row 0 is the only choice.
    WritePalette({kFiveRows[0]});
    EXPECT_EQ(NPCComponent::GetSharedMaterial(), nullptr);
    NEntity* first = BuildNPC(0x10);
    // Building the first NPC creates the shared material, before InitAppearance runs.
    NPCMaterial* shared = NPCComponent::GetSharedMaterial();
    ASSERT_NE(shared, nullptr);
    NEntity* second = BuildNPC(0x11);
    EXPECT_EQ(NPCComponent::GetSharedMaterial(), shared);
    // The count follows the live NPCs: 2, then 1 after a destroy, and the material stays while any
    // NPC remains.
    EXPECT_EQ(shared->instanceCount, 2);
    Destroy(first);
    EXPECT_EQ(NPCComponent::GetSharedMaterial(), shared);
    EXPECT_EQ(shared->instanceCount, 1);
    NPC(second)->InitAppearance();
    ExpectColor(NPC(second)->GetMaterialInstance()->redColor, kFiveRows[0][0], "the first palette");
    Destroy(second);
    EXPECT_EQ(NPCComponent::GetSharedMaterial(), nullptr);

    // The palette is read again with the next first NPC.
    WritePalette({kFiveRows[3]});
    NEntity* third = BuildNPC(0x12);
    EXPECT_NE(NPCComponent::GetSharedMaterial(), nullptr);
    NPC(third)->InitAppearance();
    // The new colour shows the image was read again rather than kept from before.
    EXPECT_EQ(NPC(third)->paletteRow, 0);
    ExpectColor(NPC(third)->GetMaterialInstance()->redColor, kFiveRows[3][0], "the new palette");
    EXPECT_EQ(NPCComponent::GetPaletteImage().height, 1);
}

TEST_F(NPCComponentTest, APaletteWithoutAUsableRowLeavesTheDefaultColours)
{
    struct Case {
        const char* what;
        PaletteRows rows;
        int width;
    };
    const Case cases[] = {
        {"no palette image", {}, 0},
        {"two columns", {{0xFF0000FFu, 0xFF00FF00u}}, 2},
    };
    for (const Case& entry : cases) {
        // Each case starts with no NPCs and without the previous file; remove simply fails when no
        // file is there.
        ClearScene();
        remove((root + NPCComponent::kPaletteFile).c_str());
        if (!entry.rows.empty())
            WritePalette(entry.rows, entry.width);
        NEntity* npc = BuildNPC(0x77);
        NPC(npc)->InitAppearance();
        EXPECT_GE(NPC(npc)->characterRow, 0) << entry.what;
        // -1 marks no palette row, and the colours stay black with alpha 1, while the character
        // row is still drawn.
        EXPECT_EQ(NPC(npc)->paletteRow, -1) << entry.what;
        for (const NVec4* colour : {&NPC(npc)->GetMaterialInstance()->redColor,
                                    &NPC(npc)->GetMaterialInstance()->greenColor,
                                    &NPC(npc)->GetMaterialInstance()->blueColor}) {
            EXPECT_EQ(colour->x, 0.0f) << entry.what;
            EXPECT_EQ(colour->y, 0.0f) << entry.what;
            EXPECT_EQ(colour->z, 0.0f) << entry.what;
            EXPECT_EQ(colour->w, 1.0f) << entry.what;
        }
        // It still strolls.
        RunSteps(1);
        // After one step it already walks at 48 in one direction or the other.
        EXPECT_EQ(std::fabs(Spatial(npc)->GetVelocity().x), 48.0f) << entry.what;
        Destroy(npc);
    }
}

TEST_F(NPCComponentTest, ItDecidesAtOnceThenEveryOneToThreeSecondsAndStopsOnAWholeUnit)
{
    WritePalette(kFiveRows);
    // x 100.3 is not whole, so the snap on stopping can be seen.
    NEntity* npc = BuildNPC(0xBEEF, {}, 100.3f);
    NPC(npc)->InitAppearance();
    // 1200 steps, twenty seconds.
    const std::vector<TraceStep> trace = Trace(npc, 60 * 20);

    EXPECT_EQ(std::fabs(trace[0].vx), 48.0f) << "the first step decides";
    std::vector<size_t> decisions = {0};
    // A decision is any step where vx changes; step 0 is always one.
    for (size_t step = 1; step < trace.size(); ++step) {
        if (trace[step].vx != trace[step - 1].vx)
            decisions.push_back(step);
    }
    ASSERT_GE(decisions.size(), 7u);
    for (size_t i = 1; i < decisions.size(); ++i) {
        const size_t gap = decisions[i] - decisions[i - 1];
        // At 60 steps a second, 60 steps is one second and 180 is three, with one step more
        // allowed.
        EXPECT_GE(gap, 60u) << i;
        EXPECT_LE(gap, 181u) << i;
        const TraceStep& now = trace[decisions[i]];
        if (now.vx == 0.0f) {
            // Stopped (before this step's move): on a whole unit, x + 0.5 truncated.
            EXPECT_EQ(now.x, std::trunc(trace[decisions[i] - 1].x + 0.5f)) << i;
            EXPECT_EQ(now.x, std::floor(now.x)) << i;
        } else {
            EXPECT_EQ(std::fabs(now.vx), 48.0f) << i;
            EXPECT_EQ(now.facing.x, now.vx < 0.0f ? -1.0f : 1.0f) << i;
        }
    }
    // Every other decision walks: a standing NPC always starts again.
    for (size_t i = 0; i < decisions.size(); ++i)
        EXPECT_EQ(trace[decisions[i]].vx == 0.0f, i % 2 == 1) << i;
}

TEST_F(NPCComponentTest, KeysStationaryWalkSpeedAndFace)
{
    WritePalette(kFiveRows);
    // "Right" gives +1; no key and the unknown "up" both leave the default of -1.
    NEntity* still = BuildNPC(0x501, {{"Stationary", "TRUE"}, {"Face", "Right"}}, 100.0f);
    NEntity* slow = BuildNPC(0x502, {{"WalkSpeed", "24"}}, 200.0f);
    NEntity* other = BuildNPC(0x503, {{"Face", "up"}}, 300.0f);
    EXPECT_EQ(NPC(still)->GetFacing().x, 1.0f);
    EXPECT_EQ(NPC(slow)->GetFacing().x, -1.0f);
    EXPECT_EQ(NPC(other)->GetFacing().x, -1.0f);
    for (NEntity* npc : {still, slow, other})
        NPC(npc)->InitAppearance();
    std::set<float> slowSpeeds;
    // Fifteen seconds: the stationary NPC never moves, and the slow one is only ever at 0 or 24.
    for (int step = 0; step < 60 * 15; ++step) {
        RunSteps(1);
        ASSERT_EQ(Spatial(still)->GetVelocity().x, 0.0f) << step;
        ASSERT_EQ(Spatial(still)->GetPosition().x, 100.0f) << step;
        slowSpeeds.insert(std::fabs(Spatial(slow)->GetVelocity().x));
    }
    EXPECT_EQ(slowSpeeds, std::set<float>({0.0f, 24.0f}));
    EXPECT_EQ(NPC(still)->GetFacing().x, 1.0f);

    // Spoken to from either side, the stationary one turns that way.
    NEntity* player = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(40, 150, 0))})});
    still->GetComponent<NFrobComponent>()->OnFrobbed(player->GetHandle());
    EXPECT_EQ(NPC(still)->GetFacing().x, -1.0f);
    Spatial(player)->SetPosition(NVec3(160, 150, 0));
    still->GetComponent<NFrobComponent>()->OnFrobbed(player->GetHandle());
    EXPECT_EQ(NPC(still)->GetFacing().x, 1.0f);
    // The animation asks the NPC for its facing.
    NVec2 asked(0.0f, 0.0f);
    // The callback fills asked with the NPC's current facing.
    still->GetComponent<NAnimComponent>()->GetFacingCallback()(still, asked);
    EXPECT_EQ(asked.x, 1.0f);
}

TEST_F(NPCComponentTest, WhileItsConversationIsOpenItKeepsTheFacingItWasGiven)
{
    WritePalette(kFiveRows);
    NEntity* npc = BuildNPC(0xBEEF);
    NPC(npc)->InitAppearance();
    RunSteps(1);
    const float walking = Spatial(npc)->GetVelocity().x;
    ASSERT_NE(walking, 0.0f);

    // The player talks to it from the side it walks away from.
    NEntity* player = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(walking < 0 ? 160 : 40, 150, 0))}),
                             ComponentNode("DialogConsumer")});
    npc->GetComponent<NFrobComponent>()->OnFrobbed(player->GetHandle());
    const float spokenTo = NPC(npc)->GetFacing().x;
    EXPECT_EQ(spokenTo, walking < 0 ? 1.0f : -1.0f);
    NDialogProviderComponent* provider = npc->GetComponent<NDialogProviderComponent>();
    // Setting the provider's consumer directly marks the conversation open, and clearing it marks
    // it closed.
    provider->consumer = player->GetComponent<NDialogConsumerComponent>()->GetHandle();
    RunSteps(10);
    EXPECT_EQ(NPC(npc)->GetFacing().x, spokenTo);
    // Talking does not stop it: the velocity is kept while the facing is held.
    EXPECT_EQ(Spatial(npc)->GetVelocity().x, walking) << "it keeps its velocity";

    // Closed: it faces its way again.
    provider->consumer = NHandle();
    RunSteps(1);
    EXPECT_EQ(NPC(npc)->GetFacing().x, walking < 0 ? -1.0f : 1.0f);
}

TEST_F(NPCComponentTest, PostsOnlyTownsfolkSweepAgainstKeepAStrollerOnItsStretch)
{
    // As the demo's weaver: its box answers the player's interaction probe,
    // and it sweeps only against the posts' filter, which the player's
    // sweeps leave out.
    WritePalette(kFiveRows);
    // Posts at 130 and 210 with half-width 2.
    for (float x : {130.0f, 210.0f})
        BuildBox(NVec3(x, 150, 0), NVec3(2, 16, 1), {{"Blocker", "True"}, {"Sweep", "0"}});
    for (NEntity* post : {entities[0], entities[1]})
        MainPrimitive(post)->SetCollisionFilterType(0x400000);
    NEntity* npc = BuildNPC(0xa017, {{"WalkSpeed", "24"}}, 170.0f);
    NCollisionComponent* collision = npc->AddComponent<NCollisionComponent>();
    collision->ReadDef(ComponentNode("Collision", {{"Sweep", "400000"}},
                                     {BoxNode(NVec3(6, 12, 1), {{"Filter", "100000"}})}));
    NPC(npc)->InitAppearance();
    float left = 1e9f;
    float right = -1e9f;
    // 7200 steps, two minutes.
    for (int step = 0; step < 60 * 120; ++step) {
        RunSteps(1);
        left = std::min(left, Spatial(npc)->GetPosition().x);
        right = std::max(right, Spatial(npc)->GetPosition().x);
    }
    // Bounds: 130 + 2 + 6 - 0.5 = 137.5 on the left and 210 - 2 - 6 + 0.5 = 202.5 on the right,
    // the post and NPC half-widths with half a unit of slack.
    EXPECT_GE(left, 130.0f + 2.0f + 6.0f - 0.5f);
    EXPECT_LE(right, 210.0f - 2.0f - 6.0f + 0.5f);
    EXPECT_LT(left, 150.0f) << "it did stroll";
    EXPECT_GT(right, 190.0f) << "it did stroll";
}

}  // namespace
