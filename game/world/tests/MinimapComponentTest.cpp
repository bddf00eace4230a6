// The player's minimap: painting rooms into locked pixels, discovering rooms
// from the player's place, the saved record and selecting a minimap by name.
// Painting into the real texture (and how often it is locked) is in
// MinimapDrawingTest.cpp, under a GL context.

#include <climits>

#include <gtest/gtest.h>

#include <vector>

#include "engine/entities/EntityFactory.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "game/app/GameScriptCommands.h"
#include "game/world/RoomTravel.h"
#include "game/world/tests/MinimapTestSupport.h"

namespace {

using minimaptest::FillPicture;
using minimaptest::MinimapGameTest;
using minimaptest::Node;
using minimaptest::PaintBlock;

// Texels a paint leaves alone keep this value, so each comparison against it shows where a
// FillRoom call stopped writing.
constexpr uint32_t kSentinel = 0x12345678u;
constexpr uint32_t kBaseGreen = 0xFF00C200u;
constexpr uint32_t kBaseBrown = 0xFF002A75u;   // no blue
constexpr uint32_t kOverlayBlue = 0xFFFF6400u; // blue 0xFF
constexpr uint32_t kFlashYellow = 0xFF00A2FFu;

// A canvas of sentinel texels standing in for a locked texture.
struct Canvas {
    // Sizes the store in size_t before multiplying and fills every texel with the sentinel.
    // pixels.pixels points into texels, so texels must not be resized while pixels is in use.
    Canvas(int width, int height) : texels(size_t(width) * size_t(height), kSentinel)
    {
        pixels.width = width;
        pixels.height = height;
        pixels.pixels = texels.data();
    }
    // Row-major lookup: texel (x, y) sits at y * width + x. There is no bounds check, so callers
    // keep x and y inside the canvas.
    uint32_t At(int x, int y) const { return texels[size_t(y) * size_t(pixels.width) + size_t(x)]; }

