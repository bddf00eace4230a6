// The demo campaign from the built game pack. Under a real GL context:
// entering it loads "Town", and every map of it loads its tile sets, side
// files and map file without a complaint in the log, with an atlas in
// "Texture_WorldTiles" that holds each sheet in the atlas palette's colours
// at the place its tile set records. Without one: every location the
// randomizer keys on loads with its "Randomizer" node, a grant that names
// the Player and an item definition of the pack, and a shop's glyphs in its
// strings; and over ten thousand seeds every generated world holds, names
// real areas in its log and can be played from nothing to the ending. The
// townsfolk, doors, crown and kiosk say what they should as the player's
// answers change it, and every line of theirs shows whole in the dialogue
// box, in the game's font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/AreaName.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/tests/RandomizerPropertyCheck.h"
#include "game/render/GameFonts.h"
#include "game/render/GameMaterials.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/QuorEntity.h"
#include "game/world/TeleportComponent.h"
#include "game/world/WorldMap.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

constexpr const char* kGamePack = QV_BINARY_DIR "/bin/Quorvane.ypk";

class DemoCampaignTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kGamePack)) << "no game pack at " << kGamePack;
        RegisterComponentCreator(&CreateEngineComponentByName);
        StartPlay({.logging = true});
    }

    void TearDown() override
    {
        worldtest::DestroySpawnedEntities(*game);
        game->GetWorldMap().ClearRooms();
        game->GetWorldMap().Reset();
        NGLTestContext::Close();
        apptest::QuorvaneGameTest::TearDown();
    }

    // Lines that complain about a file: missing, malformed, or a sheet that
    // does not fit or is not 8-bit.
    static int Complaints(LogCapture& log)
    {
        return log.CountLinesWith({"not found"}) + log.CountLinesWith({"malformed"}) +
               log.CountLinesWith({"Dev Error"}) + log.CountLinesWith({"refused"}) +
               log.CountLinesWith({"cannot"}) + log.CountLinesWith({"left out"});
    }

    // Each tile set's sheet, in the atlas palette, is in the atlas texture
    // where its tile set says.
    void ExpectAtlasHoldsSheets(const std::vector<std::string>& sheets)
    {
        const WorldMap& map = game->GetWorldMap();
        ASSERT_EQ(map.tileSets.count, sheets.size());
        NTexture* atlas = NTexMgr::GetInstance()->FindTexture(WorldTilesTextureName());
        ASSERT_NE(atlas, nullptr);
        const int side = atlas->width;
        ASSERT_EQ(atlas->height, side);
        const uint8_t* pixels = static_cast<const uint8_t*>(atlas->Lock(0));
        ASSERT_NE(pixels, nullptr);
        for (uint32_t index = 0; index < map.tileSets.count; ++index) {
            SCOPED_TRACE(sheets[index]);
            const TileSet& tileSet = map.tileSets[index];
            EXPECT_FLOAT_EQ(tileSet.texelU, 1.0f / float(side));
            NBitmapImage sheet;
            ASSERT_TRUE(sheet.Load(sheets[index].c_str()));
            ASSERT_EQ(sheet.LoadPalette("nes_palette_w_trans.pal"), 0);
            const int left = int(tileSet.u * float(side) + 0.5f);
            const int top = int(tileSet.v * float(side) + 0.5f);
            ASSERT_LE(left + sheet.width, side);
            ASSERT_LE(top + sheet.height, side);
            int mismatches = 0;
            int colours = 0;
            uint32_t firstColour = sheet.GetPixel(0, 0);
            for (int y = 0; y < sheet.height; ++y) {
                for (int x = 0; x < sheet.width; ++x) {
                    const uint32_t colour = sheet.GetPixel(x, y);
                    colours += colour != firstColour ? 1 : 0;
                    const uint8_t* texel = pixels + (size_t(top + y) * size_t(side) + size_t(left + x)) * 4;
                    const uint8_t want[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                                             uint8_t(colour >> 24)};
                    mismatches += memcmp(texel, want, 4) != 0 ? 1 : 0;
                }
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_GT(colours, 0) << "a sheet of one colour proves little";
        }
        atlas->Unlock(0);
    }
};

TEST_F(DemoCampaignTest, EveryMapLoadsWithItsAtlas)
{
    {
        LogCapture log;
        StartPlay({.campaign = "HXB.qdd"});
        EXPECT_EQ(Complaints(log), 0);
    }
    const WorldMap& map = game->GetWorldMap();
    EXPECT_STREQ(map.mapName.c_str(), "Town");
    EXPECT_STREQ(game->GetCampaignPrefix().c_str(), "HXB_");
    EXPECT_EQ(map.GetCurrentRoom().x, 0);
    EXPECT_EQ(map.GetCurrentRoom().y, 0);
    EXPECT_GT(map.GetRoomCount(), 0);
    EXPECT_GT(map.GetRoom(0, 0).entityInstances.count, 0u);
    EXPECT_EQ(map.mapClearColour, NColor32(0x47, 0xAC, 0xFF, 255));
    EXPECT_TRUE(game->GetPlayer()->IsAlive());
    ASSERT_EQ(map.tileSets.count, 1u);
    EXPECT_GT(map.tileSets[0].collision.count, 0u);
    EXPECT_GT(map.tileSets[0].customTiles.count, 0u);
    EXPECT_GT(map.tileSets[0].animatedTiles.count, 0u);
    EXPECT_EQ(map.tileSets[0].anaglyphForces.count, 1u);
    ExpectAtlasHoldsSheets({"TownTiles.bmp"});

    const struct {
        const char* map;
        std::vector<std::string> sheets;
    } others[] = {
        {"Cave", {"TownTiles.bmp", "CaveTiles.bmp"}},
        {"Overworld Map", {"TownTiles.bmp"}},
        {"Meadow", {"TownTiles.bmp"}},
        {"Crag", {"TownTiles.bmp"}},
        {"Lake", {"TownTiles.bmp"}},
        {"Keep", {"TownTiles.bmp", "KeepTiles.bmp"}},
        {"Town Interiors", {"TownTiles.bmp", "KeepTiles.bmp"}},
        {"Speedrun Maps", {"TownTiles.bmp", "KeepTiles.bmp"}},
        {"Town", {"TownTiles.bmp"}},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.map);
        LogCapture log;
        game->LoadMap(other.map);
        EXPECT_EQ(Complaints(log), 0);
        EXPECT_STREQ(map.mapName.c_str(), other.map);
        EXPECT_GT(map.GetRoomCount(), 0);
        ExpectAtlasHoldsSheets(other.sheets);
    }
}

