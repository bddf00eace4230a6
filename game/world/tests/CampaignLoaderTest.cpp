// Campaigns and map loading over a small campaign made in a temporary data
// folder: the atlas placement, a map entry's tile-set names and their
// campaign order, the clear colour and the map-level metadata, the maps that
// are not loaded, the spawning of named and unnamed entity instances, and
// entering a campaign or only loading its lists.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/MapFileWriter.h"
#include "game/world/RoomTravel.h"
#include "game/world/TileAtlas.h"
#include "game/world/TileSideFileWriter.h"
#include "game/world/tests/WorldTestSupport.h"
#include "game/actors/PlayerInternal.h"

namespace {

// ---- The atlas ---------------------------------------------------------------------

struct Placement {
    // Slot coordinates in the atlas; the helper below writes (-1, -1) for a slot that
    // LayoutTileAtlas did not place.
    int32_t x, y;
};

// Turns (width, height) pairs into atlas slots, lets LayoutTileAtlas place them within maxSide,
// writes the returned side to `side`, and gives one placement per input pair, in input order.
std::vector<Placement> Layout(const std::vector<std::pair<int32_t, int32_t>>& sizes, int32_t maxSide,
                              int32_t& side)
{
    // Slots are pushed in the order of `sizes`, so index i of the result always answers for
    // sizes[i].
    NUtilVector<TileAtlasSlot> slots;
    for (const auto& [width, height] : sizes) {
        TileAtlasSlot slot;
        slot.width = width;
        slot.height = height;
        slots.push(slot);
    }
    side = LayoutTileAtlas(slots, maxSide);
    std::vector<Placement> placements;
    // The `placed` flag decides between the slot's coordinates and the (-1, -1) marker.
    for (uint32_t index = 0; index < slots.count; ++index)
        placements.push_back(slots[index].placed ? Placement{slots[index].x, slots[index].y} : Placement{-1, -1});
    return placements;
}

// Images are shelved left to right in their given order, and a new shelf opens below when the next
// image overflows the side. With three 128 x 128 images and a 4096 limit, the side is 256: two
// fill the first shelf at x 0 and 128, and the third opens a shelf at y 128.
TEST(TileAtlasTest, ShelvesInTileSetOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> sizes;
        int32_t maxSide;
        int32_t side;
        std::vector<Placement> placements;  // (-1, -1): left out
    };
    // In the third case the side is 64. The 8 x 32 image cannot follow the 64-wide one on its
    // shelf, so it opens a shelf at y 8. The next 64-wide image then goes below that shelf's full
    // height, at 8 + 32 = 40. Ten 40 x 40 images fit six to a 256-wide shelf (240 units), so four
    // go on a second shelf at y 40.
    const std::vector<Case> cases = {
        {"two 128 x 128", {{128, 128}, {128, 128}}, 4096, 256, {{0, 0}, {128, 0}}},
        {"three 128 x 128", {{128, 128}, {128, 128}, {128, 128}}, 4096, 256, {{0, 0}, {128, 0}, {0, 128}}},
        {"below the full height of the last shelf", {{64, 8}, {8, 32}, {64, 8}}, 4096, 64, {{0, 0}, {0, 8}, {0, 40}}},
        {"a side no smaller than the widest image", {{100, 10}, {10, 100}}, 4096, 128, {{0, 0}, {100, 0}}},
        {"ten 40 x 40 need twice the area's side",
         std::vector<std::pair<int32_t, int32_t>>(10, {40, 40}),
         4096,
         256,
         {{0, 0}, {40, 0}, {80, 0}, {120, 0}, {160, 0}, {200, 0}, {0, 40}, {40, 40}, {80, 40}, {120, 40}}},
        {"an image larger than the limit is left out", {{8, 8}, {100, 10}, {8, 8}}, 64, 64, {{0, 0}, {-1, -1}, {8, 0}}},
        {"what fits at the limit stays, the rest is left out",
         {{64, 64}, {64, 64}, {32, 32}},
         64,
         64,
         {{0, 0}, {-1, -1}, {-1, -1}}},
        {"an empty image has no place", {{0, 0}, {8, 8}}, 64, 8, {{-1, -1}, {0, 0}}},
        {"nothing to place", {}, 64, 0, {}},
    };
    // SCOPED_TRACE tags every failure with the case's text, because all the cases share one test
    // body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value starts at -1, which no case expects, so the check below holds only if Layout
        // wrote the side.
        int32_t side = -1;
        const std::vector<Placement> placements = Layout(c.sizes, c.maxSide, side);
        EXPECT_EQ(side, c.side);
        // The sizes are asserted before indexing, so a short result stops the case instead of
        // reading past its end.
        ASSERT_EQ(placements.size(), c.placements.size());
        for (size_t index = 0; index < placements.size(); ++index) {
            EXPECT_EQ(placements[index].x, c.placements[index].x) << index;
            EXPECT_EQ(placements[index].y, c.placements[index].y) << index;
        }
    }
}

