// Writing of a tile set's side files (layouts in MapFormat.h).

#include "game/world/TileSideFileWriter.h"

#include <cstring>

#include "engine/renderer/ImageBytes.h"
#include "game/world/MapFormat.h"
#include "game/world/SideFileBytes.h"

void TileSideCollision::Resize(int32_t newRows, int32_t newColumns) {
    // Negative sizes become 0, and every entry is reset to kCollisionEmpty, so no old type
    // survives a resize.
    rows = newRows > 0 ? newRows : 0;
    columns = newColumns > 0 ? newColumns : 0;
    types.setSize(uint32_t(rows * columns));
    for (uint32_t index = 0; index < types.count; ++index)
        types[index] = MapFormat::kCollisionEmpty;
}

namespace {

// Every side file starts with the major and then the minor version byte.
void AppendVersion(NUtilVector<uint8_t>& out) {
    AppendU8(out, MapFormat::kSideFileMajorVersion);
    AppendU8(out, MapFormat::kSideFileMinorVersion);
}

// The float's bit pattern, copied out with memcpy, goes out as a little-endian 32-bit word.
void AppendFloat(NUtilVector<uint8_t>& out, float value) {
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    AppendLE32(out, bits);
}

}  // namespace

bool TileSideFileWriter::EncodeCollision(const TileSideCollision& table, NUtilVector<uint8_t>& out) {
    // out is emptied first, so encoding never appends to earlier bytes; on false it may hold a
    // partial encoding, which the Save functions never write.
    out.setSize(0);
    // The product is taken in 64 bits so large sizes cannot overflow before the compare: 16 rows
    // by 8 columns needs exactly 128 type bytes.
    if (table.rows < 0 || table.columns < 0 ||
        int64_t(table.rows) * int64_t(table.columns) != int64_t(table.types.count))
        return false;
    // Layout: version, rows, columns, then one byte per tile in the column-major order that At
    // uses.
    AppendVersion(out);
    AppendLE32(out, uint32_t(table.rows));
    AppendLE32(out, uint32_t(table.columns));
    AppendBytes(out, table.types.items, table.types.count);
    return true;
}

bool TileSideFileWriter::EncodeCustomTiles(const NUtilVector<TileSideCustomTile>& tiles, NUtilVector<uint8_t>& out) {
    out.setSize(0);
    AppendVersion(out);
    // Each count is written before its entries; a string that fails stops the encoding with false,
    // leaving the bytes written so far in out.
    AppendLE32(out, tiles.count);
    for (uint32_t index = 0; index < tiles.count; ++index) {
        const TileSideCustomTile& tile = tiles[index];
        if (!AppendSideFileString(out, tile.name) || !AppendSideFileString(out, tile.metadata))
            return false;
        AppendLE32(out, tile.variants.count);
        for (uint32_t variantIndex = 0; variantIndex < tile.variants.count; ++variantIndex) {
            const TileSideCustomVariant& variant = tile.variants[variantIndex];
            if (!AppendSideFileString(out, variant.name) || !AppendSideFileString(out, variant.metadata))
                return false;
            // Column before row, each as a little-endian 32-bit value; a negative one goes out in
            // two's complement through the cast.
            AppendLE32(out, uint32_t(variant.column));
            AppendLE32(out, uint32_t(variant.row));
        }
    }
    return true;
}

bool TileSideFileWriter::EncodeAnimatedTiles(const NUtilVector<TileSideAnimatedTile>& tiles,
                                             NUtilVector<uint8_t>& out) {
    out.setSize(0);
    AppendVersion(out);
    AppendLE32(out, tiles.count);
    for (uint32_t index = 0; index < tiles.count; ++index) {
        const TileSideAnimatedTile& tile = tiles[index];
        if (!AppendSideFileString(out, tile.name))
            return false;
        // Per animated tile: name, frame count, each frame's column and row, the period as a
        // float, then one byte, 1 or 0, for random phase.
        AppendLE32(out, tile.frames.count);
        for (uint32_t frame = 0; frame < tile.frames.count; ++frame) {
            AppendLE32(out, uint32_t(tile.frames[frame].column));
            AppendLE32(out, uint32_t(tile.frames[frame].row));
        }
        AppendFloat(out, tile.period);
        AppendU8(out, tile.randomPhase ? 1 : 0);
    }
    return true;
}

bool TileSideFileWriter::SaveCollision(const char* path, const TileSideCollision& table) {
    NUtilVector<uint8_t> bytes;
    // The && skips the write when encoding fails, so path is only touched by a complete encoding.
    return EncodeCollision(table, bytes) && WriteSideFileBytes(path, bytes);
}

bool TileSideFileWriter::SaveCustomTiles(const char* path, const NUtilVector<TileSideCustomTile>& tiles) {
    NUtilVector<uint8_t> bytes;
    return EncodeCustomTiles(tiles, bytes) && WriteSideFileBytes(path, bytes);
}

bool TileSideFileWriter::SaveAnimatedTiles(const char* path, const NUtilVector<TileSideAnimatedTile>& tiles) {
    NUtilVector<uint8_t> bytes;
    return EncodeAnimatedTiles(tiles, bytes) && WriteSideFileBytes(path, bytes);
}