// Every "Action" text of a definition tree, in order.
void CollectActions(const NDefFileNode& node, std::vector<std::string>& out)
{
    static const NHashedString ActionTag("Action");
    if (node.name == ActionTag)
        out.push_back(node.GetKeyValue(NHashedString("Text")).c_str());
    for (uint32_t index = 0; index < node.children.count; ++index)
        CollectActions(node.children[index], out);
}

// The Player's six targets lead to a room where an entity of the target's
// name stands; the five courses start there, each a row of regions whose
// "Speedrun" node names it: the start not timed, with the gate of its own
// equipment, timed rooms, and the finish, not timed, that commits a best
// run behind "speedrunbest", restarts the course and leads back to the
// hall. The hall has a leaderboard kiosk per course and the kiosk that
// stops racing a ghost, off every course, and a door into the town.
// The compiled entity instances of one room of a map, in the room's order.
std::vector<NDefFileNode> RoomInstances(const MapOutline& map, int x, int y)
{
    std::vector<NDefFileNode> entities;
    for (uint32_t index = 0; index < map.rooms.count; ++index) {
        const MapOutlineRoom& room = map.rooms[index];
        for (uint32_t id = 0; id < room.entityInstances.count && room.x == x && room.y == y; ++id) {
            char file[64];
            snprintf(file, sizeof(file), "HXB_EntInst_%08x.ydd", room.entityInstances[id]);
            entities.emplace_back();
            EXPECT_TRUE(LoadBinaryDefFile(entities.back(), file)) << file;
        }
    }
    return entities;
}

float InstanceX(const NDefFileNode& entity)
{
    return entity.GetChildByName(NHashedString("Spatial"))
        .GetChildByName(NHashedString("Position"))
        .GetChildByName(NHashedString("Vector"))
        .GetKeyValue(NHashedString("X"))
        .ToFloat();
}

// The finish room's way back to the hall puts the player beside the
// course's leaderboard kiosk, on whichever floor of the hall it stands:
// reading the board of a run just finished needs no climb.
void ExpectTheWayOutLeadsToTheBoard(const MapOutline& map, int x, int y, const char* course,
                                    const std::function<void(const std::string&, MapOutline&)>& outline)
{
    static const NHashedString TeleportNode("Teleport");
    int ways = 0;
    for (const NDefFileNode& door : RoomInstances(map, x, y)) {
        const NDefFileNode& way = door.GetChildByName(TeleportNode);
        if (way.dummy || std::string(way.GetKeyValue(NHashedString("Map")).c_str()) != "Town Interiors")
            continue;
        ++ways;
        MapOutline hall;
        ASSERT_NO_FATAL_FAILURE(outline("Town Interiors", hall));
        const int hallX = way.GetKeyValue(NHashedString("MapX")).ToInt();
        const int hallY = way.GetKeyValue(NHashedString("MapY")).ToInt();
        const std::string arrival = way.GetKeyValue(NHashedString("Entity")).c_str();
        float arrivalX = -1000.0f;
        float kioskX = 1000.0f;
        for (const NDefFileNode& entity : RoomInstances(hall, hallX, hallY)) {
            std::vector<std::string> actions;
            CollectActions(entity, actions);
            const std::string name =
                entity.GetChildByName(NHashedString("Name")).GetKeyValue(NHashedString("Name")).c_str();
            if (name == arrival)
                arrivalX = InstanceX(entity);
            if (std::find(actions.begin(), actions.end(), std::string("showleaderboard ") + course) != actions.end())
                kioskX = InstanceX(entity);
        }
        EXPECT_LE(std::fabs(arrivalX - kioskX), 48.0f)
            << "the way out leads to " << arrival << " in (" << hallX << ", " << hallY
            << "), not beside the course's board";
    }
    EXPECT_GE(ways, 1) << "no way back to the hall";
}