// ---- A campaign in a data folder ----------------------------------------------------

using worldtest::Node;

// The InitPlayer script's word: records its first word and who ran it.
std::vector<std::pair<std::string, uint32_t>>& MarkedWords()
{
    // Held in a function-local static so that it lasts across tests; SetUp clears it before each
    // campaign loads.
    static std::vector<std::pair<std::string, uint32_t>> words;
    return words;
}

// A logic-action handler. Any name other than "mark", or fewer than two words, returns false and
// records nothing. The action "mark started" records ("started", id of `self`), which the tests
// compare with the player's handle.
bool MarkAction(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle)
{
    // The name is hashed once, on first use, and not on every action.
    static const NHashedString Mark("mark");
    if (name != Mark || words.count < 2)
        return false;
    MarkedWords().push_back({words[1].c_str(), self.GetId()});
    return true;
}

class CampaignTest : public apptest::QuorvaneGameTest {
protected:
    // Play starts first, then the handlers are registered and the recorded words cleared. Only
    // after that is the data folder made and filled, because Path reads folder->path.
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        StartPlay({.logging = true});
        // What start-up installs: the engine's component words, and a word
        // for the start script here.
        RegisterComponentCreator(&CreateEngineComponentByName);
        // Without this handler the campaign's InitPlayer "mark" action has nothing to record it.
        RegisterLogicActionHandler(&MarkAction);
        MarkedWords().clear();
        folder = std::make_unique<worldtest::DataFolder>();
        WriteCampaignFiles();
    }

    // Spawned entities, rooms and the map are let go while the data folder still exists; the base
    // teardown runs last.
    void TearDown() override
    {
        game->DestroyListedEntities(false);
        game->GetWorldMap().ClearRooms();
        game->GetWorldMap().Reset();
        folder.reset();
        apptest::QuorvaneGameTest::TearDown();
    }

    // Joins the folder's path and the file name by plain concatenation.
    std::string Path(const char* name) const { return folder->path + name; }

    // An 8-bit sheet whose pixel (x, y) is palette index seed + x + y.
    void WriteSheet(const char* name, int width, int height, int seed) const
    {
        NBitmapImage sheet;
        // One channel of 8 bits, the palette-indexed sheet that map loading requires. Pixel values
        // wrap through uint8_t, so sheet B's seed of 100 gives 100..114.
        ASSERT_TRUE(sheet.Create(width, height, 1, 8));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                sheet.SetPixel8(x, y, uint8_t(seed + x + y));
        }
        ASSERT_TRUE(sheet.Save(Path(name).c_str()));
    }

    // Tile set A: 16 x 8, every tile type 1, an animated tile, a force.
    // Tile set B: 8 x 8, every tile type 2. Tile set C: not used by the maps.
    // Maps: "Both" names B, A by "Palette" children; "Keyed" has a "Palette"
    // key B and a child A; "Twice" names A twice. Entry: "Both" at (1, 0).
    void WriteCampaignFiles(const char* id = "T")
    {
        WriteSheet("A.bmp", 16, 8, 1);
        WriteSheet("B.bmp", 8, 8, 100);
        // A.col is one row of two columns of type 1 and B.col one row of one column of type 2. The
        // loaded tile sets report these column counts.
        for (const auto& [name, type, columns] :
             {std::tuple<const char*, uint8_t, int32_t>{"A.col", 1, 2}, {"B.col", 2, 1}}) {
            TileSideCollision table;
            table.Resize(1, columns);
            for (uint32_t index = 0; index < table.types.count; ++index)
                table.types[index] = type;
            ASSERT_TRUE(TileSideFileWriter::SaveCollision(Path(name).c_str(), table));
        }
        // A single animated tile with one frame, {1, 0}, saved for tile set A.
        NUtilVector<TileSideAnimatedTile> animations;
        animations.setSize(1);
        animations[0].frames.push({1, 0});
        ASSERT_TRUE(TileSideFileWriter::SaveAnimatedTiles(Path("A.ani").c_str(), animations));

        // The start room is (3, 4). Loading a map directly keeps x 3, while entering the campaign
        // uses the entry room (1, 0).
        MapFileData map;
        map.startRoomX = 3;
        map.startRoomY = 4;
        // The cell is a static cell naming tile-set index 1, which after campaign ordering
        // resolves to B. The room also lists entity 0xB1.
        MapFileRoom* room = map.AddRoom(1, 0);
        room->back[0] = {0, 0, MapFormat::kCellStatic, 1};
        room->entityIds.push(0xB1);
        // "Both" holds two rooms, (1, 0) and (2, 0).
        map.AddRoom(2, 0);
        NString error;
        ASSERT_TRUE(MapFileWriter::Save(Path("Both.map").c_str(), map, error));
        // The same map with a third room, (7, 7), so "Keyed" and "Twice" report three rooms.
        map.AddRoom(7, 7);
        ASSERT_TRUE(MapFileWriter::Save(Path("Other.map").c_str(), map, error));

        // The "Palettes" list orders A, C, B. This campaign order, not the order a map names its
        // tile sets in, decides each loaded tile set's index.
        const NDefFileNode root = Node(
            "CampaignFile", {},
            {Node("Campaign", {{"ID", id}},
                  {Node("Maps", {},
                        {Node("Map", {{"Name", "Both"}, {"Src", "Both.map"}, {"BackColor", "#102030"}},
                              {Node("Palette", {{"Name", "B"}}), Node("Palette", {}), Node("Palette", {{"Name", "A"}}),
                               Node("Metadata", {},
                                    {Node("Overworld", {}), Node("BGMusic", {{"Name", "Tune.yms"}}),
                                     Node("Underwater", {{"Toxic", "TRUE"}}),
                                     Node("Speedrun", {{"Active", "true"}, {"Name", "Run"}}),
                                     Node("Minimap", {{"Name", "Mini"}})})}),
                         Node("Map", {{"Name", "Keyed"}, {"Palette", "B"}, {"Src", "Other.map"}},
                              {Node("Palette", {{"Name", "A"}}), Node("Metadata", {}, {Node("Safe", {})})}),
                         Node("Map", {{"Name", "Twice"}, {"Src", "Other.map"}},
                              {Node("Palette", {{"Name", "A"}}), Node("Palette", {{"Name", "A"}})})}),
                   Node("Palettes", {},
                        {Node("Palette",
                              {{"Name", "A"}, {"Src", "A.bmp"}, {"Collision", "A.col"}, {"Animation", "A.ani"}},
                              {Node("Metadata", {},
                                    {Node("Anaglyph", {},
                                          {Node("Force", {{"X", "2"}, {"Y", "1"}, {"DX", "3"}, {"DY", "4"},
                                                          {"Depth", "-1.5"}})})})}),
                         Node("Palette", {{"Name", "C"}, {"Src", "C.bmp"}}),
                         Node("Palette", {{"Name", "B"}, {"Src", "B.bmp"}, {"Collision", "B.col"}})}),
                   Node("Metadata", {},
                        {Node("InitPlayer", {}, {Node("Action", {{"Text", "mark started"}})}),
                         Node("Entry", {{"MapName", "Both"}, {"MapX", "1"}, {"MapY", "0"}})})})});
        // The file is always saved as T.qdd, whatever `id` is, so the ID-length test reloads the
        // same name.
        ASSERT_TRUE(SaveBinaryDefFile(root, Path("T.qdd").c_str()));
    }

    // An entity-instance definition of the campaign "T".
    void WriteInstance(uint32_t id, bool named) const
    {
        // Eight hex digits and the terminator fit easily in 16 bytes.
        char guid[16];
        snprintf(guid, sizeof(guid), "%08x", id);
        NDefFileNode entity = Node("Entity", {}, {Node("GUID", {{"GUID", guid}}), Node("Spatial", {})});
        if (named)
            entity.children.push(Node("Name", {{"Name", "Lever"}}));
        char file[64];
        // For example, id 0xA1 gives "T_EntInst_000000a1.ydd", which starts with the "T_" prefix
        // of campaign "T".
        snprintf(file, sizeof(file), "T_EntInst_%08x.ydd", id);
        ASSERT_TRUE(SaveBinaryDefFile(entity, Path(file).c_str()));
    }

    // Room activation hands the region's tune to the player: a tune no
    // region has tells whether an activation (or a reset) ran since.
    void MarkTune() { PlayerInternal::State(*game->GetPlayer()).musicTune = NString("(no region)"); }
    // True once anything has overwritten the sentinel tune since MarkTune.
    bool Activated() const { return !(PlayerInternal::State(*game->GetPlayer()).musicTune == NString("(no region)")); }

    // Returns the listed entities' GUIDs in list order, which is the order they were spawned. It
    // assumes each listed entity has a GUID component.
    std::vector<uint32_t> SpawnedGUIDs() const
    {
        std::vector<uint32_t> guids;
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t index = 0; index < listed.count; ++index)
            guids.push_back(listed[index]->GetComponent<NGUIDComponent>()->GetGUID());
        return guids;
    }

    std::unique_ptr<worldtest::DataFolder> folder;
};

