// The collision world's index of its primitives (see CollisionGrid.h).

#include "engine/collision/CollisionGrid.h"

#include <cmath>

#include "engine/foundation/Sort.h"

namespace {

constexpr uint32_t kNoSlot = UINT32_MAX;

// A footprint can be filed when its x and y are finite and in order.
bool Fileable(const CollisionBounds& bounds)
{
    return std::isfinite(bounds.min.x) && std::isfinite(bounds.min.y) && std::isfinite(bounds.max.x) &&
           std::isfinite(bounds.max.y) && bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y;
}

// A function object rather than a function, so that the sort inlines it.
struct CompareSequences {
    int operator()(const NCollisionCandidate* a, const NCollisionCandidate* b, void*) const
    {
        return (a->sequence > b->sequence) - (a->sequence < b->sequence);
    }
};

}  // namespace

// ---- Registration ---------------------------------------------------------------

bool NCollisionGrid::IsIn(const NCollisionInterface* primitive) const
{
    const uint32_t slot = primitive->collisionWorldSlot;
    return slot < slots.count && slots[slot].primitive == primitive;
}

bool NCollisionGrid::Add(NCollisionInterface* primitive)
{
    if (primitive == nullptr || IsIn(primitive))
        return false;
    uint32_t slotIndex;
    if (freeSlots.count > 0)
    {
        slotIndex = freeSlots[freeSlots.count - 1];
        freeSlots.pop();
    }
    else
    {
        slotIndex = slots.count;
        slots.push(Slot());
    }
    Slot& slot = slots[slotIndex];
    slot = Slot();
    slot.primitive = primitive;
    slot.sequence = nextSequence++;
    slot.filing = FILING_UNFILED;
    slot.listIndex = unfiled.count;
    unfiled.push(slotIndex);
    primitive->collisionWorldSlot = slotIndex;
    ++liveCount;
    inOrderStale = true;
    return true;
}

bool NCollisionGrid::Remove(NCollisionInterface* primitive)
{
    if (primitive == nullptr || !IsIn(primitive))
        return false;
    const uint32_t slotIndex = primitive->collisionWorldSlot;
    Slot& slot = slots[slotIndex];
    if (slot.filing == FILING_UNFILED)
    {
        // Never filed: no footprint, cells or counts to undo.
        RemoveFromList(unfiled, slot.listIndex);
    }
    else
    {
        Unfile(slotIndex);
        if (slot.kind == FOOTPRINT_PLACED)
            RemovePlaced(slot.placedIndex);
        if (slot.kind == FOOTPRINT_FIXED && Fileable(slot.footprint) && --fixedCount == 0)
            fixedBoundsEmpty = true;  // the next fixed footprints size the grid anew
    }
    slot = Slot();
    freeSlots.push(slotIndex);
    primitive->collisionWorldSlot = kNoSlot;
    --liveCount;
    inOrderStale = true;
    return true;
}

const NUtilVector<NCollisionInterface*>& NCollisionGrid::GetInOrder()
{
    if (!inOrderStale)
        return inOrder;
    NUtilVector<NCollisionCandidate> all;
    GatherAll(all);
    inOrder.setSize(0);
    for (uint32_t i = 0; i < all.count; ++i)
        inOrder.push(slots[all[i].slot].primitive);
    inOrderStale = false;
    return inOrder;
}

void NCollisionGrid::RemoveFromList(NUtilVector<uint32_t>& list, uint32_t position)
{
    const uint32_t last = list.count - 1;
    if (position != last)
    {
        list[position] = list[last];
        slots[list[position]].listIndex = position;
    }
    list.pop();
}

void NCollisionGrid::RemovePlaced(uint32_t position)
{
    const uint32_t last = placed.count - 1;
    if (position != last)
    {
        placed[position] = placed[last];
        slots[placed[position].slot].placedIndex = position;
    }
    placed.pop();
}

// ---- Filing ---------------------------------------------------------------------

int32_t NCollisionGrid::CellOf(float value, float origin, uint32_t count) const
{
    // Compared in floats first: anything beyond the grid (or NaN) lands in a
    // border cell without an overflowing conversion.
    const float cell = (value - origin) * cellsPerUnit;
    if (!(cell >= 1.0f))
        return 0;
    if (cell >= float(count))
        return int32_t(count) - 1;
    return int32_t(cell);
}

NCollisionGrid::CellRange NCollisionGrid::RangeOf(const CollisionBounds& bounds) const
{
    CellRange range;
    range.x0 = CellOf(bounds.min.x, originX, columns);
    range.x1 = CellOf(bounds.max.x, originX, columns);
    range.y0 = CellOf(bounds.min.y, originY, rows);
    range.y1 = CellOf(bounds.max.y, originY, rows);
    return range;
}

