// The collision world's index of its primitives (see CollisionGrid.h).

#include "engine/collision/CollisionGrid.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/foundation/Sort.h"

namespace {

// Stored in a removed primitive's collisionWorldSlot; it is never below slots.count, so IsIn
// reports that primitive as out.
constexpr uint32_t kNoSlot = UINT32_MAX;

// A footprint can be filed when its x and y are finite and in order.
bool Fileable(const CollisionBounds& bounds)
{
    // Only x and y are checked, since cells cover the x-y plane; a NaN fails both isfinite and the
    // order tests, and min.x 5 with max.x 3 fails the order test, so such a footprint is gathered
    // always instead of filed.
    return std::isfinite(bounds.min.x) && std::isfinite(bounds.min.y) && std::isfinite(bounds.max.x) &&
           std::isfinite(bounds.max.y) && bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y;
}

// The bits of a position's x and y, as one number.
uint64_t PositionBits(const NVec3& position)
{
    // Makes x and y the first eight bytes of NVec3 with nothing between, so one 64-bit copy holds
    // exactly x then y and z is never read.
    static_assert(offsetof(NVec3, x) == 0 && offsetof(NVec3, y) == sizeof(float));
    uint64_t bits;
    memcpy(&bits, &position, sizeof(bits));
    return bits;
}

// Both kinds get a placed entry and a watch; FOOTPRINT_SCALED ones are also asked for their
// footprint before every query.
bool IsPlaced(CollisionFootprint kind)
{
    return kind == FOOTPRINT_PLACED || kind == FOOTPRINT_SCALED;
}

// A function object rather than a function, so that the sort inlines it.
struct CompareSequences {
    int operator()(const NCollisionCandidate* a, const NCollisionCandidate* b, void*) const
    {
        // Yields -1, 0 or 1 without subtracting the 64-bit sequences, which could overflow an int;
        // a sequence of 5 against 9 gives 0 - 1 = -1.
        return (a->sequence > b->sequence) - (a->sequence < b->sequence);
    }
};

}  // namespace

// ---- Registration ---------------------------------------------------------------

bool NCollisionGrid::IsIn(const NCollisionInterface* primitive) const
{
    // The slot number alone is not enough: a stale number or kNoSlot may point past the vector, or
    // at a slot that another primitive now holds.
    const uint32_t slot = primitive->collisionWorldSlot;
    return slot < slots.count && slots[slot].primitive == primitive;
}

bool NCollisionGrid::Add(NCollisionInterface* primitive)
{
    // A duplicate add is refused, so each primitive holds at most one slot and one sequence.
    if (primitive == nullptr || IsIn(primitive))
        return false;
    uint32_t slotIndex;
    // The most recently freed slot is reused first.
    if (freeSlots.count > 0)
    {
        slotIndex = freeSlots[freeSlots.count - 1];
        freeSlots.pop();
    }
    else
    {
        slotIndex = slots.count;
        // gatherChecks is indexed by slot, so it grows with slots to keep every slot index valid
        // in both.
        slots.push(Slot());
        gatherChecks.push(GatherCheck());
    }
    Slot& slot = slots[slotIndex];
    // Clears what the slot's last user left: for the gather check, a stale stamp and a previous
    // fixed line's footprint that would otherwise filter the newcomer.
    slot = Slot();
    gatherChecks[slotIndex] = GatherCheck();
    slot.primitive = primitive;
    // Sequences start at 1 and are never reused, while a freed slot's sequence is 0, so Resolve of
    // a candidate made for an earlier user of this slot yields null.
    slot.sequence = nextSequence++;
    slot.filing = FILING_UNFILED;
    slot.listIndex = unfiled.count;
    // Only listed here; FileNewcomers asks the footprint and files it, so Gather misses it until
    // then, though GatherAll includes it.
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
    // Unfile leaves an unfiled slot alone, so its unfiled-list entry is removed here directly.
    if (slot.filing == FILING_UNFILED)
    {
        // Never filed: no footprint, cells or counts to undo.
        RemoveFromList(unfiled, slot.listIndex);
    }
    else
    {
        Unfile(slotIndex);
        if (IsPlaced(slot.kind))
            RemovePlaced(slot.placedIndex);
        // Counts only fileable fixed footprints, matching the increments in FileNewcomers.
        if (slot.kind == FOOTPRINT_FIXED && Fileable(slot.footprint) && --fixedCount == 0)
            fixedBoundsEmpty = true;  // the next fixed footprints size the grid anew
    }
    // A reset slot has a null primitive, which GatherAll skips, and sequence 0, which no candidate
    // carries.
    slot = Slot();
    freeSlots.push(slotIndex);
    primitive->collisionWorldSlot = kNoSlot;
    --liveCount;
    inOrderStale = true;
    return true;
}