// The third argument is false here, and the checks show what that means. The lists and the prefix
// are loaded, the progress is reset and the start script runs once. No map is loaded and the
// player is neither placed nor made alive.
TEST_F(CampaignTest, LoadingOnlyTheListsLeavesTheMapAndThePlayer)
{
    NSpatialComponent* spatial = game->GetPlayer()->GetComponent<NSpatialComponent>();
    // The position and powerup are set before the load, so the checks tell which of them the load
    // touches.
    spatial->GetCurrentState().position = NVec3(7.0f, 9.0f, 0.0f);
    game->GetPlayer()->GrantPowerup(Player::kDoubleJumpBoots, true);
    game->LoadCampaign("T.qdd", false, false);

    EXPECT_EQ(game->GetWorldMap().campaignId, NHashedString("T.qdd"));
    EXPECT_STREQ(game->GetCampaignPrefix().c_str(), "T_");
    EXPECT_EQ(QuorvaneGameInternal::State(*game).mapEntries.count, 3u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).tileSetEntries.count, 3u);
    EXPECT_TRUE(game->GetWorldMap().mapName.IsEmpty());
    EXPECT_EQ(game->GetWorldMap().tileSets.count, 0u);
    EXPECT_FALSE(PlayerInternal::State(*game->GetPlayer()).overworldMode) << "no map loaded";
    EXPECT_FALSE(game->GetPlayer()->HasPowerup(Player::kDoubleJumpBoots, true)) << "the progress was reset";
    EXPECT_FALSE(game->GetPlayer()->IsAlive());
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, 7.0f);
    ASSERT_EQ(MarkedWords().size(), 1u);
    EXPECT_EQ(MarkedWords()[0].first, "started");
    EXPECT_EQ(MarkedWords()[0].second, game->GetPlayer()->GetHandle().GetId()) << "the player runs its start script";
    EXPECT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(NHashedString("HACK_MENU_CLOSER")));
}