// Out of whatever holds it (unfiled, always or its cells); the placed list
// and the fixed count are the caller's.
void NCollisionGrid::Unfile(uint32_t slotIndex)
{
    Slot& slot = slots[slotIndex];
    if (slot.filing == FILING_ALWAYS)
    {
        RemoveFromList(always, slot.listIndex);
    }
    else if (slot.filing == FILING_CELLS)
    {
        for (int32_t y = slot.cells.y0; y <= slot.cells.y1; ++y)
        {
            for (int32_t x = slot.cells.x0; x <= slot.cells.x1; ++x)
            {
                NUtilVector<uint32_t>& cell = cells[uint32_t(y) * columns + uint32_t(x)];
                for (uint32_t i = 0; i < cell.count; ++i)
                {
                    if (cell[i] == slotIndex)
                    {
                        cell[i] = cell[cell.count - 1];
                        cell.pop();
                        break;
                    }
                }
            }
        }
    }
    if (slot.filing != FILING_UNFILED)
        slot.filing = FILING_FREE;
}

void NCollisionGrid::FileAlways(uint32_t slotIndex)
{
    Slot& slot = slots[slotIndex];
    slot.filing = FILING_ALWAYS;
    slot.listIndex = always.count;
    always.push(slotIndex);
}

void NCollisionGrid::FileByFootprint(uint32_t slotIndex)
{
    Slot& slot = slots[slotIndex];
    if (slot.kind == FOOTPRINT_NONE || !Fileable(slot.footprint))
    {
        FileAlways(slotIndex);
        return;
    }
    const CellRange range = RangeOf(slot.footprint);
    const uint64_t spanned = uint64_t(range.x1 - range.x0 + 1) * uint64_t(range.y1 - range.y0 + 1);
    if (spanned > kMaxFiledCells)
    {
        FileAlways(slotIndex);
        return;
    }
    for (int32_t y = range.y0; y <= range.y1; ++y)
    {
        for (int32_t x = range.x0; x <= range.x1; ++x)
            cells[uint32_t(y) * columns + uint32_t(x)].push(slotIndex);
    }
    slot.cells = range;
    slot.filing = FILING_CELLS;
}

void NCollisionGrid::Regrid()
{
    originX = 0.0f;
    originY = 0.0f;
    cellSize = kCellSize;
    cellsPerUnit = 1.0f / kCellSize;
    columns = 1;
    rows = 1;
    if (!fixedBoundsEmpty)
    {
        // A cell of room around the fixed footprints; coarser cells when the
        // area would take too many.
        const double minX = double(fixedBounds.min.x) - kCellSize;
        const double minY = double(fixedBounds.min.y) - kCellSize;
        const double width = double(fixedBounds.max.x) + kCellSize - minX;
        const double height = double(fixedBounds.max.y) + kCellSize - minY;
        double size = kCellSize;
        while (std::ceil(width / size) * std::ceil(height / size) > double(kMaxCells))
            size *= 2.0;
        originX = float(minX);
        originY = float(minY);
        cellSize = float(size);
        cellsPerUnit = float(1.0 / size);
        columns = uint32_t(std::ceil(width / size));
        rows = uint32_t(std::ceil(height / size));
    }
    const uint32_t cellCount = columns * rows;
    if (cells.count < cellCount)
        cells.setSize(cellCount);
    for (uint32_t i = 0; i < cells.count; ++i)
    {
        cells[i].noShrink = true;
        cells[i].setSize(0);
    }
    cells.setSize(cellCount);

    // Everything filed before goes in again by its stored footprint.
    for (uint32_t i = 0; i < slots.count; ++i)
    {
        Slot& slot = slots[i];
        if (slot.filing == FILING_CELLS)
            slot.filing = FILING_FREE;
        else if (slot.filing == FILING_ALWAYS && slot.kind != FOOTPRINT_NONE)
            Unfile(i);
        else
            continue;
        FileByFootprint(i);
    }
}

void NCollisionGrid::FileNewcomers()
{
    if (cells.count == 0)
        Regrid();
    // What registered since: its footprint, then its cells. A fixed one
    // beyond the grid sizes the grid again first.
    bool regrid = false;
    for (uint32_t i = 0; i < unfiled.count; ++i)
    {
        const uint32_t slotIndex = unfiled[i];
        Slot& slot = slots[slotIndex];
        slot.kind = slot.primitive->GetFootprint(slot.footprint);
        if (slot.kind == FOOTPRINT_PLACED)
        {
            slot.placedIndex = placed.count;
            placed.push(Placed{slot.primitive, slotIndex, slot.footprint.min.x, slot.footprint.min.y,
                               slot.footprint.max.x, slot.footprint.max.y});
        }
        if (slot.kind != FOOTPRINT_FIXED || !Fileable(slot.footprint))
            continue;
        ++fixedCount;
        if (fixedBoundsEmpty)
        {
            // The first line of a new region: the grid follows the region.
            fixedBounds = slot.footprint;
            fixedBoundsEmpty = false;
            regrid = true;
        }
        else
        {
            fixedBounds = BoundsOfTwoPoints(
                NVec3(fminf(fixedBounds.min.x, slot.footprint.min.x), fminf(fixedBounds.min.y, slot.footprint.min.y), 0),
                NVec3(fmaxf(fixedBounds.max.x, slot.footprint.max.x), fmaxf(fixedBounds.max.y, slot.footprint.max.y), 0));
        }
        const float gridRight = originX + cellSize * float(columns);
        const float gridBottom = originY + cellSize * float(rows);
        if (slot.footprint.min.x < originX || slot.footprint.min.y < originY || slot.footprint.max.x > gridRight ||
            slot.footprint.max.y > gridBottom)
            regrid = true;
    }
    if (regrid)
        Regrid();
    for (uint32_t i = 0; i < unfiled.count; ++i)
    {
        slots[unfiled[i]].filing = FILING_FREE;
        FileByFootprint(unfiled[i]);
    }
    unfiled.setSize(0);
}

