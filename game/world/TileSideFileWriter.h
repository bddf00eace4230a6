#pragma once
// Writes the three side files of a tile set (layouts in MapFormat.h)
// from plain records: the collision table, the custom tiles and the animated
// tiles. The build's content tool fills them from tile-set sources.

#include <cstdint>

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

struct TileSideCollision {
    int32_t rows = 0;
    int32_t columns = 0;
    NUtilVector<uint8_t> types;  // rows x columns; tile (c, r) at c x rows + r

    void Resize(int32_t newRows, int32_t newColumns);
    uint8_t& At(int32_t column, int32_t row) { return types[uint32_t(column * rows + row)]; }
};

struct TileSideCustomVariant {
    NString name;
    NString metadata;  // XML text
    int32_t column = 0;
    int32_t row = 0;
};

struct TileSideCustomTile {
    NString name;
    NString metadata;  // XML text
    NUtilVector<TileSideCustomVariant> variants;
};

struct TileSideAnimatedFrame {
    int32_t column = 0;
    int32_t row = 0;
};

struct TileSideAnimatedTile {
    NString name;
    NUtilVector<TileSideAnimatedFrame> frames;
    float period = 1.0f;
    bool randomPhase = false;
};

class TileSideFileWriter {
public:
    // The files' bytes. False when a count or size does not fit the format
    // (negative counts, a table whose byte count differs from rows x
    // columns, a string over an int32 length).
    static bool EncodeCollision(const TileSideCollision& table, NUtilVector<uint8_t>& out);
    static bool EncodeCustomTiles(const NUtilVector<TileSideCustomTile>& tiles, NUtilVector<uint8_t>& out);
    static bool EncodeAnimatedTiles(const NUtilVector<TileSideAnimatedTile>& tiles, NUtilVector<uint8_t>& out);

    // Encode and write through a temporary file renamed over path.
    static bool SaveCollision(const char* path, const TileSideCollision& table);
    static bool SaveCustomTiles(const char* path, const NUtilVector<TileSideCustomTile>& tiles);
    static bool SaveAnimatedTiles(const char* path, const NUtilVector<TileSideAnimatedTile>& tiles);
};