// With the third argument true, the load enters the entry map at the entry room and runs that
// region's hooks. It also places the player and saves a checkpoint.
TEST_F(CampaignTest, EnteringLoadsTheEntryMapAndPutsThePlayerAtItsCheckpoint)
{
    game->LoadCampaign("T.qdd", false, true);
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Both");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 1) << "the entry room, not the map file's start room";
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    EXPECT_EQ(game->GetWorldMap().regionMinimum.x, 1) << "the entry room is activated";
    EXPECT_EQ(game->GetWorldMap().regionMinimum.y, 0);
    Player* player = game->GetPlayer();
    EXPECT_TRUE(PlayerInternal::State(*player).overworldMode);
    EXPECT_STREQ(PlayerInternal::State(*player).musicTune.c_str(), "Tune.yms") << "the region hooks ran";
    EXPECT_TRUE(PlayerInternal::State(*player).underwaterRegion && PlayerInternal::State(*player).toxicRegion);
    EXPECT_TRUE(PlayerInternal::State(*player).inWater);
    EXPECT_TRUE(player->IsAlive());
    // Placed under toxic water without the suits, the player's death timer starts at kDeathTime.
    EXPECT_FLOAT_EQ(player->GetDeathTimer(), Player::kDeathTime) << "placed under toxic water without the suits";
    const NVec3& position = game->GetPlayer()->GetComponent<NSpatialComponent>()->GetCurrentState().position;
    // The middle (128, 112) implies a room 256 by 224 units.
    EXPECT_FLOAT_EQ(position.x, 128.0f) << "no checkpoint saved: the room's middle";
    EXPECT_FLOAT_EQ(position.y, 112.0f);
    EXPECT_TRUE(programtest::PathExists(SavePath())) << "the player saves its checkpoint";

    // Entering again with the resume point saved elsewhere puts it there.
    NDataComponent* data = game->GetPlayer()->GetDataComponent();
    // Quick-save checkpoint values are written into the player's data and saved to the save file.
    // The reload then takes its resume point from them.
    for (const auto& [key, value] : {std::pair<const char*, float>{"CheckpointPositionX_QuickSave", 40.0f},
                                     {"CheckpointPositionY_QuickSave", 176.0f}}) {
        data->AddDatum(NHashedString(key));
        data->SetDatum(NHashedString(key), GenericData::MakeFloat(value));
    }
    NEntityFactory::SaveEntity(game->GetPlayer());
    ASSERT_TRUE(NSerialResource::GetInstance()->Save(SavePath().c_str()));
    // Resetting the tune to the sentinel lets Activated show that the second entry activated the
    // room again.
    MarkTune();
    game->LoadCampaign("T.qdd", true, true);
    // The reference taken before the reload still reads the player's position, so the same player
    // entity is placed.
    EXPECT_FLOAT_EQ(position.x, 40.0f);
    EXPECT_FLOAT_EQ(position.y, 176.0f);
    EXPECT_TRUE(Activated());
}