const NUtilVector<NCollisionInterface*>& NCollisionGrid::GetInOrder()
{
    // Rebuilt lazily: Add and Remove only mark it stale.
    if (!inOrderStale)
        return inOrder;
    // Sorting by sequence is needed because reused slots put slot order out of registration order.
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
    // Swap-remove: removing position 0 from [7, 3, 9] gives [9, 3] and slot 9's listIndex becomes
    // 0; list order is lost, which gathers restore by sorting.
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
    // placed and watched are parallel and must move together, or Update's watch index would name
    // another primitive's entry.
    const uint32_t last = placed.count - 1;
    if (position != last)
    {
        placed[position] = placed[last];
        watched[position] = watched[last];
        slots[placed[position].slot].placedIndex = position;
    }
    placed.pop();
    watched.pop();
}

// ---- Filing ---------------------------------------------------------------------

int32_t NCollisionGrid::CellOf(float value, float origin, uint32_t count) const
{
    // Compared in floats first: anything beyond the grid (or NaN) lands in a
    // border cell without an overflowing conversion.
    const float cell = (value - origin) * cellsPerUnit;
    // With origin 0 and 16-unit cells, 40 gives 2.5 and cell 2; -5 gives cell 0; with 4 columns,
    // 100 gives 6.25 and cell 3.
    if (!(cell >= 1.0f))
        return 0;
    if (cell >= float(count))
        return int32_t(count) - 1;
    return int32_t(cell);
}

NCollisionGrid::CellRange NCollisionGrid::RangeOf(const CollisionBounds& bounds) const
{
    // Both ends are inclusive and clamped, so every index a loop builds from the range falls
    // inside cells; a box with min above max gives an empty range.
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
        // Walks the stored range, not the footprint, which RefilePlaced has already replaced by
        // the new one before calling this.
        for (int32_t y = slot.cells.y0; y <= slot.cells.y1; ++y)
        {
            for (int32_t x = slot.cells.x0; x <= slot.cells.x1; ++x)
            {
                NUtilVector<NCollisionCandidate>& cell = cells[uint32_t(y) * columns + uint32_t(x)];
                for (uint32_t i = 0; i < cell.count; ++i)
                {
                    if (cell[i].slot == slotIndex)
                    {
                        // A slot is pushed once per cell, so the first match is the only one.
                        cell[i] = cell[cell.count - 1];
                        cell.pop();
                        break;
                    }
                }
            }
        }
    }
    // An unfiled slot stays marked unfiled; all others become free and must be filed again before
    // anything reads their filing.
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
    // Expects the slot in no list (filing free), or it would be listed twice.
    if (slot.kind == FOOTPRINT_NONE || !Fileable(slot.footprint))
    {
        FileAlways(slotIndex);
        return;
    }
    const CellRange range = RangeOf(slot.footprint);
    // Widened so the product cannot overflow; a range of columns 0..9 and rows 0..9 spans 100
    // cells, above kMaxFiledCells, so it is gathered always.
    const uint64_t spanned = uint64_t(range.x1 - range.x0 + 1) * uint64_t(range.y1 - range.y0 + 1);
    if (spanned > kMaxFiledCells)
    {
        FileAlways(slotIndex);
        return;
    }
    for (int32_t y = range.y0; y <= range.y1; ++y)
    {
        for (int32_t x = range.x0; x <= range.x1; ++x)
            cells[uint32_t(y) * columns + uint32_t(x)].push(NCollisionCandidate{slotIndex, slot.sequence});
    }
    slot.cells = range;
    slot.filing = FILING_CELLS;
    // Only fixed footprints get tight bounds; others keep the infinite bounds set at Add, so
    // Gather never rejects them by footprint.
    if (slot.kind == FOOTPRINT_FIXED)
    {
        GatherCheck& check = gatherChecks[slotIndex];
        check.minX = slot.footprint.min.x;
        check.minY = slot.footprint.min.y;
        check.maxX = slot.footprint.max.x;
        check.maxY = slot.footprint.max.y;
    }
}