TEST_F(DemoCampaignTest, ThePlayersTargetsLeadToTheHallAndTheFiveCourses)
{
    NLocMgr::GetInstance()->AddStringFile("QuorvaneMenus.txt");
    NLocMgr::GetInstance()->SetDefaultPath("", false);
    NDefFileNode campaign;
    ASSERT_TRUE(LoadBinaryDefFile(campaign, "HXB.qdd"));
    std::map<std::string, std::string> sources;
    for (NDefFileChildIter map(campaign.GetChildByName(NHashedString("Campaign")).GetChildByName(NHashedString("Maps")),
                               NHashedString("Map"));
         map.IsValid(); map.Next()) {
        const NDefFileNode& entry = map.Get();
        sources[entry.GetKeyValue(NHashedString("Name")).c_str()] = entry.GetKeyValue(NHashedString("Src")).c_str();
        EXPECT_TRUE(entry.GetChildByName(NHashedString("Metadata")).GetChildByName(NHashedString("Speedrun")).dummy)
            << "only regions name courses";
    }
    auto outline = [&sources](const std::string& map, MapOutline& out) {
        ASSERT_EQ(sources.count(map), 1u) << map;
        ASSERT_TRUE(WorldMap::ReadMapOutline(NString(sources[map].c_str()), out)) << map;
    };
    auto roomActions = [](const MapOutline& map, int x, int y, std::vector<std::string>& actions,
                          std::vector<std::string>& names) {
        for (uint32_t index = 0; index < map.rooms.count; ++index) {
            const MapOutlineRoom& room = map.rooms[index];
            if (room.x != x || room.y != y)
                continue;
            for (uint32_t id = 0; id < room.entityInstances.count; ++id) {
                NDefFileNode entity;
                char file[64];
                snprintf(file, sizeof(file), "HXB_EntInst_%08x.ydd", room.entityInstances[id]);
                EXPECT_TRUE(LoadBinaryDefFile(entity, file)) << file;
                CollectActions(entity, actions);
                names.push_back(entity.GetChildByName(NHashedString("Name")).GetKeyValue(NHashedString("Name")).c_str());
            }
        }
    };
    auto course = [](const MapOutline& map, int x, int y) -> const NDefFileNode* {
        for (uint32_t index = 0; index < map.regions.count; ++index) {
            if (map.regions[index].Contains(x, y))
                return &map.regions[index].metadata.GetChildByName(NHashedString("Speedrun"));
        }
        return nullptr;
    };
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& candidate : texts) {
            if (candidate == text)
                return true;
        }
        return false;
    };

    TeleportComponent* teleport = game->GetPlayer()->GetComponent<TeleportComponent>();
    ASSERT_NE(teleport, nullptr);
    std::set<std::string> equipment;
    for (const char* target : {"SpeedrunHall", "OldArcadia", "Bonehoard", "Dreamscape", "LegacyCaves", "Gallery"}) {
        SCOPED_TRACE(target);
        const NHashedString name(target);
        ASSERT_TRUE(teleport->HasTarget(name));
        const std::string mapName = NameText(teleport->GetTargetMap(name));
        int32_t x = 0;
        int32_t y = 0;
        teleport->GetTargetRoom(name, x, y);
        MapOutline map;
        ASSERT_NO_FATAL_FAILURE(outline(mapName, map));
        std::vector<std::string> actions;
        std::vector<std::string> names;
        roomActions(map, x, y, actions, names);
        EXPECT_TRUE(has(names, NameText(teleport->GetTargetEntity(name)))) << "no entity of the target's name";
        const bool hall = std::string(target) == "SpeedrunHall";
        if (hall)
            continue;

        // The start: not timed, the gate of the course's own equipment.
        const NDefFileNode* start = course(map, x, y);
        ASSERT_TRUE(start != nullptr && !start->dummy);
        EXPECT_STREQ(start->GetKeyValue(NHashedString("Name")).c_str(), target);
        EXPECT_FALSE(start->GetKeyValueBool(NHashedString("Active")));
        EXPECT_TRUE(has(actions, "speedrun clear"));
        std::string grant;
        for (const std::string& action : actions)
            grant = action.rfind("speedrun grant ", 0) == 0 ? action : grant;
        EXPECT_FALSE(grant.empty());
        EXPECT_TRUE(equipment.insert(grant).second) << grant << ": each course its own equipment";

        // East to the finish through timed rooms.
        int timed = 0;
        int finish = x + 1;
        for (; finish < x + 8; ++finish) {
            const NDefFileNode* region = course(map, finish, y);
            ASSERT_TRUE(region != nullptr && !region->dummy) << "room " << finish;
            EXPECT_STREQ(region->GetKeyValue(NHashedString("Name")).c_str(), target);
            if (!region->GetKeyValueBool(NHashedString("Active")))
                break;
            ++timed;
        }
        EXPECT_GE(timed, 1);
        EXPECT_LE(timed, 2);
        actions.clear();
        roomActions(map, finish, y, actions, names);
        EXPECT_TRUE(has(actions, "speedruncommit"));
        EXPECT_TRUE(has(actions, "restartcourse"));
        EXPECT_TRUE(has(actions, "teleport Other")) << "a way out";
        ExpectTheWayOutLeadsToTheBoard(map, finish, y, target, outline);
    }

    // The hall: off every course, a kiosk per course and the one that stops
    // racing a ghost, a door into the town; the courses' names.
    MapOutline hall;
    ASSERT_NO_FATAL_FAILURE(outline("Town Interiors", hall));
    std::vector<std::string> kiosks;
    std::vector<std::string> names;
    for (uint32_t index = 0; index < hall.rooms.count; ++index) {
        EXPECT_TRUE(course(hall, hall.rooms[index].x, hall.rooms[index].y) == nullptr ||
                    course(hall, hall.rooms[index].x, hall.rooms[index].y)->dummy);
        roomActions(hall, hall.rooms[index].x, hall.rooms[index].y, kiosks, names);
    }
    for (const char* target : {"OldArcadia", "Bonehoard", "Dreamscape", "LegacyCaves", "Gallery"}) {
        EXPECT_TRUE(has(kiosks, std::string("showleaderboard ") + target)) << target;
        const NString title = NLocMgr::GetInstance()->GetString(NHashedString("QuorvaneMenus"),
                                                                NHashedString("Leaderboards"), NHashedString(target));
        EXPECT_EQ(std::string(title.c_str()).find("not found"), std::string::npos) << target;
    }
    EXPECT_TRUE(has(kiosks, "clearleaderboardghost"));
    EXPECT_TRUE(has(names, "HallTownDoor"));
}

}  // namespace

namespace {

// The program's own start on the built packs: entering the demo campaign
// puts the atlas in place of the pipeline's placeholder texture, with the one
// reference the pipeline gives back at shutdown, and the clear passes take
// the map's colour each frame.
class DemoCampaignStartTest : public rendertest::GameStartTest {};

TEST_F(DemoCampaignStartTest, TheAtlasReplacesThePlaceholderAndTheFrameClearsToTheMapColour)
{
    StartGame(320, 240);
    if (IsSkipped())
        return;
    const NHashedString& atlasName = WorldTilesTextureName();
    NTexMgr* textures = NTexMgr::GetInstance();
    ASSERT_EQ(textures->GetRefCount(atlasName), 1) << "the placeholder";
    const int placeholderWidth = textures->FindTexture(atlasName)->width;

    StartPlay({.campaign = "HXB.qdd"});
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    EXPECT_EQ(textures->GetRefCount(atlasName), 1);
    NTexture* atlas = textures->FindTexture(atlasName);
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->width, placeholderWidth);
    EXPECT_EQ(atlas->width, int(1.0f / game->GetWorldMap().tileSets[0].texelU + 0.5f));

    DrawFrame();
    EXPECT_EQ(Pass("Clear Pass")->clearColorValue, NColor32(0x47, 0xAC, 0xFF, 255));
    EXPECT_EQ(Pass("Clear Pass (3D)")->clearColorValue, NColor32(0x47, 0xAC, 0xFF, 255));

    game->LoadMap("Cave");
    EXPECT_EQ(textures->GetRefCount(atlasName), 1) << "one atlas at a time";
    DrawFrame();
    EXPECT_EQ(Pass("Clear Pass")->clearColorValue, NColor32(0, 0, 0, 255));
    worldtest::DestroySpawnedEntities(*game);
    game->ReleaseRenderPipeline();
    EXPECT_EQ(textures->GetRefCount(atlasName), 0) << "given back with the pipeline";
}

}  // namespace