TEST_F(CampaignTest, CampaignsThatCannotBeUsed)
{
    // An ID that makes entity-instance names of 256 bytes is refused.
    WriteCampaignFiles(std::string(235, 'x').c_str());
    MarkTune();
    {
        LogCapture log;
        game->LoadCampaign("T.qdd", false, true);
        // Exactly one log line names both the file and the refusal.
        EXPECT_EQ(log.CountLinesWith({"T.qdd", "refused"}), 1);
    }
    EXPECT_EQ(QuorvaneGameInternal::State(*game).mapEntries.count, 0u);
    EXPECT_TRUE(game->GetCampaignPrefix().IsEmpty());
    EXPECT_FALSE(Activated()) << "nothing was reset";

    WriteCampaignFiles(std::string(234, 'x').c_str());
    game->LoadCampaign("T.qdd", false, false);
    // The prefix is the ID and "_": 234 + 1 = 235 characters, and the instance names reach 255
    // bytes.
    EXPECT_EQ(game->GetCampaignPrefix().Length(), 235);

    // A missing campaign is an empty one.
    LogCapture log;
    game->LoadCampaign("Missing.qdd", false, true);
    EXPECT_EQ(log.CountLinesWith({"Missing.qdd", "not found"}), 1);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).mapEntries.count, 0u);
    // A missing campaign gets an empty ID, so its prefix is just the underscore.
    EXPECT_STREQ(game->GetCampaignPrefix().c_str(), "_");
    EXPECT_TRUE(game->GetWorldMap().mapName.IsEmpty());
}

