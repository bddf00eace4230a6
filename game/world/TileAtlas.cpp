// The world-tile atlas: shelf placement and the upload into
// "Texture_WorldTiles".

#include "game/world/TileAtlas.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "game/render/GameMaterials.h"

namespace {

// Loaded into the 8-bit atlas before any image is blitted, so the indices copied in are read
// through this palette.
const char* const kAtlasPaletteFile = "nes_palette_w_trans.pal";

// One pass of shelves at the given side; false when a slot found no room.
bool PlaceOnShelves(NUtilVector<TileAtlasSlot>& slots, int32_t side)
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t shelfHeight = 0;
    bool allPlaced = true;
    for (uint32_t index = 0; index < slots.count; ++index) {
        TileAtlasSlot& slot = slots[index];
        // Each pass first clears every slot's place, so a failed pass at a smaller side leaves no
        // stale placements behind for the next one.
        slot.placed = false;
        slot.x = 0;
        slot.y = 0;
        // Slots with no area are skipped: they stay unplaced but do not count as a failure.
        if (slot.width <= 0 || slot.height <= 0)
            continue;
        // An image larger than the side fails this pass, but the pass goes on placing the rest so
        // the result is complete for the next, larger side.
        if (slot.width > side || slot.height > side) {
            allPlaced = false;
            continue;
        }
        // Row full: the next shelf starts below the tallest image of this one. At side 16, widths
        // 8, 8, 8 with heights 4, 6, 2 put the first two at y 0 and the third at x 0, y 6.
        if (x + slot.width > side) {
            y += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        // Out of height: this slot fails and x does not move, so a shorter image after it can
        // still fit on the same shelf.
        if (y + slot.height > side) {
            allPlaced = false;
            continue;
        }
        slot.x = x;
        slot.y = y;
        slot.placed = true;
        if (slot.height > shelfHeight)
            shelfHeight = slot.height;
        x += slot.width;
    }
    return allPlaced;
}

}  // namespace

int32_t LayoutTileAtlas(NUtilVector<TileAtlasSlot>& slots, int32_t maxSide)
{
    // The area is summed in 64 bits so many large images cannot overflow it; largestSide is the
    // longest edge of any image with an area.
    int64_t area = 0;
    int32_t largestSide = 0;
    for (uint32_t index = 0; index < slots.count; ++index) {
        const TileAtlasSlot& slot = slots[index];
        if (slot.width <= 0 || slot.height <= 0)
            continue;
        area += int64_t(slot.width) * int64_t(slot.height);
        if (slot.width > largestSide)
            largestSide = slot.width;
        if (slot.height > largestSide)
            largestSide = slot.height;
    }
    // With no area, a pass at side 0 clears every slot to unplaced and 0 is answered.
    if (area == 0) {
        PlaceOnShelves(slots, 0);
        return 0;
    }
    // Starts at the smallest power of two, capped at maxSide, whose square covers the area and
    // whose side covers the longest edge: area 300 with largest side 10 gives 32, since 16 x 16 =
    // 256 is too small.
    int32_t side = 1;
    while ((int64_t(side) * int64_t(side) < area || side < largestSide) && side < maxSide)
        side *= 2;
    // Shelves waste space, so the side doubles until a pass places every slot or maxSide is
    // reached; at maxSide the last pass's partial placement is kept and that side answered.
    while (!PlaceOnShelves(slots, side) && side < maxSide)
        side *= 2;
    return side;
}

int32_t GetTileAtlasMaxSide()
{
    // The image format's limit, lowered to the renderer's render-size limit when that is known and
    // smaller.
    int32_t limit = kMaxImageDimension;
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer != nullptr && renderer->GetMaxRenderSize() > 0 && renderer->GetMaxRenderSize() < limit)
        limit = renderer->GetMaxRenderSize();
    // Rounded down to a power of two: a limit of 3000 gives 2048.
    int32_t side = 1;
    while (side * 2 <= limit)
        side *= 2;
    return side;
}

int32_t BuildTileAtlas(const NUtilVector<NBitmapImage*>& images, const NUtilVector<const char*>& names,
                       NUtilVector<TileAtlasSlot>& slots)
{
    NString problems;
    slots.setSize(images.count);
    for (uint32_t index = 0; index < images.count; ++index) {
        const NBitmapImage& image = *images[index];
        // Each slot starts zeroed, so empty and non-palettized images keep width 0 and get no
        // place without failing the layout.
        slots[index] = TileAtlasSlot();
        if (image.IsEmpty())
            continue;
        if (image.bytesPerPixel != 1) {
            problems += FormatTempString(" \"%s\" is not an 8-bit palettized image: left out.", names[index]);
            continue;
        }
        slots[index].width = image.width;
        slots[index].height = image.height;
    }
    const int32_t side = LayoutTileAtlas(slots, GetTileAtlasMaxSide());
    // Only images that had a size and found no place are reported here; those left out for their
    // format are already named above.
    for (uint32_t index = 0; index < slots.count; ++index) {
        if (slots[index].width > 0 && !slots[index].placed)
            problems += FormatTempString(" Texture atlas out of space: \"%s\" left out.", names[index]);
    }
    // All problems go into a single box, after one "Dev Error:" prefix.
    if (!problems.IsEmpty()) {
        const NString message = NString("Dev Error:") + problems;
        ShowMessageBox(message.c_str(), "Dev Error", MESSAGEBOX_ERROR);
    }
    if (side == 0)
        return 0;

    NBitmapImage atlas;
    // If the atlas image cannot be made, 0 is answered although the slots keep their places.
    if (!atlas.Create(side, side, 1, 8))
        return 0;
    atlas.LoadPalette(kAtlasPaletteFile);
    for (uint32_t index = 0; index < slots.count; ++index) {
        const TileAtlasSlot& slot = slots[index];
        // Only placed slots are copied, each to its own rectangle, and the shelves never overlap
        // rectangles.
        if (slot.placed)
            atlas.Blit(*images[index], slot.x, slot.y, 0, 0, slot.width, slot.height, true);
    }

    // Without a drawing renderer (no GL context yet) there is nothing to
    // upload into; the placements still hold.
    const NHashedString& AtlasTextureName = WorldTilesTextureName();
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr || !renderer->IsInitialised())
        return side;
    NTexture* texture = renderer->CreateTexture(side, side, TEXTURE_FORMAT_RGBA, AtlasTextureName, false, false, false);
    // A texture still held elsewhere from an earlier map keeps its old size:
    // it is made again at this one before the pixels go in.
    if (texture != nullptr && (texture->width != side || texture->height != side) && texture->renderTarget == nullptr) {
        // The old GL texture is deleted and the handle cleared before Create makes one at the new
        // side; a texture with a render target is not remade and then fails the size check below.
        if (texture->glTexture != nullptr)
            renderer->DeleteTexture(texture->glTexture);
        texture->glTexture = nullptr;
        texture->Create(side, side, TEXTURE_FORMAT_RGBA, false, false, false);
    }
    // Pixels go in only when the texture is exactly side by side; otherwise, or when Lock gives
    // nothing, a log line is written and the side is still answered.
    const bool fits = texture != nullptr && texture->width == side && texture->height == side;
    uint8_t* pixels = fits ? static_cast<uint8_t*>(texture->Lock(0)) : nullptr;
    if (pixels == nullptr) {
        NLogger::Log("The world-tile atlas texture could not be made");
        return side;
    }
    // The palettized atlas is expanded into the locked RGBA pixels, then the level is unlocked.
    atlas.CopyToRGBA(pixels);
    texture->Unlock(0);
    return side;
}