namespace {

// Entering the demo campaign draws the square, Town (0, 0), into "Clean
// Frame": each drawn cell shows its tile's atlas colours at its pixels (the
// mask colour keyed out), the back layer and the fore layer alike.
TEST_F(DemoCampaignStartTest, TheSquareIsDrawnFromTheAtlas)
{
    StartGame(320, 240);
    if (IsSkipped())
        return;
    StartPlay({.campaign = "HXB.qdd"});
    HidePlayerSprite();
    DrawFrame();
    const rendertest::Picture frame = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    ASSERT_EQ(frame.width, 256);

    NTexture* atlas = NTexMgr::GetInstance()->FindTexture(WorldTilesTextureName());
    ASSERT_NE(atlas, nullptr);
    const int side = atlas->width;
    const uint8_t* texels = static_cast<const uint8_t*>(atlas->Lock(0));
    ASSERT_NE(texels, nullptr);
    const TileSet& tileSet = game->GetWorldMap().tileSets[0];
    const int left = int(tileSet.u * float(side) + 0.5f);
    const int top = int(tileSet.v * float(side) + 0.5f);
    // Brick wall, dirt and a cloud of the fore layer.
    const struct {
        int column, row, tileColumn, tileRow;
    } cells[] = {{0, 14, 3, 0}, {3, 25, 2, 0}, {3, 4, 3, 1}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "cell (" << cell.column << ", " << cell.row << ")");
        int compared = 0;
        int mismatched = 0;
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                const uint8_t* texel =
                    texels + (size_t(top + cell.tileRow * 8 + dy) * size_t(side) + size_t(left + cell.tileColumn * 8 + dx)) * 4;
                if (texel[0] == 255 && texel[1] == 0 && texel[2] == 255)
                    continue;  // the mask colour shows what lies behind
                ++compared;
                const rendertest::Pixel want = {texel[0], texel[1], texel[2]};
                mismatched += rendertest::Near(frame.At(cell.column * 8 + dx, cell.row * 8 + dy), want, 2) ? 0 : 1;
            }
        }
        EXPECT_GT(compared, 8);
        EXPECT_EQ(mismatched, 0);
    }
    atlas->Unlock(0);
    worldtest::DestroySpawnedEntities(*game);
}

}  // namespace

namespace {

// ============================================================================
// The randomizer's locations
// ============================================================================

// The pack mounted as the game mounts it and the two string files the
// locations and the log use; no GL.
class DemoCampaignDataTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kGamePack)) << "no game pack at " << kGamePack;
        NLocMgr* strings = NLocMgr::GetInstance();
        strings->AddStringFile("QuorvaneGame.txt");
        strings->AddStringFile("HXB_Strings.txt");
        strings->SetDefaultPath("", false);
    }

    void TearDown() override
    {
        ResetRandomizer(game->GetLocationMap());
        apptest::QuorvaneGameTest::TearDown();
    }

    static std::string Text(const NString& text) { return std::string(text.c_str(), size_t(text.Length())); }
    static std::string Key(const NDefFileNode& node, const char* key)
    {
        return Text(node.GetKeyValue(NHashedString(key)));
    }
    static const NDefFileNode& Child(const NDefFileNode& node, const char* name)
    {
        return node.GetChildByName(NHashedString(name));
    }
};

// The powerup a key item's grant sets, by the item's name; heart pieces add
// to "bgcubes" instead.
const char* GrantedPowerup(const std::string& item)
{
    static const std::pair<const char*, const char*> kPowerups[] = {
        {"Red Aura", "Powerup_00010001"},          {"Blue Aura", "Powerup_00010002"},
        {"Springheel Boots", "Powerup_00020002"},   {"Spider Gloves", "Powerup_00030001"},
        {"Magic Snorkel", "Powerup_00060001"},      {"Mask of the Arcadians", "Powerup_00040001"},
        {"Tesla Badge", "Powerup_00050001"},        {"Arcadians' Seal", "Powerup_00080001"},
        {"Steelskin Catalyst", "Powerup_00060002"}, {"Underworld Ticket", "Powerup_00080002"},
        {"Skeleton Key", "Powerup_00070001"},
    };
    for (const auto& [name, powerup] : kPowerups) {
        if (item == name)
            return powerup;
    }
    return nullptr;
}

// The action texts of the script function of that name.
std::vector<std::string> FunctionActions(const NDefFileNode& root, const std::string& name, int& found)
{
    std::vector<std::string> actions;
    found = 0;
    for (NDefFileChildIter function(root.GetChildByName(NHashedString("Script")), NHashedString("Function"));
         function.IsValid(); function.Next()) {
        if (std::string(function.Get().GetKeyValue(NHashedString("Name")).c_str()) != name)
            continue;
        ++found;
        for (NDefFileChildIter action(function.Get(), NHashedString("Action")); action.IsValid(); action.Next())
            actions.push_back(action.Get().GetKeyValue(NHashedString("Text")).c_str());
    }
    return actions;
}

// The localised texts of every node of a tag under node.
void CollectStrings(const NDefFileNode& node, const NHashedString& tag, std::vector<std::string>& out)
{
    if (node.name == tag) {
        const NString text = NLocMgr::GetInstance()->GetString(NHashedString(node.GetKeyValue(NHashedString("File")).c_str()),
                                                               NHashedString(node.GetKeyValue(NHashedString("Section")).c_str()),
                                                               NHashedString(node.GetKeyValue(NHashedString("Text")).c_str()));
        out.push_back(text.c_str());
    }
    for (uint32_t index = 0; index < node.children.count; ++index)
        CollectStrings(node.children[index], tag, out);
}

bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(DemoCampaignDataTest, EveryLocationLoadsWithItsRandomizerNodeAndAGrantThroughThePlayer)
{
    NUtilVector<LocationKey> table;
    BuildRandomizerLocationTable(table);
    NUtilVector<RandomizerKeyItem> items;
    GetRandomizerKeyItems(items);
    // Each file once (the shop's two rows share one), then the mirrors; the
    // key item of a home by its file and offer.
    std::vector<std::string> files;
    std::map<std::pair<std::string, std::string>, std::string> keyItems;
    for (uint32_t row = 0; row < table.count; ++row) {
        const std::string file = NameText(table[row].file);
        if (files.empty() || files.back() != file)
            files.push_back(file);
    }
    for (uint32_t index = 0; index < items.count; ++index)
        keyItems[{NameText(items[index].home.file), NameText(items[index].home.opportunity)}] = items[index].name;
    const std::string shopFile = "HXB_EntInst_2d3cdf64.ydd";
    std::set<std::string> shops = {shopFile};
    for (const char* mirror : kRandomizerMirrorShopIds) {
        const std::string file = std::string("HXB_EntInst_") + mirror + ".ydd";
        shops.insert(file);
        files.push_back(file);
        for (const char* tier : {"tier1", "tier2"})
            keyItems[{file, tier}] = keyItems[{shopFile, tier}];
    }
    ASSERT_EQ(files.size(), 162u);

    std::set<std::string> glyphs;
    int gemFillers = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const NDefFile& root = NDefMgr::GetInstance()->GetDefFile(NHashedString(file.c_str()));
        ASSERT_FALSE(root.dummy);
        EXPECT_EQ(Key(Child(root, "GUID"), "GUID"), file.substr(12, 8)) << "its GUID is its id";
        EXPECT_FALSE(Child(root, "Space").dummy) << "kept where it lies when a seed swaps it";
        const NDefFileNode& randomizer = Child(root, "Randomizer");
        ASSERT_FALSE(randomizer.dummy);
        const bool shop = shops.count(file) != 0;
        EXPECT_EQ(randomizer.GetKeyValueBool(NHashedString("Stable")), shop);
        const NUtilVector<NDefFileNode> offers = randomizer.GetAllChildrenByName(NHashedString("Opportunity"));
        ASSERT_EQ(offers.count, shop ? 2u : 1u);
        std::vector<std::string> options;
        std::vector<std::string> lines;
        CollectStrings(root, NHashedString("Option"), options);
        CollectStrings(root, NHashedString("Dialog"), lines);
        for (uint32_t index = 0; index < offers.count; ++index) {
            const NDefFileNode& offer = offers[index];
            const std::string id = Key(offer, "ID");
            SCOPED_TRACE(id);
            EXPECT_EQ(id, shop ? (index == 0 ? "tier1" : "tier2") : "");
            EXPECT_EQ(offer.GetKeyValueBool(NHashedString("Global")), shop);
            EXPECT_EQ(Key(offer, "GlobalID"), shop ? id : "");
            const NUtilVector<NDefFileNode> grants = offer.GetAllChildrenByName(NHashedString("Grant"));
            ASSERT_EQ(grants.count, 1u);
            const std::string definition = Key(grants[0], "Definition");
            const std::string function = Key(grants[0], "Function");
            const std::string glyph = Key(grants[0], "Glyph");
            NDefFileNode item;
            EXPECT_TRUE(LoadBinaryDefFile(item, (definition + ".ydd").c_str()) && item.children.count > 0)
                << definition << " is no definition of the pack";

            // The grant names the Player for everything it changes.
            int found = 0;
            const std::vector<std::string> actions = FunctionActions(root, function, found);
            ASSERT_EQ(found, 1) << function;
            ASSERT_FALSE(actions.empty());
            for (const std::string& action : actions) {
                for (const char* word : {"Self", "Other", "Context", "delete ", "powerup "})
                    EXPECT_EQ(action.find(word), std::string::npos) << action;
            }
            const auto key = keyItems.find({file, id});
            const std::string granted = actions[0] + "|" + (actions.size() > 1 ? actions[1] : "");
            if (key == keyItems.end()) {
                EXPECT_EQ(granted, "init Player smcubes 0|add Player smcubes 1") << "a filler is a collectable";
                gemFillers += Child(root, "MapHelper").dummy ? 0 : 1;
            } else if (GrantedPowerup(key->second) != nullptr) {
                EXPECT_EQ(actions[0], std::string("set Player ") + GrantedPowerup(key->second) + " True") << key->second;
            } else {
                EXPECT_EQ(granted, "init Player bgcubes 0|add Player bgcubes 1") << key->second;
            }

            // A pickup runs its grant, then goes for good; a shop's offer names
            // its glyph in one option and one line of its own strings.
            EXPECT_FALSE(glyph.empty());
            glyphs.insert(glyph);
            if (shop) {
                EXPECT_TRUE(Contains(options, glyph)) << glyph;
                EXPECT_TRUE(Contains(lines, glyph)) << glyph;
            } else {
                const NDefFileNode& touch = Child(Child(root, "Collision"), "Event");
                EXPECT_EQ(Key(touch, "Name"), "OnTouch");
                const NUtilVector<NDefFileNode> steps = touch.GetAllChildrenByName(NHashedString("Action"));
                ASSERT_EQ(steps.count, 2u);
                EXPECT_EQ(Key(steps[0], "Text"), "run Self " + function);
                EXPECT_EQ(Key(steps[1], "Text"), "delete Self perm");
            }
        }
        if (shop) {
            EXPECT_FALSE(Child(root, "MapHelper").dummy) << "a shop is a map helper";
            EXPECT_NE(Text(Child(root, "DialogProvider").GetKeyValue(NHashedString("Name"))), "");
        }
    }
    EXPECT_EQ(gemFillers, 143) << "the fillers are gems";

    // No glyph holds another, so a shop's string never matches the wrong one;
    // the jeweller's "String0011", which never changes, holds none.
    const std::string unchanging = Text(NLocMgr::GetInstance()->GetString(
        NHashedString("HXB_Strings"), NHashedString("NPC (Jeweller)"), NHashedString("String0011")));
    for (const std::string& glyph : glyphs) {
        for (const std::string& other : glyphs)
            EXPECT_TRUE(glyph == other || other.find(glyph) == std::string::npos) << glyph << " in " << other;
        EXPECT_EQ(unchanging.find(glyph), std::string::npos) << glyph;
    }
    EXPECT_EQ(glyphs.size(), 13u) << "eleven powerups, the heart piece and the gem";
}

// A gem found is a gem to spend: every gem of the maps, the randomizer's and
// the rooms' own (a big one counts two), adds what it counts to the purse
// the jeweller takes gems from, when it is touched. The stalls count none.
TEST_F(DemoCampaignDataTest, EveryGemPutsWhatItCountsIntoThePurse)
{
    int gems = 0;
    for (const char* source : {"Town.map", "Cave.map", "Overworld.map", "Meadow.map", "Crag.map", "Lake.map",
                               "Keep.map", "TownInteriors.map", "SpeedrunMaps.map"}) {
        SCOPED_TRACE(source);
        MapOutline outline;
        ASSERT_TRUE(WorldMap::ReadMapOutline(source, outline));
        for (uint32_t room = 0; room < outline.rooms.count; ++room) {
            const NUtilVector<EntityInstanceID>& ids = outline.rooms[room].entityInstances;
            for (uint32_t index = 0; index < ids.count; ++index) {
                char file[64];
                snprintf(file, sizeof(file), "HXB_EntInst_%08x.ydd", ids[index]);
                const NDefFile& root = NDefMgr::GetInstance()->GetDefFile(NHashedString(file));
                const NDefFileNode& helper = Child(root, "MapHelper");
                if (helper.dummy || Key(helper, "Name") != "gem")
                    continue;
                const std::string count = helper.values.exists(NHashedString("Count")) ? Key(helper, "Count") : "1";
                if (count == "0")
                    continue;
                SCOPED_TRACE(file);
                ++gems;
                // The touch's own actions and those of the functions it runs.
                std::vector<std::string> actions;
                CollectActions(Child(Child(root, "Collision"), "Event"), actions);
                for (size_t action = 0, touched = actions.size(); action < touched; ++action) {
                    if (actions[action].rfind("run Self ", 0) != 0)
                        continue;
                    int found = 0;
                    for (const std::string& step : FunctionActions(root, actions[action].substr(9), found))
                        actions.push_back(step);
                }
                EXPECT_NE(std::find(actions.begin(), actions.end(), "add Player smcubes " + count), actions.end());
            }
        }
    }
    EXPECT_EQ(gems, 147) << "the randomizer's 143 and the town's own four";
}