TEST_F(CampaignTest, MapsTakeTheirTileSetsInCampaignOrder)
{
    NRenderer* renderer = NRenderer::GetInstance();
    // The clear passes are attached to the graph before the load, so the checks can see the map's
    // clear colour pushed into both.
    NRenderPass* clear = renderer->CreateRenderPass(NHashedString("Clear Pass"));
    NRenderPass* clear3D = renderer->CreateRenderPass(NHashedString("Clear Pass (3D)"));
    // Kept as the pipeline's build keeps them; the release lets go.
    game->GetRenderObjects().graph.clearPass = clear;
    game->GetRenderObjects().graph.clearPass3D = clear3D;
    game->LoadCampaign("T.qdd", false, false);
    // A lowercase name still finds the entry "Both". mapName keeps the name as given, while mapId
    // is the hashed entry name.
    game->LoadMap("both");

    WorldMap& map = game->GetWorldMap();
    EXPECT_STREQ(map.mapName.c_str(), "both");
    EXPECT_EQ(map.mapId, NHashedString("Both"));
    ASSERT_EQ(map.tileSets.count, 2u) << "the child without a name names nothing";
    // A (16 x 8) then B (8 x 8), though the map names B first; a 16 x 16 atlas.
    EXPECT_EQ(map.tileSets[0].collisionColumns, 2);
    EXPECT_EQ(map.tileSets[1].collisionColumns, 1);
    EXPECT_FLOAT_EQ(map.tileSets[0].v, 0.0f);
    EXPECT_FLOAT_EQ(map.tileSets[1].u, 0.0f);
    // A fills the 16-wide shelf at y 0. B (8 x 8) cannot fit beside A, since 16 + 8 > 16, so it
    // opens a shelf at y 8, giving v = 8 / 16 = 0.5 and one texel of 1/16.
    EXPECT_FLOAT_EQ(map.tileSets[1].v, 0.5f);
    EXPECT_FLOAT_EQ(map.tileSets[1].texelU, 1.0f / 16.0f);
    ASSERT_EQ(map.tileSets[0].animatedTiles.count, 1u);
    // The animated tile points back at its own tile set's slot, index 0 for A.
    EXPECT_EQ(map.tileSets[0].animatedTiles[0].tileSet, 0);
    ASSERT_EQ(map.tileSets[0].anaglyphForces.count, 1u);
    EXPECT_EQ(map.tileSets[0].anaglyphForces[0].dy, 4);
    EXPECT_FLOAT_EQ(map.tileSets[0].anaglyphForces[0].depth, -1.5f);
    EXPECT_EQ(map.tileSets[1].anaglyphForces.count, 0u);
    EXPECT_EQ(map.GetCollisionType(1, 0, 0, 0), 2) << "the room's cell names tile set 1, B";

    // BackColor #102030 reads as red 16, green 32 and blue 48, with alpha 255.
    EXPECT_EQ(map.mapClearColour, NColor32(16, 32, 48, 255));
    EXPECT_EQ(map.currentClearColour, NColor32(16, 32, 48, 255));
    EXPECT_EQ(clear->clearColorValue, NColor32(16, 32, 48, 255));
    EXPECT_EQ(clear3D->clearColorValue, NColor32(16, 32, 48, 255));
    EXPECT_EQ(game->GetRenderObjects().roomClearColour, NColor32(16, 32, 48, 255))
        << "what the passes take every frame";

    // The map's "Overworld" metadata child makes room travel report an overworld map.
    EXPECT_TRUE(game->GetRoomTravel().IsOverworldMap());
    EXPECT_STREQ(map.mapBGMusic.c_str(), "Tune.yms");
    EXPECT_TRUE(map.mapUnderwater && map.mapToxic && map.mapSpeedrun && map.mapSpeedrunActive && map.mapMinimap);
    EXPECT_FALSE(map.mapSafe);
    EXPECT_STREQ(map.mapSpeedrunName.c_str(), "Run");
    EXPECT_STREQ(map.mapMinimapName.c_str(), "Mini");
    EXPECT_EQ(map.GetCurrentRoom().x, 3) << "the map file's start room";
    EXPECT_EQ(map.GetRoomCount(), 2);

    // The same name (same case) again changes nothing.
    map.ClearRooms();
    game->LoadMap("both");
    EXPECT_EQ(map.GetRoomCount(), 0);
    EXPECT_TRUE(PlayerInternal::State(*game->GetPlayer()).overworldMode);

    // A "Palette" key wins over the children; a name given twice adds twice.
    game->LoadMap("Keyed");
    // The key names only B, so A's child entry is not used and the single tile set has B's one
    // collision column.
    ASSERT_EQ(map.tileSets.count, 1u);
    EXPECT_EQ(map.tileSets[0].collisionColumns, 1);
    EXPECT_FALSE(game->GetRoomTravel().IsOverworldMap());
    EXPECT_TRUE(map.mapSafe);
    EXPECT_TRUE(map.mapBGMusic.IsEmpty());
    EXPECT_EQ(map.GetRoomCount(), 3);
    game->LoadMap("Twice");
    ASSERT_EQ(map.tileSets.count, 2u);
    // The second copy of A takes slot 1, so its animated tile refers to tile set 1.
    EXPECT_EQ(map.tileSets[1].animatedTiles[0].tileSet, 1);
    EXPECT_EQ(map.mapClearColour, NColor32(0, 0, 0, 255)) << "no BackColor: opaque black";

    // A name no entry carries leaves the loaded map as it is.
    LogCapture log;
    // Exactly one log line names the unknown map, and the checks after it find the map, its tile
    // sets, its rooms and the overworld flag unchanged.
    game->LoadMap("Nowhere");
    EXPECT_EQ(log.CountLinesWith({"Nowhere"}), 1);
    EXPECT_STREQ(map.mapName.c_str(), "Twice");
    EXPECT_EQ(map.tileSets.count, 2u);
    EXPECT_EQ(map.GetRoomCount(), 3);
    EXPECT_FALSE(PlayerInternal::State(*game->GetPlayer()).overworldMode);
}

