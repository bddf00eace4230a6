#pragma once
// The collision world's index of its primitives. It keeps them in
// registration order (the order that breaks ties between contacts at the
// same time) and files each in a uniform grid of square cells over the x-y
// plane by its footprint (NCollisionInterface::GetFootprint), so that a
// query gathers only the primitives filed near it:
//
//   - fixed footprints (a room's collision lines) are filed once; the grid is
//     sized to cover all of them, so it follows the active region, and grows
//     when one lands outside it, and a gather takes one only when its box
//     touches the line's own footprint;
//   - placed footprints (boxes and spheres, which stand wherever their
//     controller says) are checked by every Update, at the start of each
//     query, and moved when they changed cells; beyond the grid they fall
//     into its border cells. A box's footprint changes only with its
//     controller's position or by a change it reports (FootprintChanged):
//     the check reads that position where the controller keeps it
//     (GetPositionStorage), a few loads a box. A sphere's follows the
//     controller's scale as well and is asked again every time;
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

#include <cmath>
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
    // The placed footprints a cell makes room for beyond its own entries.
    static constexpr uint32_t kPlacedHeadroom = 4;
    // Gathers of up to this many are sorted by insertion.
    static constexpr uint32_t kInsertionSortLimit = 32;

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
    // The primitive's footprint changed otherwise than by its controller's
    // moving: the next Update asks it again.
    void FootprintChanged(NCollisionInterface* primitive);
    // Only files what registered since: before every further gather of a
    // query, as callbacks may have made primitives.
    void FileNewcomers();
    // Appends, in registration order, every primitive filed in a cell that
    // the box (x and y only) touches (a fixed one: whose footprint it
    // touches) and every one gathered always; a box with a NaN gathers
    // everything.
    void Gather(const CollisionBounds& box, NUtilVector<NCollisionCandidate>& out);
    // Every primitive, in registration order.
    void GatherAll(NUtilVector<NCollisionCandidate>& out);
    // The candidate's primitive, or null when it has left since.
    NCollisionInterface* Resolve(const NCollisionCandidate& candidate) const
    {
        if (candidate.slot >= slots.count)
            return nullptr;
        const Slot& slot = slots[candidate.slot];
        return slot.sequence == candidate.sequence ? slot.primitive : nullptr;
    }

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
        uint32_t listIndex = 0;     // in unfiled or always, by the filing
        uint32_t placedIndex = 0;   // in placed, when placed
        Filing filing = FILING_FREE;
        CollisionFootprint kind = FOOTPRINT_NONE;
    };

    // A placed primitive, with what its footprint was last asked from.
    struct Placed {
        NCollisionInterface* primitive;
        uint32_t slot;
        bool askAlways;  // FOOTPRINT_SCALED: asked before every query
        bool changed;    // reported changed since it was last asked
        // FOOTPRINT_PLACED: the controller it was last asked with.
        NCollisionInterfaceController* controller;
        // The footprint as last filed.
        float minX, minY, maxX, maxY;
    };

    // What a gather reads of a slot it finds in a cell: the last gather that
    // took it and, for a fixed footprint, that footprint, which the box must
    // touch as well (a long line reaches into many cells); for any other,
    // the whole plane.
    struct GatherCheck {
        uint32_t stamp = 0;
        float minX = -INFINITY;
        float minY = -INFINITY;
        float maxX = INFINITY;
        float maxY = INFINITY;
    };

    // What the check before every query reads of a placed primitive, one
    // small entry each (beside placed, at the same index): where its
    // controller keeps its position and the bits of that position's x and y
    // when last asked. Null storage sends the check to CheckPlaced: a
    // controller without storage, a footprint asked always or reported
    // changed.
    struct Watch {
        const NVec3* storage;
        uint64_t position;
    };

    bool IsIn(const NCollisionInterface* primitive) const;
    // Swap-removes the entry at position, fixing the moved slot's index.
    void RemoveFromList(NUtilVector<uint32_t>& list, uint32_t position);
    void RemovePlaced(uint32_t position);
    // The check of a placed primitive the watch cannot settle.
    void CheckPlaced(uint32_t position);
    // Asks the primitive for its footprint (and a placed one's controller
    // for its position) and moves it when its cells changed.
    void RefilePlaced(uint32_t position);
    void Unfile(uint32_t slotIndex);
    // Files the slot by its stored footprint: in cells, or gathered always.
    void FileByFootprint(uint32_t slotIndex);
    void FileAlways(uint32_t slotIndex);
    CellRange RangeOf(const CollisionBounds& bounds) const;
    int32_t CellOf(float value, float origin, uint32_t count) const;
    // Sizes the grid to the fixed footprints and files everything again.
    void Regrid();
    // Gives every cell room for kPlacedHeadroom more entries than it holds
    // (fewer while fewer placed footprints exist), so that a mover's first
    // step into a cell allocates nothing.
    void MakeRoomForPlaced();
    void NextStamp();
    void SortBySequence(NUtilVector<NCollisionCandidate>& out, uint32_t first);

    NUtilVector<Slot> slots;
    NUtilVector<uint32_t> freeSlots;
    NUtilVector<uint32_t> unfiled;
    NUtilVector<uint32_t> always;
    NUtilVector<Placed> placed;
    NUtilVector<Watch> watched;
    // Row by row; each entry a slot and its registration's number, so that a
    // gather reads no slot.
    NUtilVector<NUtilVector<NCollisionCandidate>> cells;
    NUtilVector<GatherCheck> gatherChecks;  // by slot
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