    std::vector<uint32_t> texels;
    // The width, height and texel pointer handed to FillRoom as if they came from a lock.
    MinimapPixels pixels;
};

// A minimap with a 48 x 48 base of brown blocks, its own colour per cell
// along row 0, an overlay whose cell (2, 1) is blue, and a flash picture
// whose five gem pixels are yellow.
class MinimapPaintingTest : public MinimapGameTest {
protected:
    // Both pictures start opaque black, so any cell not painted below reads 0xFF000000, including
    // the overlay's cells that are never blue.
    void SetUp() override
    {
        MinimapGameTest::SetUp();
        FillPicture(minimap->baseImage, 48, 48, 0xFF000000u);
        FillPicture(minimap->overlayImage, 48, 48, 0xFF000000u);
        // Right to left: each block's left column is its left neighbour's.
        for (int cx = 5; cx >= 0; --cx)
            PaintBlock(minimap->baseImage, cx, 0, 0xFF000000u | uint32_t(cx + 1));
        // Cells (2, 1) and (3, 1) have a brown base under a blue overlay, so painting them shows
        // whether the overlay replaces the base.
        PaintBlock(minimap->baseImage, 2, 1, kBaseBrown);
        PaintBlock(minimap->baseImage, 3, 1, kBaseBrown);
        PaintBlock(minimap->overlayImage, 2, 1, kOverlayBlue);
        PaintBlock(minimap->overlayImage, 3, 1, kOverlayBlue);
        // Cell (4, 1) is already blue in the base. The overlay there differs by 0x80 in its low
        // byte, so a result equal to kOverlayBlue shows the base's block was kept.
        PaintBlock(minimap->baseImage, 4, 1, kOverlayBlue);  // the base already blue
        PaintBlock(minimap->overlayImage, 4, 1, kOverlayBlue | 0x00000080u);
        // The five yellow pixels form a plus centred on (5, 1). FillRoom centres that plus on a
        // room's cell to mark gems still to be taken.
        FillPicture(minimap->flashImage, 8, 8, 0xFF000000u);
        for (const auto& pixel : {std::pair{5, 0}, {4, 1}, {5, 1}, {6, 1}, {5, 2}})
            minimap->flashImage.SetPixel(pixel.first, pixel.second, kFlashYellow);
    }
};

TEST_F(MinimapPaintingTest, ARoomFillsItsBlockWithItsNeighboursSharingAnEdge)
{
    Canvas canvas(64, 64);
    // Room (1, 0) with origin (0, 0) is cell (1, 0). Cell cx spans texels 6 * cx + 6 to 6 * cx +
    // 12, so here that is 12 to 18. With no gems counted, only the base picture's block is copied,
    // into the same texel positions.
    minimap->FillRoom(1, 0, 0, 0, canvas.pixels);
    // Cell (1, 0): texels x 12 to 18, y 6 to 12, centre (15, 9); in the
    // picture its left column is cell (0, 0)'s and its bottom row cell (1, 1)'s.
    for (int y = 6; y <= 12; ++y)
        ASSERT_EQ(canvas.At(15, y), minimap->baseImage.GetPixel(15, y)) << y;
    // Rows 6 to 11: column 12 holds cell 0's colour, because block 0 was painted last and
    // overlapped it. Columns 13 to 18 hold cell 1's own colour. Row 12 belongs to cell (1, 1) and
    // was checked above.
    for (int y = 6; y <= 11; ++y) {
        ASSERT_EQ(canvas.At(12, y), 0xFF000001u) << y;
        for (int x = 13; x <= 18; ++x)
            ASSERT_EQ(canvas.At(x, y), 0xFF000002u) << x << ", " << y;
    }
    // One texel past each side of the block must still hold the sentinel, so the copy is exactly 7
    // by 7.
    EXPECT_EQ(canvas.At(11, 9), kSentinel);
    EXPECT_EQ(canvas.At(19, 9), kSentinel);
    EXPECT_EQ(canvas.At(15, 5), kSentinel);
    EXPECT_EQ(canvas.At(15, 13), kSentinel);

    // The right neighbour's block starts on column 18, the shared edge.
    Canvas neighbour(64, 64);
    // Room 2 covers texels 18 to 24. In the picture, column 18 carries cell 1's colour because
    // cell 1 was painted after cell 2, and FillRoom copies it unchanged.
    minimap->FillRoom(2, 0, 0, 0, neighbour.pixels);
    EXPECT_EQ(neighbour.At(17, 9), kSentinel);
    EXPECT_EQ(neighbour.At(18, 9), minimap->baseImage.GetPixel(18, 9));
    EXPECT_EQ(neighbour.At(19, 9), 0xFF000003u);
    EXPECT_EQ(neighbour.At(24, 9), 0xFF000003u);
    EXPECT_EQ(neighbour.At(25, 9), kSentinel);

    // The origin moves the blocks: room (5, 3) with origin (4, 3) is cell (1, 0).
    Canvas moved(64, 64);
    // Cells are the room minus the origin: (5 - 4, 3 - 3) = (1, 0). The texels must therefore
    // match the first painting above.
    minimap->originX = 4;
    minimap->originY = 3;
    minimap->FillRoom(5, 3, 0, 0, moved.pixels);
    EXPECT_EQ(moved.At(13, 6), 0xFF000002u);
    EXPECT_EQ(moved.At(18, 11), 0xFF000002u);
    EXPECT_EQ(moved.At(19, 9), kSentinel);
}

TEST_F(MinimapPaintingTest, TheOverlayBlockReplacesTheBaseOnlyWhereItsCentreIsBlueAndStays)
{
    struct Case {
        const char* name;
        int cellX, cellY;
        uint32_t expected;
    };
    // Only the first case has a blue overlay centre over a base that is not blue. The second tells
    // the base's block from the overlay's by the 0x80 low byte.
    const Case cases[] = {
        {"overlay blue, base not: the overlay's block", 2, 1, kOverlayBlue},
        {"base already blue: the base's block", 4, 1, kOverlayBlue},
        {"overlay not blue: the base's block", 0, 0, 0xFF000001u},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Canvas canvas(64, 64);
        minimap->FillRoom(entry.cellX, entry.cellY, 0, 0, canvas.pixels);
        // The two checks are the block's top-left and bottom-right corners, 6 * c + 6 and 6 * c +
        // 12. For cell (2, 1) these are (18, 12) and (24, 18).
        EXPECT_EQ(canvas.At(6 * entry.cellX + 6, 6 * entry.cellY + 6), entry.expected);
        EXPECT_EQ(canvas.At(6 * entry.cellX + 12, 6 * entry.cellY + 12), entry.expected);
    }
    // Adopted for good: the base keeps the overlay's block even once the
    // overlay changes.
    PaintBlock(minimap->overlayImage, 2, 1, 0xFF000000u);
    Canvas again(64, 64);
    minimap->FillRoom(2, 1, 0, 0, again.pixels);
    EXPECT_EQ(again.At(21, 15), kOverlayBlue);
    EXPECT_EQ(minimap->baseImage.GetPixel(21, 15), kOverlayBlue);

    // An overlay of another depth is never adopted.
    NBitmapImage narrow;
    // The two numbers after the size differ from the other pictures'. FillRoom must then leave
    // cell (3, 1) brown at its centre (27, 15).
    ASSERT_TRUE(narrow.Create(48, 48, 3, -1));
    PaintBlock(narrow, 3, 1, kOverlayBlue);
    minimap->overlayImage.CopyFrom(narrow);
    Canvas other(64, 64);
    minimap->FillRoom(3, 1, 0, 0, other.pixels);
    EXPECT_EQ(other.At(27, 15), kBaseBrown);
}

TEST_F(MinimapPaintingTest, ARoomWithGemsLeftTakesTheFiveFlashTexels)
{
    struct Case {
        int collected, total;
        bool marked;
    };
    // A room is marked only while collected < total. That gives 0 of 1 and 2 of 3 marked; 1 of 1
    // (all taken) and 0 of 0 (no gems) are not.
    for (const Case& entry : {Case{0, 1, true}, Case{2, 3, true}, Case{1, 1, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << entry.collected << " of " << entry.total);
        Canvas canvas(64, 64);
        minimap->FillRoom(1, 0, entry.collected, entry.total, canvas.pixels);
        // Unmarked rooms show cell 1's base colour in the plus-shaped texels, just as at the
        // diagonals.
        const uint32_t mark = entry.marked ? kFlashYellow : 0xFF000002u;
        // Centre (15, 9) and its four neighbours; the diagonals stay the base's.
        EXPECT_EQ(canvas.At(15, 9), mark);
        EXPECT_EQ(canvas.At(14, 9), mark);
        EXPECT_EQ(canvas.At(16, 9), mark);
        EXPECT_EQ(canvas.At(15, 8), mark);
        EXPECT_EQ(canvas.At(15, 10), mark);
        // The diagonals (14, 8) and (16, 10) fall outside the plus, so they keep the base colour
        // even when the room is marked.
        EXPECT_EQ(canvas.At(14, 8), 0xFF000002u);
        EXPECT_EQ(canvas.At(16, 10), 0xFF000002u);
    }
}

TEST_F(MinimapPaintingTest, CellsOutsideTheTextureAreClippedAndPicturesOutsideReadTransparent)
{
    Canvas canvas(64, 64);
    // Cell (-2, 0): texels -6 to 0; only column 0 lies inside.
    minimap->FillRoom(-2, 0, 0, 0, canvas.pixels);
    // Texel (0, 6) takes the base picture's pixel (0, 6), the opaque black fill. Column 1 is not
    // part of cell (-2, 0) and stays sentinel.
    EXPECT_EQ(canvas.At(0, 6), 0xFF000000u);
    EXPECT_EQ(canvas.At(1, 6), kSentinel);
    // Cell (9, 9): texels 60 to 66, past the base picture (transparent
    // black), its gem mark around (63, 63) partly inside.
    minimap->FillRoom(9, 9, 0, 1, canvas.pixels);
    // Picture pixels past the 48 by 48 base read as 0, and that 0 is written as is. The gem plus
    // around centre (63, 63) is still drawn where it lies on the 64 by 64 canvas.
    EXPECT_EQ(canvas.At(60, 60), 0u);
    EXPECT_EQ(canvas.At(63, 63), kFlashYellow);
    EXPECT_EQ(canvas.At(62, 63), kFlashYellow);
    // Column 59 lies left of the cell's first column, 60, so it keeps the sentinel.
    EXPECT_EQ(canvas.At(59, 63), kSentinel);
    // Far away: nothing at all, and no fault.
    const std::vector<uint32_t> before = canvas.texels;
    // A cell far outside the canvas in both directions must write no texel. The whole store is
    // compared with the copy taken just before.
    minimap->FillRoom(1000, -1000, 0, 1, canvas.pixels);
    EXPECT_TRUE(canvas.texels == before);
    // Saved rooms at the limits of their numbers, an origin on the far side:
    // off the minimap, ignored.
    minimap->originX = -5;
    minimap->originY = 5;
    // With origin (-5, 5), room minus origin for these rooms does not fit in an int. Each must
    // leave the canvas untouched, gem mark included.
    for (const auto& room : {std::pair{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, 5}, {-5, INT32_MIN}})
        minimap->FillRoom(room.first, room.second, 0, 1, canvas.pixels);
    EXPECT_TRUE(canvas.texels == before);
    // The origin's own room is cell (0, 0), which still paints.
    minimap->FillRoom(-5, 5, 0, 0, canvas.pixels);
    // Room (-5, 5) minus origin (-5, 5) is cell (0, 0). Texel (6, 6) is the top-left of block 0,
    // painted 0xFF000001.
    EXPECT_EQ(canvas.At(6, 6), 0xFF000001u);
}

// ============================================================================
// Discovery
// ============================================================================

class MinimapDiscoveryTest : public MinimapGameTest {
protected:
    void SetUp() override
    {
        MinimapGameTest::SetUp();
        // A gem in room (1, 0), counted as taken once its save says so.
        minimaptest::SaveDefinition(folder, "HXB_EntInst_0000c001.ydd",
                                    Node("Entity", {}, {Node("GUID", {{"GUID", "0000c001"}}),
                                                        Node("MapHelper", {{"Name", "gem"}})}));
        // Judging by the placements and the edge test below, rooms here are 256 by 224 and the
        // active region is two rooms wide and one high.
        ActivateRegion(0, 0, 2, 1, 0, 0);
        // Links the gem's entity id to room (1, 0) of the world map, so counting that room finds
        // one gem.
        game->GetWorldMap()(1, 0).entityInstances.push(0xc001);
        // Empty picture names and -1 area values give a current minimap named "Town Map" with no
        // pictures. Discovery only needs the name.
        minimap->SetMinimap("", "", 0, 0, -1, -1, -1, -1, NHashedString("Town Map"));
    }

    // The stored counts of a seen room, or (-1, -1).
    RoomGemCount Seen(const char* name, int x, int y)
    {
        // -1 in both counts stands for a room never recorded, because a recorded room always has
        // counts of 0 or more.
        RoomGemCount none;
        none.collected = none.total = -1;
        // The discovered table nests minimap name, then room x, then room y. Each level may be
        // missing, so every step checks for null before descending.
        const auto* table = minimap->discovered.findDeleteNode(NHashedString(name));
        const auto* column = table != nullptr ? table->value.findDeleteNode(x) : nullptr;
        const auto* room = column != nullptr ? column->value.findDeleteNode(y) : nullptr;
        return room != nullptr ? room->value : none;
    }

    void TakeGem()
    {
        // A saved entity node with Delete/Dead true is what makes the gem count as collected.
        NSerialResource::GetInstance()->SetSerialNode(0xc001, Node("Entity", {}, {Node("Delete", {{"Dead", "true"}})}));
    }

    worldtest::DataFolder folder;
};

TEST_F(MinimapDiscoveryTest, WithoutAMinimapTouchesAreIgnoredAndOnlyTheVersionIsSaved)
{
    // With no current minimap, neither the explicit touch nor the tick may create a table for
    // "Town Map".
    minimap->ClearMinimap();
    PlacePlayer(300.0f, 100.0f);
    minimap->TouchRoom(true, false, NVec2());
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_EQ(minimap->discovered.findDeleteNode(NHashedString("Town Map")), nullptr);
    NDefFileNode saved;
    // Only the Version value is written, and with no tables there are no child nodes.
    minimap->Serialize(saved);
    EXPECT_EQ(saved.children.count, 0u);
    ASSERT_EQ(saved.values.count, 1u);
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("Version")).c_str(), "2");
}