// Townsfolk of the pack built beside a Player, with the engine's components,
// commands and operators as the engine's start installs them (their sprites
// load as they are built). Talk starts a conversation as "initdialog" does;
// Choose answers the line shown (-1 for no option).
class DemoConversationTest : public DemoCampaignDataTest {
protected:
    void SetUp() override
    {
        DemoCampaignDataTest::SetUp();
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        RegisterComponentCreator(&CreateEngineComponentByName);
        RegisterLogicActionHandler(RunEngineScriptCommand);
        BuildOperatorTable();
        player = StartPlay();
        player->ResetProgressData();
        listener = player->GetComponent<NDialogConsumerComponent>();
        ASSERT_NE(listener, nullptr);
    }

    void TearDown() override
    {
        delete talker;
        RemovePlayer();
        NGLTestContext::Close();
        DemoCampaignDataTest::TearDown();
    }

    void Build(const char* definition)
    {
        talker = SpawnDefEntity(NHashedString(definition), player->GetHandle());
        ASSERT_NE(talker, nullptr);
        talk = talker->GetComponent<NDialogProviderComponent>();
        ASSERT_NE(talk, nullptr);
    }

    bool Talk()
    {
        talk->consumer = listener->GetHandle();
        const bool started = talk->StartDialog();
        listener->provider = talk->GetHandle();
        return started;
    }

    // False when the conversation ended. Actions an answer reached run at
    // the end of the fixed step, as in play.
    bool Choose(int option)
    {
        const bool goesOn = talk->AdvanceDialog(option, false, false);
        FlushLogicActions();
        return goesOn;
    }

    std::vector<std::string> Options() const
    {
        std::vector<std::string> labels;
        for (uint32_t i = 0; i < talk->options.count; ++i)
            labels.push_back(Text(talk->options[i].text));
        return labels;
    }

    void SetPurse(int gems)
    {
        static const NHashedString Purse("smcubes");
        player->GetDataComponent()->AddDatum(Purse);
        player->GetDataComponent()->SetDatum(Purse, GenericData::MakeInt(gems));
    }

    int PlayerInt(const char* name)
    {
        GenericData value;
        return player->GetDataComponent()->GetDatum(NHashedString(name), value) ? value.data.intValue : -1;
    }

    Player* player = nullptr;
    NDialogConsumerComponent* listener = nullptr;
    NEntity* talker = nullptr;
    NDialogProviderComponent* talk = nullptr;
};

// The weaver in the street asks whether the player has been to the edge of
// town; once she has said what is out there, she greets the player as one
// she has met and says it again instead of asking once more.
TEST_F(DemoConversationTest, TheWeaverAsksAboutTheEdgeUntilSheHasToldWhatIsThere)
{
    ASSERT_NO_FATAL_FAILURE(Build("HXB_EntInst_0000a017.ydd"));
    const std::string greeting = "Oh, hello! Out for a walk as well?";
    const std::string edge = "Nothing but a long drop, and spikes at the bottom. Take the boots before you try it.";

    ASSERT_TRUE(Talk());
    EXPECT_EQ(Text(talk->text), greeting);
    ASSERT_TRUE(Choose(-1));
    EXPECT_EQ(Text(talk->text), "Have you been to the edge of town yet?");
    EXPECT_EQ(Options(), std::vector<std::string>({"What is out there?", "Just passing through."}));
    ASSERT_TRUE(Choose(0));
    EXPECT_EQ(Text(talk->text), edge);
    EXPECT_FALSE(Choose(-1));

    ASSERT_TRUE(Talk());
    EXPECT_EQ(Text(talk->text), "Back again? As I said:") << "not met for the first time";
    ASSERT_TRUE(Choose(-1));
    EXPECT_EQ(Text(talk->text), edge) << "asked again";
    EXPECT_TRUE(Options().empty());
    EXPECT_FALSE(Choose(-1));
}

// The jeweller's stall offers what is still for sale, takes the price from
// the purse, and once both offers are sold says the stall is bare instead of
// asking what it will be with nothing but "Just looking." to choose.
TEST_F(DemoConversationTest, TheJewellerSellsEachOfferOnceThenSaysTheStallIsBare)
{
    ASSERT_NO_FATAL_FAILURE(Build("HXB_EntInst_2d3cdf64.ydd"));
    const std::string greeting = "Fine wares for far travellers!";
    const std::string key = "The Skeleton Key, for 3 gems.";
    const std::string ticket = "The Underworld Ticket, for 6 gems.";
    SetPurse(2);

    // Too few gems: nothing is sold.
    ASSERT_TRUE(Talk());
    EXPECT_EQ(Text(talk->text), greeting);
    ASSERT_TRUE(Choose(-1));
    EXPECT_EQ(Text(talk->text), "What will it be?");
    EXPECT_EQ(Options(), std::vector<std::string>({key, ticket, "Just looking."}));
    ASSERT_TRUE(Choose(0));
    EXPECT_EQ(Text(talk->text), "Come back with more gems.");
    EXPECT_FALSE(Choose(-1));
    EXPECT_EQ(PlayerInt("smcubes"), 2);

    const struct {
        const char* sold;
        std::vector<std::string> offers;
    } sales[] = {
        {"The Skeleton Key is yours. Use it well.", {key, ticket, "Just looking."}},
        {"The Underworld Ticket is yours. A fine choice.", {ticket, "Just looking."}},
    };
    SetPurse(9);
    for (const auto& sale : sales) {
        SCOPED_TRACE(sale.sold);
        ASSERT_TRUE(Talk());
        ASSERT_TRUE(Choose(-1));
        EXPECT_EQ(Options(), sale.offers);
        ASSERT_TRUE(Choose(0));
        EXPECT_EQ(Text(talk->text), sale.sold);
        EXPECT_FALSE(Choose(-1));
    }
    EXPECT_EQ(PlayerInt("smcubes"), 0);

    ASSERT_TRUE(Talk());
    EXPECT_EQ(Text(talk->text), greeting);
    ASSERT_TRUE(Choose(-1));
    EXPECT_EQ(Text(talk->text), "You have bought all I had. My stall is bare!");
    EXPECT_TRUE(Options().empty());
    EXPECT_FALSE(Choose(-1));
}