void NCollisionGrid::Regrid()
{
    // With no fixed footprints the grid is one 16-unit cell at the origin, and every placed
    // footprint falls into it.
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
        // Fixed bounds x 0..100 and y 0..50 give a width of 132 and height of 82, so 9 by 6 cells
        // of 16, well under kMaxCells; a larger area doubles the size until the count fits.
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
    // Every existing cell is emptied, with noShrink set first, before the outer vector is trimmed
    // to the new count.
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
        // Cells were just emptied, so a cell-filed slot is only marked free; an always-filed one
        // with a footprint leaves the always list because the new grid may fit it in cells.
        // Unfiled and free slots are left to FileNewcomers.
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
    // No cells means nothing was ever filed: this builds the first, one-cell grid.
    if (cells.count == 0)
        Regrid();
    // What registered since: its footprint, then its cells. A fixed one
    // beyond the grid sizes the grid again first.
    bool regrid = false;
    for (uint32_t i = 0; i < unfiled.count; ++i)
    {
        const uint32_t slotIndex = unfiled[i];
        Slot& slot = slots[slotIndex];
        // Asked here, not at Add, since registration happens before the shape knows where it is.
        slot.kind = slot.primitive->GetFootprint(slot.footprint);
        if (IsPlaced(slot.kind))
        {
            slot.placedIndex = placed.count;
            Placed entry{};
            entry.primitive = slot.primitive;
            entry.slot = slotIndex;
            entry.askAlways = slot.kind == FOOTPRINT_SCALED;
            // Asked again (and the controller looked up) at the first check.
            entry.changed = true;
            entry.minX = slot.footprint.min.x;
            entry.minY = slot.footprint.min.y;
            entry.maxX = slot.footprint.max.x;
            entry.maxY = slot.footprint.max.y;
            placed.push(entry);
            // Null storage makes the next Update hand this entry to CheckPlaced instead of
            // comparing bits.
            watched.push(Watch{nullptr, 0});
        }
        // Placed, footprintless and unfileable fixed slots take no part in sizing the grid.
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
        // The grid's far edges; with origin -16 and 9 columns of 16 the right edge is 128, so a
        // line reaching x 140 forces a regrid.
        const float gridRight = originX + cellSize * float(columns);
        const float gridBottom = originY + cellSize * float(rows);
        if (slot.footprint.min.x < originX || slot.footprint.min.y < originY || slot.footprint.max.x > gridRight ||
            slot.footprint.max.y > gridBottom)
            regrid = true;
    }
    if (regrid)
        Regrid();
    // Regrid skips unfiled slots, so every newcomer is filed here, after any regrid; it is marked
    // free first because FileByFootprint expects a slot in no list.
    for (uint32_t i = 0; i < unfiled.count; ++i)
    {
        slots[unfiled[i]].filing = FILING_FREE;
        FileByFootprint(unfiled[i]);
    }
    // Newcomers or a regrid may have added entries or rebuilt cells, so room is made again.
    if (unfiled.count != 0 || regrid)
        MakeRoomForPlaced();
    unfiled.setSize(0);
}

void NCollisionGrid::MakeRoomForPlaced()
{
    // With 2 placed footprints the headroom is 2: a cell holding 3 entries with capacity 4 is
    // grown to at least 5.
    const uint32_t headroom = placed.count < kPlacedHeadroom ? placed.count : kPlacedHeadroom;
    if (headroom == 0)
        return;
    for (uint32_t i = 0; i < cells.count; ++i)
    {
        NUtilVector<NCollisionCandidate>& cell = cells[i];
        cell.noShrink = true;
        if (cell.capacity < cell.count + headroom)
            cell.setMinAllocLength(cell.count + headroom);
    }
}

