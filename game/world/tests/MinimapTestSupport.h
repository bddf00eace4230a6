#pragma once
// What the minimap's tests share: definition nodes written as tables, the
// game object with a player that carries the minimap, a map whose region is
// active around a current room, and small pictures saved as BMP files into a
// mounted data folder.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/collision/SpatialComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/renderer/Image.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/MinimapComponent.h"
#include "game/world/RoomTravel.h"
#include "game/world/tests/WorldTestSupport.h"

namespace minimaptest {

using worldtest::Keys;
using worldtest::Node;

// A 4-byte picture of one colour (GetPixel's order: red in the low byte).
inline void FillPicture(NBitmapImage& image, int width, int height, uint32_t colour)
{
    ASSERT_TRUE(image.Create(width, height, 4, -1));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, colour);
    }
}

// The pixels of a room's 7 x 7 block at layout cell (cx, cy) set to colour.
inline void PaintBlock(NBitmapImage& image, int cx, int cy, uint32_t colour)
{
    for (int y = 6 * cy + 6; y <= 6 * cy + 12; ++y) {
        for (int x = 6 * cx + 6; x <= 6 * cx + 12; ++x)
            image.SetPixel(x, y, colour);
    }
}

// The game object with a player (carrying its minimap) at a place of the
// current room, the map's rooms and the active region in place.
class MinimapGameTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        StartPlay();
        QuorvaneGameInternal::State(*game).campaignPrefix = "HXB_";
        minimap = game->GetPlayer()->GetComponent<MinimapComponent>();
        ASSERT_NE(minimap, nullptr);
    }

    void TearDown() override
    {
        game->GetListedEntities().setSize(0);
        game->GetWorldMap().ClearRooms();
        apptest::QuorvaneGameTest::TearDown();
    }

    // Rooms (x0..x1-1, y0..y1-1) exist and form the active region around
    // the current room, as activation leaves them.
    void ActivateRegion(int x0, int y0, int x1, int y1, int currentX, int currentY)
    {
        WorldMap& map = game->GetWorldMap();
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y)
                map(x, y);
        }
        game->GetRoomTravel().SetCurrentRoom(RoomCoords{currentX, currentY});
        map.regionMinimum = RoomCoords{x0, y0};
        map.regionMaximum = RoomCoords{x1, y1};
        map.regionLeft = float(x0 - currentX) * 256.0f;
        map.regionRight = float(x1 - currentX) * 256.0f;
        map.regionTop = float(y0 - currentY) * 224.0f;
        map.regionBottom = float(y1 - currentY) * 224.0f;
    }

    void PlacePlayer(float x, float y)
    {
        game->GetPlayer()->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(x, y, 0.0f);
    }

    MinimapComponent* minimap = nullptr;
};

// Saves a picture as a BMP into the data folder under name.
inline void SavePicture(const worldtest::DataFolder& folder, const char* name, const NBitmapImage& image)
{
    ASSERT_TRUE(image.Save((folder.path + name).c_str()));
}

inline void SaveDefinition(const worldtest::DataFolder& folder, const char* name, const NDefFileNode& node)
{
    ASSERT_TRUE(SaveBinaryDefFile(node, (folder.path + name).c_str()));
}

}  // namespace minimaptest