TEST_F(MinimapDiscoveryTest, ASeenRoomIsRecountedOnlyWhenForced)
{
    // x 300 lies in room 1, from 256 to 511. The first tick records the room as 0 of 1, and
    // currentRoomGems picks up the same count.
    PlacePlayer(300.0f, 100.0f);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_EQ(Seen("Town Map", 1, 0).collected, 0);
    EXPECT_EQ(Seen("Town Map", 1, 0).total, 1);
    EXPECT_EQ(minimap->currentRoomGems.total, 1);

    // The gem is now taken, but a further tick leaves both the stored count and currentRoomGems at
    // 0, because the room is already in the table.
    TakeGem();
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_EQ(Seen("Town Map", 1, 0).collected, 0) << "standing in a seen room does not recount it";
    EXPECT_EQ(minimap->currentRoomGems.collected, 0);

    // An activation's pending touch forces one recount, then no more.
    minimap->pendingTouch = true;
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_FALSE(minimap->pendingTouch);
    EXPECT_EQ(Seen("Town Map", 1, 0).collected, 1);
    EXPECT_EQ(minimap->currentRoomGems.collected, 1);

    // "touchmap": forced, at the place "mapfixprep" kept, else the player's.
    NSerialResource::GetInstance()->Clear();
    // (40, 40) lies in room (0, 0), which has no gems. The command must touch that place rather
    // than the player's room (1, 0).
    minimap->SetTouchPosition(game->GetPlayer()->GetHandle().GetId(), NVec2(40.0f, 40.0f));
    NUtilVector<NString> words;
    words.push(NString("touchmap"));
    words.push(NString("Self"));
    EXPECT_TRUE(RunGameScriptCommand(NHashedString("touchmap"), words, game->GetPlayer()->GetHandle(), NHandle()));
    EXPECT_EQ(Seen("Town Map", 0, 0).total, 0) << "the kept place: room (0, 0), without gems";
    EXPECT_EQ(Seen("Town Map", 1, 0).collected, 1) << "room (1, 0) untouched";
}