// Every conversation of the demo's townsfolk, doors, crown and kiosk, answered
// every way, as the dialogue box draws it in the game's own font: each line
// is text (no string id, no value left as its "[...]" or "{...}" token, no
// empty box), a page holds something, and every option and the prompt show
// whole, on their one line. The jeweller's offers are checked as a seed
// renames them too, with the name of every item the randomizer hands out.
class DemoLinesFitTest : public DemoConversationTest {
protected:
    void SetUp() override
    {
        DemoConversationTest::SetUp();
        if (HasFatalFailure())
            return;
        font = std::make_unique<GameFont>();
        QuorvaneGameInternal::State(*game).fonts.gameFont = font.get();
        ASSERT_EQ(game->GetDefaultInGameFont(), font.get());
        ASSERT_GT(font->GetLineHeight(), 0);
    }

    void TearDown() override
    {
        delete talker;
        talker = nullptr;
        QuorvaneGameInternal::State(*game).fonts.gameFont = nullptr;
        font.reset();
        NLocMgr::GetInstance()->ClearOverrides();
        DemoConversationTest::TearDown();
    }

    // Whether the whole of a queued string is measured within its own wrap
    // width and height: nothing of it is cut off.
    bool ShowsWhole(const NFont::QueuedString& queued) const
    {
        const NString copy(queued.text, queued.byteLength);
        float width = 0.0f;
        float height = 0.0f;
        const char* stop = font->MeasureString(copy.c_str(), copy.CharCount(), &width, &height, 1.0f, 1.0f,
                                               queued.wrapWidth, queued.wrapHeight, copy.Length());
        return stop == copy.c_str() + copy.Length();
    }

    // The line the provider holds, drawn page by page as the player turns
    // them; the options and the prompt with its last page.
    void ExpectLineFits(const std::string& where)
    {
        SCOPED_TRACE(where);
        const std::string line = Text(talk->text);
        EXPECT_FALSE(line.empty()) << "an empty box";
        EXPECT_EQ(line.find_first_of("[]{}"), std::string::npos) << line;
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
        for (uint32_t i = 0; i < talk->options.count; ++i) {
            const std::string label = Text(talk->options[i].text);
            EXPECT_FALSE(label.empty()) << "an empty option";
            EXPECT_EQ(label.find_first_of("[]{}"), std::string::npos) << label;
        }
        listener->SetProvider(talk);
        for (int page = 0; page < 8; ++page) {
            listener->shown = listener->text.CharCount();
            font->ClearQueue();
            listener->DrawDialogBox(0);
            ASSERT_GE(font->queue.count, 2u) << "the page and the prompt";
            const NFont::QueuedString& shownPage = font->queue[0];
            EXPECT_TRUE(listener->remainder.IsEmpty() ||
                        listener->remainder.Length() < listener->text.Length())
                << "a page that holds nothing: " << line;
            EXPECT_EQ(shownPage.byteLength, listener->text.Length());
            for (uint32_t i = 1; i < font->queue.count; ++i) {
                EXPECT_TRUE(ShowsWhole(font->queue[i]))
                    << "cut off: \"" << std::string(font->queue[i].text, size_t(font->queue[i].byteLength))
                    << "\" under \"" << line << "\"";
            }
            if (listener->remainder.IsEmpty())
                break;
            listener->text = listener->remainder;
        }
        EXPECT_TRUE(listener->remainder.IsEmpty()) << "more than eight pages: " << line;
        listener->text = NString();
        listener->provider = NHandle();
        talk->consumer = listener->GetHandle();
    }

    // Talks to the built talker along every way its answers lead, each way
    // from the start again; an answer's actions change the Player's data as
    // in play, so the later ways see what the earlier ones did.
    void ExpectEveryWayFits(const std::string& who)
    {
        std::vector<std::vector<int>> ways = {{}};
        for (int talks = 0; !ways.empty() && talks < 64; ++talks) {
            std::vector<int> way = ways.back();
            ways.pop_back();
            ASSERT_TRUE(Talk()) << who;
            for (size_t step = 0; step < 32; ++step) {
                ExpectLineFits(who + ", line " + std::to_string(step + 1));
                const int offered = int(talk->options.count);
                if (step == way.size()) {
                    for (int option = 1; option < offered; ++option) {
                        std::vector<int> branch = way;
                        branch.push_back(option);
                        ways.push_back(branch);
                    }
                    way.push_back(offered > 0 ? 0 : -1);
                }
                if (way[step] >= offered || !Choose(way[step]))
                    break;
            }
        }
        EXPECT_TRUE(ways.empty()) << who << ": more ways than are checked";
    }

    void ExpectTalkerFits(const char* definition, const std::string& who, int passes)
    {
        delete talker;
        talker = nullptr;
        ASSERT_NO_FATAL_FAILURE(Build(definition));
        for (int pass = 0; pass < passes; ++pass)
            ExpectEveryWayFits(who + ", talk " + std::to_string(pass + 1));
    }

    std::unique_ptr<GameFont> font;
};

TEST_F(DemoLinesFitTest, EveryLineOfTheDemosConversationsShowsWholeInTheBox)
{
    const struct {
        const char* definition;
        const char* who;
        int passes;  // talked again while the answers change what is said
    } talkers[] = {
        {"HXB_EntInst_0000a009.ydd", "the lamplighter", 1},
        {"HXB_EntInst_0000a017.ydd", "the weaver", 2},
        {"HXB_EntInst_0000e042.ydd", "the badge door", 1},
        {"HXB_EntInst_0000e043.ydd", "the seal door", 1},
        {"HXB_EntInst_0000e044.ydd", "the ticket door", 1},
        {"HXB_EntInst_0000e045.ydd", "the key door", 1},
        {"HXB_EntInst_0000e046.ydd", "the throne door", 1},
        {"HXB_EntInst_0000e060.ydd", "the crown", 1},
        {"HXB_EntInst_0000e0ba.ydd", "the no-ghost kiosk", 1},
        {"HXB_EntInst_0000f111.ydd", "the notice by the street's gate", 1},
    };
    for (const auto& entry : talkers)
        ASSERT_NO_FATAL_FAILURE(ExpectTalkerFits(entry.definition, entry.who, entry.passes));

    // The jeweller with too few gems, then with enough for both offers, then
    // sold out.
    SetPurse(0);
    ASSERT_NO_FATAL_FAILURE(ExpectTalkerFits("HXB_EntInst_2d3cdf64.ydd", "the jeweller, no gems", 1));
    SetPurse(99);
    ASSERT_NO_FATAL_FAILURE(ExpectTalkerFits("HXB_EntInst_2d3cdf64.ydd", "the jeweller", 2));
}

