// The engine's two sorts, used by NUtilVector::sort and stableSort and by code that
// sorts plain arrays.
//
// compare(a, b, context) gets pointers to two elements and the caller's context and
// returns a negative, zero or positive int; the result is ascending in that order.
//
//   QuickSort   random-pivot quicksort. Not stable: equal elements end in no
//               particular order, and the order changes from run to run because
//               the pivot comes from rand(). Many equal elements make it quadratic.
//   StableSort  merge sort: equal elements keep their order, at most about
//               n log2 n comparisons (n - 1 on a list already in order), and no
//               rand(). Needs scratch room for half the elements.
//
// Elements are moved as raw bytes (no constructor, assignment or destructor runs),
// so an element type must survive being relocated bytewise. Every engine type stored
// in a sorted vector does (strings and containers only hold pointers to their heap
// storage, never into themselves).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

template <typename T>
inline void QSSwapBytes(T* a, T* b)
{
    if (a == b)
        return;
    alignas(T) unsigned char scratch[sizeof(T)];
    std::memcpy(scratch, static_cast<void*>(a), sizeof(T));
    std::memcpy(static_cast<void*>(a), static_cast<void*>(b), sizeof(T));
    std::memcpy(static_cast<void*>(b), scratch, sizeof(T));
}

// Lomuto partition around the last slot. The element at pivotIndex is moved to the
// end first; finalPivotIndex receives where it ends up.
template <typename T, typename Compare>
void QSPartition(T* items, uint64_t count, Compare compare, void* context, uint64_t pivotIndex,
                 uint64_t& finalPivotIndex)
{
    const uint64_t last = count - 1;
    QSSwapBytes(&items[pivotIndex], &items[last]);

    uint64_t store = 0;
    for (uint64_t i = 0; i < last; ++i)
    {
        if (compare(&items[i], &items[last], context) <= 0)
        {
            QSSwapBytes(&items[i], &items[store]);
            ++store;
        }
    }
    QSSwapBytes(&items[store], &items[last]);
    finalPivotIndex = store;
}

template <typename T, typename Compare>
void QuickSort(T* items, uint64_t count, Compare compare, void* context)
{
    // Recurse into the smaller side and loop on the larger one, so the stack stays
    // logarithmic even when every element compares equal (every partition then puts
    // the pivot last).
    while (count >= 2)
    {
        const uint64_t pivotIndex = static_cast<uint64_t>(std::rand()) % count;
        uint64_t pivot = 0;
        QSPartition(items, count, compare, context, pivotIndex, pivot);

        const uint64_t leftCount = pivot;
        const uint64_t rightCount = count - pivot - 1;
        if (leftCount < rightCount)
        {
            if (leftCount != 0)
                QuickSort(items, leftCount, compare, context);
            items += pivot + 1;
            count = rightCount;
        }
        else
        {
            if (rightCount != 0)
                QuickSort(items + pivot + 1, rightCount, compare, context);
            count = leftCount;
        }
    }
}

// ---- Stable merge sort -----------------------------------------------------------

// Runs this short are sorted by insertion before they are merged.
constexpr uint64_t kStableSortRun = 8;

template <typename T, typename Compare>
void StableInsertionSort(T* items, uint64_t count, Compare compare, void* context)
{
    alignas(T) unsigned char held[sizeof(T)];
    for (uint64_t i = 1; i < count; ++i)
    {
        // Only past strictly greater elements, so equal ones keep their order.
        uint64_t place = i;
        while (place > 0 && compare(&items[place - 1], &items[i], context) > 0)
            --place;
        if (place == i)
            continue;
        std::memcpy(held, static_cast<void*>(&items[i]), sizeof(T));
        std::memmove(static_cast<void*>(&items[place + 1]), static_cast<void*>(&items[place]),
                     (i - place) * sizeof(T));
        std::memcpy(static_cast<void*>(&items[place]), held, sizeof(T));
    }
}

// scratch: raw room for count / 2 + 1 elements, not constructed.
template <typename T, typename Compare>
void StableMergeSort(T* items, uint64_t count, Compare compare, void* context, unsigned char* scratch)
{
    if (count <= kStableSortRun)
    {
        StableInsertionSort(items, count, compare, context);
        return;
    }
    const uint64_t half = count / 2;
    StableMergeSort(items, half, compare, context, scratch);
    StableMergeSort(items + half, count - half, compare, context, scratch);
    // Already in order (all equal, say): one comparison and nothing moves.
    if (compare(&items[half - 1], &items[half], context) <= 0)
        return;

    // The left half goes aside; the merge fills the array from the front, never
    // overtaking the right half it still reads.
    T* left = reinterpret_cast<T*>(scratch);
    std::memcpy(scratch, static_cast<void*>(items), half * sizeof(T));
    uint64_t fromLeft = 0;
    uint64_t fromRight = half;
    uint64_t to = 0;
    while (fromLeft < half && fromRight < count)
    {
        // Ties take the left element: that keeps the sort stable.
        if (compare(&items[fromRight], &left[fromLeft], context) < 0)
            std::memcpy(static_cast<void*>(&items[to++]), static_cast<void*>(&items[fromRight++]), sizeof(T));
        else
            std::memcpy(static_cast<void*>(&items[to++]), static_cast<void*>(&left[fromLeft++]), sizeof(T));
    }
    std::memcpy(static_cast<void*>(&items[to]), static_cast<void*>(&left[fromLeft]), (half - fromLeft) * sizeof(T));
}

// Sorts with caller-provided scratch of at least StableSortScratchBytes(count) bytes,
// aligned for T, so a hot caller can keep one buffer.
template <typename T>
constexpr uint64_t StableSortScratchBytes(uint64_t count)
{
    return (count / 2 + 1) * sizeof(T);
}

template <typename T, typename Compare>
void StableSort(T* items, uint64_t count, Compare compare, void* context, unsigned char* scratch)
{
    if (count >= 2)
        StableMergeSort(items, count, compare, context, scratch);
}

// Allocates its own scratch; false (and the elements untouched) when that fails.
template <typename T, typename Compare>
bool StableSort(T* items, uint64_t count, Compare compare, void* context)
{
    if (count < 2)
        return true;
    if (count <= kStableSortRun)
    {
        StableInsertionSort(items, count, compare, context);
        return true;
    }
    // malloc's alignment suits every element type the engine sorts.
    unsigned char* scratch = static_cast<unsigned char*>(std::malloc(StableSortScratchBytes<T>(count)));
    if (scratch == nullptr)
        return false;
    StableMergeSort(items, count, compare, context, scratch);
    std::free(scratch);
    return true;
}