TEST_F(MinimapDiscoveryTest, APlaceOnOrPastTheRegionsFarEdgeCountsAsTheLastRoomInside)
{
    struct Case {
        float x, y;
        int roomX, roomY;
    };
    // x 255.9 is still room 0 and 256 starts room 1. 512, the region's far edge, and 5000 clamp to
    // the last room, 1. Negative places clamp to 0, and y 224 clamps to row 0 of the one-row
    // region.
    const Case cases[] = {
        {255.9f, 10.0f, 0, 0},  {256.0f, 10.0f, 1, 0}, {512.0f, 10.0f, 1, 0},  {5000.0f, 224.0f, 1, 0},
        {-30.0f, -30.0f, 0, 0}, {10.0f, 223.9f, 0, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.x << ", " << entry.y);
        const RoomCoords room = MinimapRoomAtPosition(game->GetWorldMap(), NVec2(entry.x, entry.y));
        EXPECT_EQ(room.x, entry.roomX);
        EXPECT_EQ(room.y, entry.roomY);
    }
    // A touch at the far corner (512, 224) is clamped into room (1, 0), so that room is recorded
    // with its one gem.
    minimap->TouchRoom(false, true, NVec2(512.0f, 224.0f));
    EXPECT_EQ(Seen("Town Map", 1, 0).total, 1);
}