TEST_F(CampaignTest, ASheetThatIsNot8BitIsNamedAndLeftOut)
{
    NBitmapImage trueColour;
    // Three channels instead of one, so map loading rejects A's sheet.
    ASSERT_TRUE(trueColour.Create(8, 8, 3, -1));
    ASSERT_TRUE(trueColour.Save(Path("A.bmp").c_str()));
    game->LoadCampaign("T.qdd", false, false);
    LogCapture log;
    game->LoadMap("Both");
    EXPECT_EQ(log.CountLinesWith({"\"Dev Error\"", "\"A.bmp\" is not an 8-bit"}), 1);
    const WorldMap& map = game->GetWorldMap();
    ASSERT_EQ(map.tileSets.count, 2u) << "its tile set stays, for the cells that count on its index";
    // A's collision data is still loaded: two columns, from A.col.
    EXPECT_EQ(map.tileSets[0].collisionColumns, 2);
    EXPECT_FLOAT_EQ(map.tileSets[1].u, 0.0f) << "B alone in an 8 x 8 atlas";
    EXPECT_FLOAT_EQ(map.tileSets[1].v, 0.0f);
    EXPECT_FLOAT_EQ(map.tileSets[1].texelU, 1.0f / 8.0f);
}

// A1 and A3 are unnamed and A2 is named; A3 is then marked dead. The named-only pass spawns A2
// alone and keeps A1 and A3 pending in their order. The full pass spawns A1 and drops A3.
TEST_F(CampaignTest, NamedOnlySpawningKeepsTheUnnamedPending)
{
    game->LoadCampaign("T.qdd", false, false);
    WriteInstance(0xA1, false);
    WriteInstance(0xA2, true);
    WriteInstance(0xA3, false);
    // 0xA3 was destroyed for good.
    NSerialResource::GetInstance()->SetSerialNode(
        0xA3, Node("Entity", {}, {Node("Delete", {{"Dead", "true"}})}));
    // The current room is (0, 0), while A1 is filed under room (1, 0). Its spawn position is
    // therefore offset by one room width, 256 units.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
    QuorvaneGameInternal::State(*game).entityInstanceRooms.insert(RoomCoords{1, 0}, 0xA1u);
    for (uint32_t id : {0xA1u, 0xA2u, 0xA3u})
        QuorvaneGameInternal::State(*game).pendingEntityInstances.push(id);

    game->SpawnEntityInstances(true);
    EXPECT_EQ(SpawnedGUIDs(), std::vector<uint32_t>{0xA2u});
    ASSERT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances.count, 2u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances[0], 0xA1u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances[1], 0xA3u);

    game->SpawnEntityInstances(false);
    EXPECT_EQ(SpawnedGUIDs(), (std::vector<uint32_t>{0xA2u, 0xA1u})) << "the dead one is dropped";
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances.count, 0u);
    // A1 was spawned second, so it is the second listed entity.
    NEntity* moved = game->GetListedEntities()[1];
    EXPECT_FLOAT_EQ(moved->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, 256.0f)
        << "placed in its room, one to the right";
}

}  // namespace