void NCollisionGrid::Update()
{
    FileNewcomers();
    // Most placed primitives stand still: the same bits where the controller
    // keeps its position are all it takes to know. (The same bits give the
    // same footprint, NaNs included.)
    for (uint32_t i = 0; i < watched.count; ++i)
    {
        const Watch& watch = watched[i];
        // watched is read alone here to keep this loop small; index i names the same primitive in
        // placed.
        if (watch.storage != nullptr && PositionBits(*watch.storage) == watch.position)
            continue;
        CheckPlaced(i);
    }
}

void NCollisionGrid::CheckPlaced(uint32_t position)
{
    const Placed& entry = placed[position];
    // Only a FOOTPRINT_PLACED entry not reported changed and without storage is compared by
    // asking; a missing controller is compared as NVec3(). Every other case is refiled.
    if (!entry.askAlways && !entry.changed && watched[position].storage == nullptr)
    {
        // A controller that keeps no position to read: asked instead.
        const NVec3 at = entry.controller != nullptr ? entry.controller->GetPosition() : NVec3();
        if (PositionBits(at) == watched[position].position)
            return;
    }
    RefilePlaced(position);
}

void NCollisionGrid::FootprintChanged(NCollisionInterface* primitive)
{
    if (primitive == nullptr || !IsIn(primitive))
        return;
    const Slot& slot = slots[primitive->collisionWorldSlot];
    // One not filed yet is asked at its filing anyway.
    if (slot.filing == FILING_UNFILED || !IsPlaced(slot.kind))
        return;
    // Both flags are needed: null storage stops Update from skipping the entry, and changed stops
    // CheckPlaced from skipping it.
    placed[slot.placedIndex].changed = true;
    watched[slot.placedIndex].storage = nullptr;
}

void NCollisionGrid::RefilePlaced(uint32_t position)
{
    Placed& entry = placed[position];
    // A scaled entry never takes a controller or storage, so its watch stays null and it is
    // checked before every query. Others look their controller up again, as it may have changed.
    if (!entry.askAlways)
    {
        // The position before the footprint, which is asked at it or after.
        entry.controller = entry.primitive->GetController();
        entry.changed = false;
        Watch& watch = watched[position];
        watch.storage = entry.controller != nullptr ? entry.controller->GetPositionStorage() : nullptr;
        const NVec3 at = watch.storage != nullptr      ? *watch.storage
                         : entry.controller != nullptr ? entry.controller->GetPosition()
                                                       : NVec3();
        watch.position = PositionBits(at);
    }
    CollisionBounds now;
    entry.primitive->GetFootprint(now);
    // A NaN coordinate never compares equal, so such a footprint is asked and compared every time,
    // and the always check below then keeps it where it is.
    if (now.min.x == entry.minX && now.min.y == entry.minY && now.max.x == entry.maxX && now.max.y == entry.maxY)
        return;
    entry.minX = now.min.x;
    entry.minY = now.min.y;
    entry.maxX = now.max.x;
    entry.maxY = now.max.y;
    const uint32_t slotIndex = entry.slot;
    Slot& slot = slots[slotIndex];
    // Stored before unfiling; Unfile walks slot.cells, so the old cells are still found.
    slot.footprint = now;
    const bool fileable = Fileable(now);
    // With 16-unit cells at origin 0, x 20..24 moving to 22..26 stays in column 1 and nothing
    // moves.
    if (fileable && slot.filing == FILING_CELLS && RangeOf(now) == slot.cells)
        return;
    // An unfileable footprint is gathered always and stays so until it can be filed again.
    if (!fileable && slot.filing == FILING_ALWAYS)
        return;
    Unfile(slotIndex);
    FileByFootprint(slotIndex);
}

// ---- Gathering ------------------------------------------------------------------