TEST_F(MinimapDiscoveryTest, ARoomOutsideTheActiveRegionIsNotTouched)
{
    // The current room moved on (as a transition moves it) before the
    // region was activated around it.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{5, 0});
    PlacePlayer(100.0f, 100.0f);
    minimap->TouchRoom(true, false, NVec2());
    EXPECT_EQ(Seen("Town Map", 5, 0).total, -1);
    EXPECT_EQ(minimap->discovered.findDeleteNode(NHashedString("Town Map")), nullptr);
    EXPECT_EQ(minimap->CountRoomGems(5, 0).total, 0);
}

// ============================================================================
// Saving and selecting
// ============================================================================

TEST_F(MinimapDiscoveryTest, TheSavedTableLoadsBackEqualInKeyOrderAndMerges)
{
    const struct {
        const char* name;
        int x, y, collected, total;
    } rooms[] = {
        {"Town Map", 2, 5, 1, 3}, {"Town Map", -3, -1, 0, 0}, {"Town Map", -3, -7, 2, 2}, {"Cave Map", 0, 0, 0, 1},
    };
    for (const auto& room : rooms) {
        // operator[] creates each missing level of the table, so these writes build both minimaps
        // from nothing.
        RoomGemCount& counts = minimap->discovered[NHashedString(room.name)][room.x][room.y];
        counts.collected = room.collected;
        counts.total = room.total;
    }
    NDefFileNode saved;
    minimap->Serialize(saved);
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("Version")).c_str(), "2");
    ASSERT_EQ(saved.children.count, 2u);
    // Minimaps by ascending name id, then rooms by x, then y.
    const bool townFirst = NHashedString("Town Map") < NHashedString("Cave Map");
    const NDefFileNode& town = saved.children[townFirst ? 0 : 1];
    EXPECT_STREQ(town.GetKeyValue(NHashedString("MapID")).c_str(), "Town Map");
    ASSERT_EQ(town.children.count, 3u);
    // Rooms come out sorted by x, then y: (-3, -7) before (-3, -1), both before (2, 5).
    const char* const order[][4] = {{"-3", "-7", "2", "2"}, {"-3", "-1", "0", "0"}, {"2", "5", "1", "3"}};
    for (uint32_t index = 0; index < 3; ++index) {
        const NDefFileNode& room = town.children[index];
        EXPECT_STREQ(room.GetKeyValue(NHashedString("X")).c_str(), order[index][0]);
        EXPECT_STREQ(room.GetKeyValue(NHashedString("Y")).c_str(), order[index][1]);
        EXPECT_STREQ(room.GetKeyValue(NHashedString("Gems_Coll")).c_str(), order[index][2]);
        EXPECT_STREQ(room.GetKeyValue(NHashedString("Gems_Total")).c_str(), order[index][3]);
    }

    // Through the save file's own writer and reader, into a component that
    // already knows a room: the record merges in.
    ASSERT_TRUE(SaveBinaryDefFile(saved, (folder.path + "minimap.ydd").c_str()));
    NDefFileNode loaded;
    ASSERT_TRUE(LoadBinaryDefFile(loaded, "minimap.ydd"));
    MinimapComponent other;
    // A room known before ReadDef must survive it, so reading merges the saved rooms into the
    // table instead of replacing it.
    other.discovered[NHashedString("Ice World")][4][4].total = 9;
    other.ReadDef(loaded);
    EXPECT_EQ(other.loadedVersion, 2);
    EXPECT_EQ(other.discovered[NHashedString("Ice World")][4][4].total, 9);
    for (const auto& room : rooms) {
        const RoomGemCount& counts = other.discovered[NHashedString(room.name)][room.x][room.y];
        EXPECT_EQ(counts.collected, room.collected);
        EXPECT_EQ(counts.total, room.total);
    }
}

