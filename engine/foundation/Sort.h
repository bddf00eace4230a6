// Random-pivot quicksort used by NUtilVector::sort and by code that sorts plain arrays.
//
// compare(a, b, context) gets pointers to two elements and the caller's context and
// returns a negative, zero or positive int; the result is ascending in that order.
// The sort is not stable: equal elements end in no particular order, and the order
// changes from run to run because the pivot comes from rand().
//
// Elements are exchanged as raw bytes (no constructor, assignment or destructor runs),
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
