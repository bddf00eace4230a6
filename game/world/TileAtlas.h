#pragma once
// The world-tile atlas: every tile image of the loaded map in one square
// texture, "Texture_WorldTiles", in the colours of the palette
// "nes_palette_w_trans.pal".
//
// Placement: the side is the smallest power of two whose square holds the
// images' summed area, and at least the largest image side; the images go in
// tile-set order onto shelves from the top left, a new shelf starting below
// the tallest image of the last one when the next image does not fit the
// row. When the shelves run out of room the side doubles, up to the largest
// texture the renderer makes; an image that fits nowhere even then is left
// out (named in a "Dev Error" box), so no image ever overwrites another.

#include <cstdint>

#include "engine/foundation/UtilVector.h"

class NBitmapImage;

struct TileAtlasSlot {
    int32_t width = 0;
    int32_t height = 0;
    // Outputs: the image's place, and whether it has one.
    int32_t x = 0;
    int32_t y = 0;
    bool placed = false;
};

// Places the slots (sizes in, places out) and answers the side; 0 when no
// slot has an area. maxSide: the largest side allowed, a power of two.
int32_t LayoutTileAtlas(NUtilVector<TileAtlasSlot>& slots, int32_t maxSide);

// The side of the atlas the renderer can make (its texture limit), or a
// fixed limit without a renderer.
int32_t GetTileAtlasMaxSide();

// Builds the atlas of the images (empty or left-out ones get no place) and
// uploads it into the texture "Texture_WorldTiles", made through the
// renderer's texture cache. Images that are not 8-bit palettized, or that do
// not fit, are named in one "Dev Error" box. slots gets one entry per image.
// The side, 0 when nothing was made.
int32_t BuildTileAtlas(const NUtilVector<NBitmapImage*>& images, const NUtilVector<const char*>& names,
                       NUtilVector<TileAtlasSlot>& slots);