void NCollisionGrid::Update()
{
    FileNewcomers();
    // Placed footprints follow their controllers: moved when their cells
    // changed. Most stand still: an unchanged footprint is all it takes.
    for (uint32_t i = 0; i < placed.count; ++i)
    {
        Placed& entry = placed[i];
        CollisionBounds now;
        entry.primitive->GetFootprint(now);
        if (now.min.x == entry.minX && now.min.y == entry.minY && now.max.x == entry.maxX && now.max.y == entry.maxY)
            continue;
        entry.minX = now.min.x;
        entry.minY = now.min.y;
        entry.maxX = now.max.x;
        entry.maxY = now.max.y;
        const uint32_t slotIndex = entry.slot;
        Slot& slot = slots[slotIndex];
        slot.footprint = now;
        const bool fileable = Fileable(now);
        if (fileable && slot.filing == FILING_CELLS && RangeOf(now) == slot.cells)
            continue;
        if (!fileable && slot.filing == FILING_ALWAYS)
            continue;
        Unfile(slotIndex);
        FileByFootprint(slotIndex);
    }
}

// ---- Gathering ------------------------------------------------------------------

void NCollisionGrid::NextStamp()
{
    if (++stamp != 0)
        return;
    // After 2^32 gathers: no slot may keep a stamp the next gathers reuse.
    for (uint32_t i = 0; i < slots.count; ++i)
        slots[i].stamp = 0;
    stamp = 1;
}

void NCollisionGrid::SortBySequence(NUtilVector<NCollisionCandidate>& out, uint32_t first)
{
    const uint64_t count = out.count - first;
    if (count < 2)
        return;
    sortScratch.noShrink = true;
    const uint64_t bytes = StableSortScratchBytes<NCollisionCandidate>(count) + alignof(NCollisionCandidate);
    if (sortScratch.count < bytes)
        sortScratch.setSize(uint32_t(bytes));
    // The vector's array is new[]-ed bytes: line it up for the element type.
    unsigned char* scratch = sortScratch.items;
    const uintptr_t misalignment = reinterpret_cast<uintptr_t>(scratch) % alignof(NCollisionCandidate);
    if (misalignment != 0)
        scratch += alignof(NCollisionCandidate) - misalignment;
    StableSort(out.items + first, count, CompareSequences(), nullptr, scratch);
}

void NCollisionGrid::Gather(const CollisionBounds& box, NUtilVector<NCollisionCandidate>& out)
{
    if (std::isnan(box.min.x) || std::isnan(box.min.y) || std::isnan(box.max.x) || std::isnan(box.max.y))
    {
        GatherAll(out);
        return;
    }
    const uint32_t first = out.count;
    NextStamp();
    const CellRange range = RangeOf(box);
    for (int32_t y = range.y0; y <= range.y1; ++y)
    {
        for (int32_t x = range.x0; x <= range.x1; ++x)
        {
            const NUtilVector<uint32_t>& cell = cells[uint32_t(y) * columns + uint32_t(x)];
            for (uint32_t i = 0; i < cell.count; ++i)
            {
                Slot& slot = slots[cell[i]];
                if (slot.stamp == stamp)
                    continue;
                slot.stamp = stamp;
                out.push(NCollisionCandidate{cell[i], slot.sequence});
            }
        }
    }
    for (uint32_t i = 0; i < always.count; ++i)
        out.push(NCollisionCandidate{always[i], slots[always[i]].sequence});
    SortBySequence(out, first);
}

void NCollisionGrid::GatherAll(NUtilVector<NCollisionCandidate>& out)
{
    const uint32_t first = out.count;
    for (uint32_t i = 0; i < slots.count; ++i)
    {
        if (slots[i].primitive != nullptr)
            out.push(NCollisionCandidate{i, slots[i].sequence});
    }
    SortBySequence(out, first);
}

NCollisionInterface* NCollisionGrid::Resolve(const NCollisionCandidate& candidate) const
{
    if (candidate.slot >= slots.count)
        return nullptr;
    const Slot& slot = slots[candidate.slot];
    return slot.sequence == candidate.sequence ? slot.primitive : nullptr;
}