void NCollisionGrid::NextStamp()
{
    // Stamp 0 is what every fresh gather check holds, so it is skipped; otherwise a slot could be
    // taken as already gathered.
    if (++stamp != 0)
        return;
    // After 2^32 gathers: no slot may keep a stamp the next gathers reuse.
    for (uint32_t i = 0; i < gatherChecks.count; ++i)
        gatherChecks[i].stamp = 0;
    stamp = 1;
}

void NCollisionGrid::SortBySequence(NUtilVector<NCollisionCandidate>& out, uint32_t first)
{
    // Only the entries this gather appended are sorted; what out held before keeps its order.
    const uint64_t count = out.count - first;
    if (count < 2)
        return;
    if (count <= kInsertionSortLimit)
    {
        // What a leg gathers: a few, often nearly in order already. The
        // sequences differ, so no order among equals is at stake.
        NCollisionCandidate* items = out.items + first;
        for (uint64_t i = 1; i < count; ++i)
        {
            const NCollisionCandidate moving = items[i];
            uint64_t j = i;
            for (; j > 0 && items[j - 1].sequence > moving.sequence; --j)
                items[j] = items[j - 1];
            items[j] = moving;
        }
        return;
    }
    sortScratch.noShrink = true;
    // The extra alignof bytes pay for the shift below: if the alignment is 8 and the array starts
    // 3 bytes past a boundary, 5 bytes are skipped.
    const uint64_t bytes = StableSortScratchBytes<NCollisionCandidate>(count) + alignof(NCollisionCandidate);
    if (sortScratch.count < bytes)
        sortScratch.setSize(uint32_t(bytes));
    // The vector's array is new[]-ed bytes: line it up for the element type.
    unsigned char* scratch = sortScratch.items;
    const uintptr_t misalignment = reinterpret_cast<uintptr_t>(scratch) % alignof(NCollisionCandidate);
    if (misalignment != 0)
        scratch += alignof(NCollisionCandidate) - misalignment;
    // The null context is passed on to CompareSequences, which ignores it.
    StableSort(out.items + first, count, CompareSequences(), nullptr, scratch);
}

void NCollisionGrid::Gather(const CollisionBounds& box, NUtilVector<NCollisionCandidate>& out)
{
    // A NaN would fail every overlap test below, so such a box gathers everything instead.
    if (std::isnan(box.min.x) || std::isnan(box.min.y) || std::isnan(box.max.x) || std::isnan(box.max.y))
    {
        GatherAll(out);
        return;
    }
    const uint32_t first = out.count;
    // A fresh stamp per gather lets a slot filed in several cells be appended once.
    NextStamp();
    const CellRange range = RangeOf(box);
    for (int32_t y = range.y0; y <= range.y1; ++y)
    {
        for (int32_t x = range.x0; x <= range.x1; ++x)
        {
            const NUtilVector<NCollisionCandidate>& cell = cells[uint32_t(y) * columns + uint32_t(x)];
            for (uint32_t i = 0; i < cell.count; ++i)
            {
                GatherCheck& check = gatherChecks[cell[i].slot];
                if (check.stamp == stamp)
                    continue;
                check.stamp = stamp;
                // Edges that meet count as touching; a box over y 40..50 rejects a line whose
                // footprint lies at y 0, even where both share a cell.
                if (check.maxX < box.min.x || check.minX > box.max.x || check.maxY < box.min.y ||
                    check.minY > box.max.y)
                    continue;
                out.pushNoTemp(cell[i]);
            }
        }
    }
    // Always-gathered slots are in no cell, so they cannot repeat, and no bounds are tested for
    // them.
    for (uint32_t i = 0; i < always.count; ++i)
        out.push(NCollisionCandidate{always[i], slots[always[i]].sequence});
    SortBySequence(out, first);
}

void NCollisionGrid::GatherAll(NUtilVector<NCollisionCandidate>& out)
{
    const uint32_t first = out.count;
    // Walks every slot, filed or not; a null primitive marks a free slot.
    for (uint32_t i = 0; i < slots.count; ++i)
    {
        if (slots[i].primitive != nullptr)
            out.push(NCollisionCandidate{i, slots[i].sequence});
    }
    SortBySequence(out, first);
}