TEST_F(DemoLinesFitTest, TheJewellersOffersShowWholeUnderEveryItemsName)
{
    static const NHashedString Strings("HXB_Strings");
    static const NHashedString Jeweller("NPC (Jeweller)");
    std::set<std::string> names;
    for (const char* item : {"Badge", "BlueAura", "Boots", "Catalyst", "Gem", "Gloves", "HeartPiece", "Key", "Mask",
                             "RedAura", "Seal", "Snorkel", "Ticket"}) {
        const std::string file = std::string("HXB_Item_") + item + ".ydd";
        const NDefFile& root = NDefMgr::GetInstance()->GetDefFile(NHashedString(file.c_str()));
        const NDefFileNode& grant = Child(Child(Child(root, "Randomizer"), "Opportunity"), "Grant");
        ASSERT_FALSE(grant.dummy) << file;
        names.insert(Key(grant, "Glyph"));
    }
    ASSERT_EQ(names.size(), 13u);
    NLocMgr* strings = NLocMgr::GetInstance();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const NString replacement(name.c_str());
        // A later call for a key starts again from its stored text.
        for (const char* key : {"BuyTier1", "SoldTier1"})
            strings->ReplaceInString(Strings, Jeweller, NHashedString(key), "Skeleton Key", replacement);
        for (const char* key : {"BuyTier2", "SoldTier2"})
            strings->ReplaceInString(Strings, Jeweller, NHashedString(key), "Underworld Ticket", replacement);
        player->ResetProgressData();
        SetPurse(99);
        ASSERT_NO_FATAL_FAILURE(ExpectTalkerFits("HXB_EntInst_2d3cdf64.ydd", "the jeweller selling " + name, 1));
    }
}

// The designed game, every item at its home: from nothing, the sweep over the
// manifest reaches every location and the ending. Every location's minimap
// names an area with a title.
TEST_F(DemoCampaignDataTest, TheDesignedGameIsPlayedFromNothingToTheEnding)
{
    randomizertest::RandomizerPropertyCheck check;
    check.Load();
    RandomizerAreaNames areas;
    areas.Load();
    for (uint32_t row = 0; row < check.table.count; ++row) {
        const std::string area = Text(areas.AreaName(check.entries[row].minimapName));
        EXPECT_TRUE(!area.empty() && area.find("not found") == std::string::npos) << "row " << row + 1 << ": " << area;
    }
    uint32_t held = 0;
    std::vector<bool> collected(check.table.count, false);
    for (bool progress = true; progress;) {
        progress = false;
        for (uint32_t row = 0; row < check.table.count; ++row) {
            ASSERT_TRUE(check.entries[row].present) << row;
            if (collected[row] || !check.Reachable(check.entries[row].requirements, held))
                continue;
            collected[row] = true;
            progress = true;
            if (row < check.items.count)
                held |= check.items[row].bit;
        }
    }
    EXPECT_EQ(held, 0x133FFFu);
    for (uint32_t row = 0; row < check.table.count; ++row)
        EXPECT_TRUE(collected[row]) << "row " << row + 1 << " cannot be reached";
}

// Ten thousand seeds in eight slices on the built pack's manifest, so that
// each runs well within a test's time under the sanitizers.
constexpr uint32_t kSeeds = 10000;
constexpr uint32_t kSeedSlices = 8;

class DemoCampaignSeedsTest : public DemoCampaignDataTest, public testing::WithParamInterface<uint32_t> {
protected:
    // The Reqs of the manifest's ending: the section marked "Ending".
    static uint32_t EndingRequirements()
    {
        NINIFile manifest;
        LoadINIFile(manifest, "HXB_RndMnfst.txt", false, false, false);
        static const NHashedString EndingKey("Ending");
        static const NHashedString ReqsKey("Reqs");
        int endings = 0;
        uint32_t requirements = 0;
        for (NUtilMapIter<NINIKeyMap, NHashedString> section(manifest.base); section.isValid(); section.next()) {
            NString ending;
            if (!manifest.GetValue(section.current->key, EndingKey, ending) || !ending.EqualsNoCase("true"))
                continue;
            NString reqs;
            manifest.GetValue(section.current->key, ReqsKey, reqs);
            requirements = ParseHexString(reqs.c_str());
            ++endings;
        }
        EXPECT_EQ(endings, 1);
        return requirements;
    }

    // The titles of the campaign's areas as the log shows them.
    static std::vector<std::string> AreaTitles()
    {
        NINIFile strings;
        LoadINIFile(strings, "QuorvaneGame.txt", false, false, false);
        std::vector<std::string> titles;
        const NHashedString section("Collections");
        EXPECT_TRUE(strings.base.exists(section));
        if (!strings.base.exists(section))
            return titles;
        const NINISectionMap& sections = strings.base;
        for (NUtilMapIter<NString, NHashedString> title(sections[section]); title.isValid(); title.next())
            titles.push_back(FormatAreaName(title.current->value).c_str());
        return titles;
    }
};

INSTANTIATE_TEST_SUITE_P(TenThousandSeeds, DemoCampaignSeedsTest, testing::Range(0u, kSeedSlices));

TEST_P(DemoCampaignSeedsTest, EveryWorldHoldsNamesRealAreasAndReachesTheEnding)
{
    randomizertest::RandomizerPropertyCheck check;
    check.Load();
    const uint32_t ending = EndingRequirements();
    ASSERT_NE(ending, 0u) << "the ending needs every heart piece";
    const std::vector<std::string> titles = AreaTitles();
    ASSERT_GE(titles.size(), 6u);
    const uint32_t first = GetParam() * (kSeeds / kSeedSlices);
    for (uint32_t index = first; index < first + kSeeds / kSeedSlices; ++index) {
        const uint32_t seed = index * 2654435761u;
        ASSERT_NO_FATAL_FAILURE(check.Check(game->GetLocationMap(), seed));
        for (uint32_t row = 0; row < check.table.count; ++row)
            ASSERT_TRUE(check.collected[row]) << seed << " row " << row + 1 << " is never reached";
        ASSERT_TRUE(check.Reachable(ending, check.held)) << seed;
        // "Assigned <item> to <id>[ "<offer>"], <area> {<map> x, y}".
        for (uint32_t line = 0; line < check.lines.count; ++line) {
            const std::string text = check.Line(line);
            const size_t comma = text.find(", ", text.find(" to "));
            ASSERT_NE(comma, std::string::npos) << text;
            bool named = false;
            for (const std::string& title : titles)
                named = named || text.compare(comma + 2, title.size() + 2, title + " {") == 0;
            ASSERT_TRUE(named) << seed << ": " << text;
        }
    }
}

}  // namespace