TEST_F(MinimapDiscoveryTest, ARecordBeforeVersion2CountsTheTakenIceWorldGem)
{
    // The cases need a definition for this entity id and a saved record marking it dead.
    minimaptest::SaveDefinition(folder, "HXB_EntInst_5c2877c3.ydd",
                                Node("Entity", {}, {Node("GUID", {{"GUID", "5c2877c3"}})}));
    NSerialResource::GetInstance()->SetSerialNode(0x5c2877c3,
                                                  Node("Entity", {}, {Node("Delete", {{"Dead", "true"}})}));
    struct Case {
        const char* name;
        NDefFileNode record;
        int version;
        bool added;
    };
    // Records without Version, with Version 1, or missing entirely all load as version below 2.
    // Each of these must add the taken gem's room; version 2 must not.
    const Case cases[] = {
        {"no version", Node("Minimap"), 0, true},
        {"version 1", Node("Minimap", {{"Version", "1"}}), 1, true},
        {"version 2", Node("Minimap", {{"Version", "2"}}), 2, false},
        {"no record at all", NDefFileNode::GetDummyNode(), 0, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        MinimapComponent loaded;
        loaded.ReadDef(entry.record);
        EXPECT_EQ(loaded.loadedVersion, entry.version);
        // The lookup uses "ice world" in lower case yet must find the entry stored as "Ice World",
        // so these hashed names ignore case.
        const auto* iceWorld = loaded.discovered.findDeleteNode(NHashedString("ice world"));
        ASSERT_EQ(iceWorld != nullptr, entry.added);
        if (entry.added) {
            // The added room is (0, 0) of "Ice World", recorded as 1 of 1.
            EXPECT_EQ(loaded.discovered[NHashedString("Ice World")][0][0].collected, 1);
            EXPECT_EQ(loaded.discovered[NHashedString("Ice World")][0][0].total, 1);
        }
    }
    // While the gem is still there, nothing is added.
    NSerialResource::GetInstance()->Clear();
    MinimapComponent untouched;
    untouched.ReadDef(Node("Minimap"));
    EXPECT_EQ(untouched.discovered.findDeleteNode(NHashedString("Ice World")), nullptr);
}

TEST_F(MinimapDiscoveryTest, TheFullMapAreaComesFromTheBaseWhenAnyValueIsNegative)
{
    NBitmapImage base;
    // 84 by 66 gives 14 by 11 cells of six pixels. Derived areas are two cells smaller, 12 by 9,
    // placed at (1, 1).
    FillPicture(base, 84, 66, 0xFF000000u);
    minimaptest::SavePicture(folder, "Base.bmp", base);
    struct Case {
        const char* name;
        int w, h, px, py;
        int expected[4];
    };
    // If any of W, H, PX or PY is negative, all four are derived from the base, even the ones
    // given.
    const Case cases[] = {
        {"all given", 10, 8, 3, 2, {10, 8, 3, 2}},
        {"all -1", -1, -1, -1, -1, {12, 9, 1, 1}},
        {"one negative", 10, 8, -5, 2, {12, 9, 1, 1}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        minimap->ClearMinimap();
        minimap->SetMinimap("Base.bmp", "Base.bmp", -1, -2, entry.w, entry.h, entry.px, entry.py,
                            NHashedString("Town Map"));
        EXPECT_EQ(minimap->originX, -1);
        EXPECT_EQ(minimap->originY, -2);
        EXPECT_EQ(minimap->areaWidth, entry.expected[0]);
        EXPECT_EQ(minimap->areaHeight, entry.expected[1]);
        EXPECT_EQ(minimap->areaX, entry.expected[2]);
        EXPECT_EQ(minimap->areaY, entry.expected[3]);
    }
    // The current name again: the pictures stay and the values are stored
    // as given, negative ones too.
    minimap->SetMinimap("Missing.bmp", "Missing.bmp", 4, 5, -1, 7, -1, 3, NHashedString("town map"));
    EXPECT_EQ(minimap->baseImage.width, 84);
    EXPECT_EQ(minimap->originX, 4);
    EXPECT_EQ(minimap->areaWidth, -1);
    EXPECT_EQ(minimap->areaHeight, 7);
    EXPECT_EQ(minimap->areaX, -1);
    EXPECT_EQ(minimap->areaY, 3);
    // A picture that cannot be read is empty: W and H become -2.
    minimap->ClearMinimap();
    // An unreadable picture leaves the base empty, width and height 0, so the derived size is 0 /
    // 6 - 2 = -2.
    minimap->SetMinimap("Missing.bmp", "Missing.bmp", 0, 0, -1, -1, -1, -1, NHashedString("Town Map"));
    EXPECT_TRUE(minimap->baseImage.IsEmpty());
    EXPECT_EQ(minimap->areaWidth, -2);
    EXPECT_EQ(minimap->areaHeight, -2);
}

TEST_F(MinimapDiscoveryTest, MinimapsAreSelectedByNameFromTheDefinitionsThroughTheDataSourcesOnly)
{
    minimap->ClearMinimap();
    // Selection fails and leaves no current minimap while "Minimaps.ydd" cannot be found.
    EXPECT_FALSE(minimap->SelectMinimapFromDefinitions("Town Map")) << "no \"Minimaps.ydd\"";
    EXPECT_EQ(minimap->currentMinimap, NHashedString());
    NDefMgr::GetInstance()->Clear();

    NBitmapImage base;
    FillPicture(base, 60, 48, 0xFF0000FFu);
    minimaptest::SavePicture(folder, "TownBase.bmp", base);
    // This picture is written outside the data folder and named by its full path in the "Abs"
    // entry.
    const std::string outside = folder.path + "Outside.bmp";
    ASSERT_TRUE(base.Save(outside.c_str()));
    minimaptest::SaveDefinition(
        folder, "Minimaps.ydd",
        Node("Minimaps", {},
             {Node("Minimaps", {},
                   {Node("Minimap", {{"Name", "Town Map"}, {"OX", "-1"}, {"OY", "-1"}, {"Base", "TownBase.bmp"}}),
                    Node("Minimap", {{"Name", "town map"},
                                     {"OX", " 3 "},
                                     {"OY", "4"},
                                     {"W", "5"},
                                     {"H", "6"},
                                     {"PX", "2"},
                                     {"PY", "1"},
                                     {"Base", "TownBase.bmp"},
                                     {"Overlay", "TownBase.bmp"}}),
                    Node("Minimap", {{"Name", "Abs"},
                                     {"OX", "0"},
                                     {"OY", "0"},
                                     {"Base", outside.c_str()},
                                     {"Overlay", "../TownBase.bmp"}})})}));
    // "TOWN MAP" matches both entries. The first lacks "Overlay" and is skipped, so the second
    // supplies origin " 3 " (read as 3), W 5 and PX 2.
    EXPECT_TRUE(minimap->SelectMinimapFromDefinitions("TOWN MAP"));
    EXPECT_EQ(minimap->currentMinimap, NHashedString("Town Map"));
    EXPECT_EQ(minimap->originX, 3) << "the entry without \"Overlay\" is never used";
    EXPECT_EQ(minimap->areaWidth, 5);
    EXPECT_EQ(minimap->areaX, 2);
    EXPECT_EQ(minimap->baseImage.width, 60);

    // Paths that leave the data sources are not read: the pictures stay
    // empty, so the rooms paint as transparent black.
    EXPECT_TRUE(minimap->SelectMinimapFromDefinitions("Abs"));
    EXPECT_TRUE(minimap->baseImage.IsEmpty());
    EXPECT_TRUE(minimap->overlayImage.IsEmpty());
    // An unknown name fails and clears the current minimap.
    EXPECT_FALSE(minimap->SelectMinimapFromDefinitions("Nowhere"));
    EXPECT_EQ(minimap->currentMinimap, NHashedString());
}

// Each room activation selects the region's minimap again. The pictures on
// disk are changed between selections to show which selections read them.
TEST_F(MinimapDiscoveryTest, AMinimapSelectedAgainKeepsItsPicturesUntilOthersOrAResetReplaceThem)
{
    // Rewrites a picture at a new width, so a later selection shows by its base width whether it
    // read the file again.
    const auto savePicture = [this](const char* name, int width) {
        NBitmapImage picture;
        FillPicture(picture, width, 48, 0xFF0000FFu);
        minimaptest::SavePicture(folder, name, picture);
    };
    savePicture("TownBase.bmp", 60);
    savePicture("CaveBase.bmp", 36);
    minimaptest::SaveDefinition(
        folder, "Minimaps.ydd",
        Node("Minimaps", {},
             {Node("Minimaps", {},
                   {Node("Minimap", {{"Name", "Town Map"},
                                     {"OX", "0"},
                                     {"OY", "0"},
                                     {"Base", "TownBase.bmp"},
                                     {"Overlay", "TownBase.bmp"}}),
                    Node("Minimap", {{"Name", "Cave Map"},
                                     {"OX", "0"},
                                     {"OY", "0"},
                                     {"Base", "CaveBase.bmp"},
                                     {"Overlay", "CaveBase.bmp"}})})}));
    ASSERT_TRUE(minimap->SelectMinimapFromDefinitions("Town Map"));
    EXPECT_EQ(minimap->baseImage.width, 60);

    // The file now holds width 72, but reselecting the current minimap keeps the 60-wide pictures.
    savePicture("TownBase.bmp", 72);
    ASSERT_TRUE(minimap->SelectMinimapFromDefinitions("Town Map"));
    EXPECT_EQ(minimap->currentMinimap, NHashedString("Town Map"));
    EXPECT_EQ(minimap->baseImage.width, 60) << "the same pictures are not read again";
    EXPECT_EQ(minimap->overlayImage.width, 60);
    // The area is still derived from the kept base: 60 / 6 - 2 = 8.
    EXPECT_EQ(minimap->areaWidth, 60 / 6 - 2) << "the area still comes from the base";

    ASSERT_TRUE(minimap->SelectMinimapFromDefinitions("Cave Map"));
    EXPECT_EQ(minimap->baseImage.width, 36);
    // After "Cave Map" replaced the pictures, "Town Map" reads its file again and gets the 72-wide
    // version.
    ASSERT_TRUE(minimap->SelectMinimapFromDefinitions("Town Map"));
    EXPECT_EQ(minimap->baseImage.width, 72) << "other pictures between: read again";

    savePicture("TownBase.bmp", 84);
    // Reset drops the current minimap, so the next selection of the same name reads the 84-wide
    // file.
    minimap->Reset();
    ASSERT_TRUE(minimap->SelectMinimapFromDefinitions("Town Map"));
    EXPECT_EQ(minimap->baseImage.width, 84) << "a reset reads them afresh";
}

TEST_F(MinimapDiscoveryTest, ResetForgetsTheRoomsTheMinimapAndTheOrigin)
{
    PlacePlayer(300.0f, 100.0f);
    minimap->originX = 7;
    // The player stands in room (1, 0), so this touch creates the "Town Map" table that Reset must
    // then remove.
    minimap->TouchRoom(false, false, NVec2());
    ASSERT_NE(minimap->discovered.findDeleteNode(NHashedString("Town Map")), nullptr);
    minimap->Reset();
    EXPECT_EQ(minimap->discovered.findDeleteNode(NHashedString("Town Map")), nullptr);
    EXPECT_EQ(minimap->currentMinimap, NHashedString());
    EXPECT_EQ(minimap->originX, 0);
}

}  // namespace
