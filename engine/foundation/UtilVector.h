// NUtilVector: the engine's growable array.
//
// Capacity doubles when full (0 -> 1 -> 2 -> 4 ...) and halves when the vector is a
// quarter full, so a drained vector gives its memory back. minAllocLength keeps the
// capacity from shrinking below it and noShrink stops shrinking altogether, for hot
// vectors that should never reallocate.
//
// The array is allocated as one array of `capacity` value-initialised elements, so
// every slot is a constructed object. Slots past `count` keep whatever they last held
// until they are reused or the array is reallocated. Indexing is unchecked: callers
// keep indices below count.
//
// Element types must be default-constructible and assignable; sort() and stableSort()
// also need them to survive bytewise relocation (see Sort.h).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/foundation/Sort.h"

template <typename T>
class NUtilVector
{
public:
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t minAllocLength = 0;
    bool noShrink = false;
    T* items = nullptr;

    NUtilVector() = default;
    NUtilVector(const NUtilVector& other) { copyFrom(other); }
    NUtilVector& operator=(const NUtilVector& other)
    {
        copyFrom(other);
        return *this;
    }
    ~NUtilVector()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
        minAllocLength = 0;
        noShrink = false;
    }

    T& operator[](uint32_t index) { return items[index]; }
    const T& operator[](uint32_t index) const { return items[index]; }

    // Appends a copy of value and returns the new count. The copy is taken before the
    // array can move, so pushing one of this vector's own elements is safe.
    uint32_t push(const T& value)
    {
        T temp(value);
        grow();
        items[count - 1] = std::move(temp);
        return count;
    }

    // Like push, without the temporary: value must not live in this vector.
    uint32_t pushNoTemp(const T& value)
    {
        grow();
        items[count - 1] = value;
        return count;
    }

    void pushUniqueElement(const T& value)
    {
        if (find(value) < 0)
            push(value);
    }

    // Stores value at index, moving later elements up; an index past the end appends.
    void insert(const T& value, uint32_t index)
    {
        T temp(value);
        const uint32_t oldCount = count;
        grow();
        if (index > oldCount)
            index = oldCount;
        for (uint32_t i = oldCount; i > index; --i)
            items[i] = std::move(items[i - 1]);
        items[index] = std::move(temp);
    }

    void pop()
    {
        if (count == 0)
            return;
        releaseSlot(count - 1);
        --count;
        checkDeallocate();
    }

    // Removes n elements from first on, keeping the order of the rest. A range that
    // does not lie inside the vector, or n = 0, changes nothing.
    void erase(uint32_t first, uint32_t n)
    {
        if (first >= count || n == 0 || n > count || first + n > count)
            return;
        for (uint32_t i = first; i < count - n; ++i)
            items[i] = std::move(items[i + n]);
        for (uint32_t i = count - n; i < count; ++i)
            releaseSlot(i);
        count -= n;
        checkDeallocate();
    }

    void eraseElement(const T& value)
    {
        const int64_t index = find(value);
        if (index >= 0)
            erase(static_cast<uint32_t>(index), 1);
    }

    // Growing exposes slots without resetting them; shrinking runs the shrink check
    // once per removed element, with the count before each decrement.
    void setSize(uint32_t n)
    {
        if (count < n)
        {
            // The capacity the growth steps would reach, in one copy of
            // every slot they would have kept.
            if (n > capacity)
            {
                count = capacity;
                uint32_t doubled = capacity == 0 ? 1 : capacity;
                while (doubled < n && doubled <= UINT32_MAX / 2)
                    doubled *= 2;
                if (doubled < n)
                    doubled = n;
                capacity = doubled;
                copy(false);
            }
            count = n;
        }
        while (count > n)
        {
            checkDeallocate();
            --count;
        }
    }

    // The capacity grows (by doubling) to at least n; the closing shrink check may
    // then halve it again when the vector is nearly empty.
    void setMinAllocLength(uint32_t n)
    {
        minAllocLength = n;
        while (capacity < n)
        {
            capacity *= 2;
            copy(false);
        }
        checkDeallocate();
    }

    void copyFrom(const NUtilVector& other)
    {
        if (&other == this)
            return;
        setSize(other.count);
        for (uint32_t i = 0; i < count; ++i)
            items[i] = other.items[i];
        setMinAllocLength(other.minAllocLength);
        noShrink = other.noShrink;
        if (!noShrink)
            checkDeallocate();
    }

    // Reallocates the array to the current capacity, keeping the first count elements.
    // A shrinking call with capacity 0 frees the array; a growing one makes it 1.
    void copy(bool shrinking)
    {
        if (capacity == 0)
        {
            if (shrinking)
            {
                delete[] items;
                items = nullptr;
                return;
            }
            capacity = 1;
        }
        // The size in a local: the allocation could, as far as the compiler
        // knows, change the member, and the copy must stay within what was
        // allocated.
        const uint32_t allocated = capacity;
        T* newItems = new T[allocated]();
        const uint32_t keep = count < allocated ? count : allocated;
        for (uint32_t i = 0; i < keep; ++i)
            newItems[i] = std::move(items[i]);
        delete[] items;
        items = newItems;
    }

    // Halves the capacity (once) when the vector is at most a quarter full.
    void checkDeallocate()
    {
        if (noShrink)
            return;
        if (count <= capacity / 4 && capacity > minAllocLength)
        {
            capacity /= 2;
            copy(true);
        }
    }

    // Releases the array; minAllocLength and noShrink are kept.
    void free()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    // compare(const T* a, const T* b, void* context) -> negative, 0 or positive.
    template <typename Compare>
    void sort(Compare compare, void* context)
    {
        if (items == nullptr || count < 2)
            return;
        QuickSort(items, static_cast<uint64_t>(count), compare, context);
    }

    // The same ordering, keeping equal elements in their order (see Sort.h); false
    // when its scratch could not be had, with the elements as they were.
    template <typename Compare>
    bool stableSort(Compare compare, void* context)
    {
        if (items == nullptr || count < 2)
            return true;
        return StableSort(items, static_cast<uint64_t>(count), compare, context);
    }

private:
    // One growth step: doubles the capacity when count + 1 exceeds it, then counts the
    // new slot in.
    void grow()
    {
        if (count + 1 > capacity)
        {
            capacity *= 2;
            copy(false);
        }
        ++count;
    }

    void releaseSlot(uint32_t index)
    {
        if constexpr (std::is_class_v<T>)
            items[index] = T();
    }

    int64_t find(const T& value) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (items[i] == value)
                return i;
        }
        return -1;
    }
};
