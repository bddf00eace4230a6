#pragma once
// The collision world's index of its primitives. It keeps them in
// registration order (the order that breaks ties between contacts at the
// same time) and files each in a uniform grid of square cells over the x-y
// plane by its footprint (NCollisionInterface::GetFootprint), so that a
// query gathers only the primitives filed near it:
//
//   - fixed footprints (a room's collision lines) are filed once; the grid is
//     sized to cover all of them, so it follows the active region, and grows
//     when one lands outside it;
//   - placed footprints (boxes and spheres, which stand wherever their
//     controller says) are looked at again by every Update, at the start of
//     each query, and moved when they changed cells; beyond the grid they
//     fall into its border cells;
//   - primitives without a footprint, or with one over more than
//     kMaxFiledCells cells, are gathered by every query.
//
// A primitive is filed at the first Update after it registered: it
// registers from its base constructor, before its shape can say where it is.
// Adding is constant time; removing costs the cells its footprint spans.
//
// Gathered candidates name a slot and the registration they were made for,
// so that a primitive removed by a callback since the gather resolves to
// null instead of to freed memory or to a newcomer in its slot.
//
// Main thread only.

#include <cstdint>

#include "engine/collision/CollisionInterface.h"
#include "engine/foundation/UtilVector.h"

struct NCollisionCandidate {
    uint32_t slot;
    uint64_t sequence;  // the registration's number, in registration order
};

class NCollisionGrid {
public:
    // World units; two tiles of a room.
    static constexpr float kCellSize = 16.0f;
    // The cell count beyond which the cells grow instead.
    static constexpr uint32_t kMaxCells = 1u << 16;
    // A footprint over more cells than this is gathered always instead.
    static constexpr uint32_t kMaxFiledCells = 64;

    NCollisionGrid() = default;
    // Frees the storage; the primitives are not touched.
    ~NCollisionGrid() = default;
    NCollisionGrid(const NCollisionGrid&) = delete;
    NCollisionGrid& operator=(const NCollisionGrid&) = delete;

    // False when the primitive is in already.
    bool Add(NCollisionInterface* primitive);
    // False when the primitive is not in.
    bool Remove(NCollisionInterface* primitive);
    uint32_t GetCount() const { return liveCount; }
    // Every primitive in registration order; rebuilt after a change.
    const NUtilVector<NCollisionInterface*>& GetInOrder();

    // Files what registered since and moves the placed footprints that
    // changed cells: at the start of every query.
    void Update();
    // Only files what registered since: before every further gather of a
    // query, as callbacks may have made primitives.
    void FileNewcomers();
    // Appends, in registration order, every primitive filed in a cell that
    // the box (x and y only) touches and every one gathered always; a box
    // with a NaN gathers everything.
    void Gather(const CollisionBounds& box, NUtilVector<NCollisionCandidate>& out);
    // Every primitive, in registration order.
    void GatherAll(NUtilVector<NCollisionCandidate>& out);
    // The candidate's primitive, or null when it has left since.
    NCollisionInterface* Resolve(const NCollisionCandidate& candidate) const;

    // The grid as it stands, for tests and benchmarks.
    uint32_t GetColumns() const { return columns; }
    uint32_t GetRows() const { return rows; }
    float GetCellSize() const { return cellSize; }

private:
    enum Filing : uint8_t { FILING_FREE, FILING_UNFILED, FILING_ALWAYS, FILING_CELLS };

    struct CellRange {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = -1;
        int32_t y1 = -1;
        bool operator==(const CellRange& other) const
        {
            return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
        }
    };

    struct Slot {
        NCollisionInterface* primitive = nullptr;
        uint64_t sequence = 0;
        CollisionBounds footprint;  // as last filed (fixed: for good)
        CellRange cells;            // when FILING_CELLS
        uint32_t stamp = 0;         // the last gather that took it
        uint32_t listIndex = 0;     // in unfiled or always, by the filing
        uint32_t placedIndex = 0;   // in placed, when placed
        Filing filing = FILING_FREE;
        CollisionFootprint kind = FOOTPRINT_NONE;
    };

    // A placed primitive and its footprint as last filed, kept together so
    // that the check before every gather walks one small array.
    struct Placed {
        NCollisionInterface* primitive;
        uint32_t slot;
        float minX, minY, maxX, maxY;
    };

    bool IsIn(const NCollisionInterface* primitive) const;
    // Swap-removes the entry at position, fixing the moved slot's index.
    void RemoveFromList(NUtilVector<uint32_t>& list, uint32_t position);
    void RemovePlaced(uint32_t position);
    void Unfile(uint32_t slotIndex);
    // Files the slot by its stored footprint: in cells, or gathered always.
    void FileByFootprint(uint32_t slotIndex);
    void FileAlways(uint32_t slotIndex);
    CellRange RangeOf(const CollisionBounds& bounds) const;
    int32_t CellOf(float value, float origin, uint32_t count) const;
    // Sizes the grid to the fixed footprints and files everything again.
    void Regrid();
    void NextStamp();
    void SortBySequence(NUtilVector<NCollisionCandidate>& out, uint32_t first);

    NUtilVector<Slot> slots;
    NUtilVector<uint32_t> freeSlots;
    NUtilVector<uint32_t> unfiled;
    NUtilVector<uint32_t> always;
    NUtilVector<Placed> placed;
    NUtilVector<NUtilVector<uint32_t>> cells;  // row by row
    NUtilVector<unsigned char> sortScratch;
    NUtilVector<NCollisionInterface*> inOrder;
    bool inOrderStale = false;
    uint32_t liveCount = 0;
    uint64_t nextSequence = 1;
    uint32_t stamp = 0;

    // The grid: origin, cell size and counts; one cell until a fixed
    // footprint sizes it.
    float originX = 0.0f;
    float originY = 0.0f;
    float cellSize = kCellSize;
    float cellsPerUnit = 1.0f / kCellSize;
    uint32_t columns = 0;
    uint32_t rows = 0;
    // The union of the fixed footprints filed since their count was last 0.
    uint32_t fixedCount = 0;
    CollisionBounds fixedBounds;
    bool fixedBoundsEmpty = true;
};
