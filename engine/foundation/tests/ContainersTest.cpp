// NUtilVector growth and shrink rules, the random-pivot quicksort, and NUtilMap as an
// AVL tree (checked against std::map) with its iterator and default-value behaviour.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Sort.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

namespace {

// Copies the live elements items[0..count) into a std::vector so whole contents compare in one
// EXPECT_EQ; an empty vector with null items gives an empty range.
std::vector<int> Contents(const NUtilVector<int>& vec)
{
    return std::vector<int>(vec.items, vec.items + vec.count);
}

// Fills an empty vector to exactly the given capacity with elements 0..count-1
// (shrinking held off while it is built).
void MakeVector(NUtilVector<int>& vec, uint32_t capacity, uint32_t count)
{
    vec.noShrink = true;
    // Pushes until the doubling capacity reaches the target; for 8 that takes five pushes
    // (capacity 1, 2, 4, 4, 8) before setSize cuts count back.
    while (vec.capacity < capacity)
        vec.push(static_cast<int>(vec.count));
    for (uint32_t i = 0; i < vec.count; ++i)
        vec[i] = static_cast<int>(i);
    // noShrink is still on here, so cutting count, such as from 5 to 3, leaves the built capacity
    // in place.
    vec.setSize(count);
    // Turned off again so the test's own erase or setSize calls are the first to meet the shrink
    // rule.
    vec.noShrink = false;
}

// Three-way comparator for the sort tests: a null context sorts ascending, and a pointer to -1
// flips the sign for descending; it yields -1, 0 or 1 instead of a difference.
int CompareInts(const int* a, const int* b, void* context)
{
    const int direction = context != nullptr ? *static_cast<int*>(context) : 1;
    return direction * (*a > *b ? 1 : (*a < *b ? -1 : 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// NUtilVector
// ---------------------------------------------------------------------------

TEST(UtilVectorTest, PushDoublesCapacityFromOne)
{
    NUtilVector<int> vec;
    EXPECT_EQ(vec.items, nullptr);
    EXPECT_EQ(vec.capacity, 0u);
    // Capacity after each of nine pushes: it starts at 1 and doubles only when a push finds the
    // array full, so pushes 3 and 4 share capacity 4.
    const uint32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < 9; ++i)
    {
        // push returns the new count.
        EXPECT_EQ(vec.push(static_cast<int>(i * 10)), i + 1);
        EXPECT_EQ(vec.capacity, expected[i]) << "after push " << i + 1;
    }
    EXPECT_EQ(Contents(vec), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(UtilVectorTest, EraseShrinksAtAQuarterUnlessHeldBack)
{
    struct Case
    {
        const char* name;
        uint32_t minAllocLength;
        bool noShrink;
        uint32_t capacityAfterFirst;
        uint32_t capacityAfterSecond;
    };
    // Every case starts at capacity 8 with count 3. Erasing to count 2 reaches a quarter of 8 and
    // halves capacity to 4; count 1 at capacity 4 halves it again to 2. noShrink keeps 8, and a
    // minimum of 4 or 8 stops halving there.
    const Case cases[] = {
        {"free to shrink", 0, false, 4, 2},
        {"no-shrink flag", 0, true, 8, 8},
        {"minimum 4", 4, false, 4, 4},
        {"minimum 8", 8, false, 8, 8},
    };
    for (const Case& c : cases)
    {
        NUtilVector<int> vec;
        MakeVector(vec, 8, 3);
        ASSERT_EQ(vec.capacity, 8u);
        vec.minAllocLength = c.minAllocLength;
        vec.noShrink = c.noShrink;
        vec.erase(0, 1);
        EXPECT_EQ(vec.count, 2u) << c.name;
        EXPECT_EQ(vec.capacity, c.capacityAfterFirst) << c.name;
        vec.erase(0, 1);
        EXPECT_EQ(vec.capacity, c.capacityAfterSecond) << c.name;
        EXPECT_EQ(Contents(vec), std::vector<int>{2}) << c.name;
    }
}

TEST(UtilVectorTest, MinimumAllocationLengthNeverShrinksBelow)
{
    NUtilVector<int> vec;
    // Set before pushing, so capacity starts at 4 and neither pops down to zero nor setSize free
    // the array, unlike the empty-vector pop test where capacity falls to 0.
    vec.setMinAllocLength(4);
    for (int i = 0; i < 4; ++i)
        vec.push(i);
    while (vec.count > 0)
    {
        vec.pop();
        EXPECT_EQ(vec.capacity, 4u);
    }
    vec.setSize(3);
    vec.setSize(0);
    EXPECT_EQ(vec.capacity, 4u);
    EXPECT_NE(vec.items, nullptr);
}

TEST(UtilVectorTest, SetMinAllocLengthGrowsByDoublingThenChecksShrink)
{
    // {minimum, capacity afterwards on a new vector}
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {8, 8}, {9, 8}, {16, 16}};
    // Capacity ends at the largest power of two not above the minimum: 5 doubles 1, 2, 4 and stops
    // because 8 exceeds 5; no elements are added.
    for (const auto& c : cases)
    {
        NUtilVector<int> vec;
        vec.setMinAllocLength(c[0]);
        EXPECT_EQ(vec.capacity, c[1]) << "minimum " << c[0];
        EXPECT_EQ(vec.minAllocLength, c[0]);
        EXPECT_EQ(vec.count, 0u);
    }

    // After the minimum of 5 ended at capacity 4, the fifth push doubles to 8.
    NUtilVector<int> vec;
    vec.setMinAllocLength(5);
    for (int i = 0; i < 4; ++i)
        vec.push(i);
    EXPECT_EQ(vec.capacity, 4u);
    vec.push(4);
    EXPECT_EQ(vec.capacity, 8u);
}

TEST(UtilVectorTest, EraseRanges)
{
    struct Case
    {
        std::vector<int> before;
        uint32_t first;
        uint32_t n;
        std::vector<int> after;
    };
    // A request that does not fit inside the current elements leaves the vector unchanged rather
    // than being clipped; with first 0xFFFFFFFF, first + n wraps to 1 in 32-bit arithmetic and
    // still nothing may be erased.
    const Case cases[] = {
        {{0, 1}, 2, 1, {0, 1}},              // first past the end
        {{0, 1, 2}, 0, 0, {0, 1, 2}},        // nothing to erase
        {{0, 1, 2}, 1, 3, {0, 1, 2}},        // range runs past the end
        {{0, 1, 2}, 0, 4, {0, 1, 2}},        // n beyond count
        {{0, 1, 2}, 3, 0, {0, 1, 2}},
        {{0, 1, 2}, 0xFFFFFFFFu, 2, {0, 1, 2}},
        {{0, 1, 2}, 0, 1, {1, 2}},
        {{0, 1, 2}, 2, 1, {0, 1}},
        {{0, 1, 2, 3}, 1, 2, {0, 3}},
        {{0, 1, 2}, 0, 3, {}},
    };
    for (const Case& c : cases)
    {
        NUtilVector<int> vec;
        for (int value : c.before)
            vec.push(value);
        vec.erase(c.first, c.n);
        EXPECT_EQ(Contents(vec), c.after) << "erase(" << c.first << ", " << c.n << ") of " << c.before.size();
    }
}

TEST(UtilVectorTest, EraseReleasesLeftoverSlotsOfClassTypes)
{
    NUtilVector<NString> vec;
    // noShrink keeps all four slots allocated, so items[2] and items[3] can be read past count to
    // show erase reset them to empty strings.
    vec.noShrink = true;
    for (const char* text : {"a", "b", "c", "d"})
        vec.push(NString(text));
    vec.erase(1, 2);
    ASSERT_EQ(vec.count, 2u);
    EXPECT_TRUE(vec[0] == "a");
    EXPECT_TRUE(vec[1] == "d");
    EXPECT_TRUE(vec.items[2].IsEmpty());
    EXPECT_TRUE(vec.items[3].IsEmpty());

    // pop likewise empties the slot it gives up.
    vec.pop();
    EXPECT_EQ(vec.count, 1u);
    EXPECT_TRUE(vec.items[1].IsEmpty());
}

TEST(UtilVectorTest, InsertPlacesOrAppends)
{
    struct Case
    {
        uint32_t index;
        std::vector<int> after;
    };
    // An index past count, such as 10, appends; every case grows 3 elements at capacity 4 to 4
    // without reallocating.
    const Case cases[] = {
        {0, {9, 0, 1, 2}},
        {1, {0, 9, 1, 2}},
        {3, {0, 1, 2, 9}},
        {10, {0, 1, 2, 9}},
    };
    for (const Case& c : cases)
    {
        NUtilVector<int> vec;
        for (int value : {0, 1, 2})
            vec.push(value);
        vec.insert(9, c.index);
        EXPECT_EQ(Contents(vec), c.after) << "insert at " << c.index;
        EXPECT_EQ(vec.capacity, 4u);
    }

    NUtilVector<int> empty;
    // On an empty vector any index appends.
    empty.insert(5, 3);
    EXPECT_EQ(Contents(empty), std::vector<int>{5});
}

TEST(UtilVectorTest, PushAndInsertOfOwnElementSurviveReallocation)
{
    // The argument lives in the array that the call shifts or reallocates.
    NUtilVector<NString> strings;
    strings.push(NString("first"));
    strings.push(NString("second"));
    // Two strings at capacity 2, so this push reallocates to 4 while its argument still refers to
    // old slot 0, giving first, second, first.
    strings.push(strings[0]);
    // Shifts every element right while copying from slot 1: second, first, second, first, leaving
    // capacity 4 full.
    strings.insert(strings[1], 0);
    // Full again, so this insert reallocates to 8 while reading slot 0, which holds "second",
    // giving the five expected strings.
    strings.insert(strings[0], 0);
    ASSERT_EQ(strings.count, 5u);
    const char* expected[] = {"second", "second", "first", "second", "first"};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(strings[i].c_str(), expected[i]);

    NUtilVector<int> ints;
    ints.push(7);
    // Each of these pushes reallocates (capacity 1 to 2, then 2 to 4) while reading the element it
    // copies.
    ints.push(ints[0]);
    ints.push(ints[1]);
    EXPECT_EQ(Contents(ints), (std::vector<int>{7, 7, 7}));
}

TEST(UtilVectorTest, UniquePushAndEraseElementUseEquality)
{
    int a = 0, b = 0, c = 0;
    NUtilVector<int*> pointers;
    // pushUniqueElement compares with ==, so for pointers the address decides and a second &a is
    // skipped.
    pointers.pushUniqueElement(&a);
    pointers.pushUniqueElement(&b);
    pointers.pushUniqueElement(&a);
    EXPECT_EQ(pointers.count, 2u);

    pointers.push(&a);
    pointers.eraseElement(&a);  // the first of the two
    ASSERT_EQ(pointers.count, 2u);
    EXPECT_EQ(pointers[0], &b);
    EXPECT_EQ(pointers[1], &a);
    // An element not present leaves the vector as it is.
    pointers.eraseElement(&c);
    EXPECT_EQ(pointers.count, 2u);

    NUtilVector<NString> strings;
    // NString equality is case-sensitive here: "x" twice gives one entry, but "X" adds a second.
    strings.pushUniqueElement(NString("x"));
    strings.pushUniqueElement(NString("x"));
    strings.pushUniqueElement(NString("X"));
    EXPECT_EQ(strings.count, 2u);
    strings.eraseElement(NString("x"));
    ASSERT_EQ(strings.count, 1u);
    EXPECT_TRUE(strings[0] == "X");
}

TEST(UtilVectorTest, PopOnEmptyIsHarmless)
{
    NUtilVector<int> vec;
    // pop on an empty vector leaves count and capacity at 0 without allocating.
    vec.pop();
    EXPECT_EQ(vec.count, 0u);
    EXPECT_EQ(vec.capacity, 0u);
    vec.push(1);
    vec.pop();
    EXPECT_EQ(vec.count, 0u);
    EXPECT_EQ(vec.capacity, 0u);  // a quarter of 1 is 0: the array goes
    EXPECT_EQ(vec.items, nullptr);
}

TEST(UtilVectorTest, SetSizeGrowsAndShrinksStepwise)
{
    struct Case
    {
        uint32_t startCount;
        bool noShrink;
        uint32_t newSize;
        uint32_t capacity;
    };
    // The expected capacities fit doubling on growth and halving while the new size is below a
    // quarter of capacity: 8 cut to 0 halves to 4 (0 < 2) and to 2 (0 < 1) but stops there, and 4
    // cut to 1 keeps 4 because 1 is not below 1.
    const Case cases[] = {
        {0, false, 5, 8},  {8, false, 1, 4},  {8, true, 1, 8},  {8, false, 0, 2},
        {3, false, 3, 4},  {4, false, 1, 4},  {16, false, 2, 8}, {2, false, 7, 8},
    };
    for (const Case& c : cases)
    {
        NUtilVector<int> vec;
        for (uint32_t i = 0; i < c.startCount; ++i)
            vec.push(static_cast<int>(i));
        vec.noShrink = c.noShrink;
        vec.setSize(c.newSize);
        EXPECT_EQ(vec.count, c.newSize) << c.startCount << " -> " << c.newSize;
        EXPECT_EQ(vec.capacity, c.capacity) << c.startCount << " -> " << c.newSize;
    }

    // Slots exposed again keep their old contents; fresh slots are value-initialised.
    NUtilVector<int> vec;
    for (int value : {1, 2, 3})
        vec.push(value);
    // Cutting 3 elements to 1 at capacity 4 keeps the array, so slots 1 and 2 still hold 2 and 3
    // when count grows back.
    vec.setSize(1);
    vec.setSize(3);
    EXPECT_EQ(Contents(vec), (std::vector<int>{1, 2, 3}));
    NUtilVector<int> fresh;
    fresh.setSize(3);
    EXPECT_EQ(Contents(fresh), (std::vector<int>{0, 0, 0}));
}

TEST(UtilVectorTest, CopyFromCopiesElementsAndSettings)
{
    NUtilVector<NString> source;
    for (const char* text : {"one", "two", "three"})
        source.push(NString(text));
    source.minAllocLength = 16;
    source.noShrink = true;

    NUtilVector<NString> target;
    for (const char* text : {"a", "b", "c", "d", "e", "f"})
        target.push(NString(text));
    // Target held six strings at capacity 8; copyFrom replaces them and takes source's
    // minAllocLength and noShrink, so capacity becomes the minimum of 16.
    target.copyFrom(source);
    ASSERT_EQ(target.count, 3u);
    EXPECT_TRUE(target[0] == "one");
    EXPECT_TRUE(target[2] == "three");
    EXPECT_EQ(target.minAllocLength, 16u);
    EXPECT_TRUE(target.noShrink);
    EXPECT_EQ(target.capacity, 16u);

    // Copies are deep: changing one leaves the other.
    target[0] = NString("changed");
    EXPECT_TRUE(source[0] == "one");

    // A copy without the flag shrinks right away.
    NUtilVector<int> small;
    small.push(1);
    NUtilVector<int> big;
    MakeVector(big, 16, 16);
    // small's settings come across (no flag, no minimum), so copying one element drops capacity
    // from 16 to 2 at once.
    big.copyFrom(small);
    EXPECT_EQ(Contents(big), std::vector<int>{1});
    EXPECT_FALSE(big.noShrink);
    EXPECT_EQ(big.capacity, 2u);
}

TEST(UtilVectorTest, NestedVectorsCopyDeeply)
{
    NUtilVector<NUtilVector<int>> outer;
    for (int i = 0; i < 5; ++i)  // reallocates the outer array several times
    {
        NUtilVector<int> inner;
        for (int j = 0; j <= i; ++j)
            inner.push(i * 10 + j);
        // Outer reallocations move the inner vectors already stored, and their contents must
        // survive each move.
        outer.push(inner);
    }
    // The copy constructor copies each inner vector, so growing copy[4] and writing copy[0][0]
    // leave outer untouched, as the loop checks.
    NUtilVector<NUtilVector<int>> copy(outer);
    copy[4].push(99);
    copy[0][0] = -1;
    for (uint32_t i = 0; i < 5; ++i)
    {
        ASSERT_EQ(outer[i].count, i + 1);
        EXPECT_EQ(outer[i][0], static_cast<int>(i * 10));
    }
    EXPECT_EQ(copy[4].count, 6u);
    EXPECT_EQ(copy[0][0], -1);
}

TEST(UtilVectorTest, FreeKeepsSettings)
{
    NUtilVector<int> vec;
    vec.setMinAllocLength(8);
    vec.noShrink = true;
    vec.push(1);
    // free drops the elements and the array but keeps minAllocLength and noShrink, and the next
    // push works normally.
    vec.free();
    EXPECT_EQ(vec.count, 0u);
    EXPECT_EQ(vec.capacity, 0u);
    EXPECT_EQ(vec.items, nullptr);
    EXPECT_EQ(vec.minAllocLength, 8u);
    EXPECT_TRUE(vec.noShrink);
    vec.push(2);
    EXPECT_EQ(Contents(vec), std::vector<int>{2});
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

TEST(QuickSortTest, SortsLikeStdSort)
{
    std::mt19937 random(7);
    // Edge shapes: empty, single, pair, sorted, reversed, all equal and alternating two values.
    std::vector<std::vector<int>> inputs = {
        {}, {5}, {2, 1}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {3, 3, 3, 3, 3, 3, 3}, {1, 0, 1, 0, 1, 0},
    };
    for (int size : {10, 100, 1000})
    {
        std::vector<int> values(size);
        for (int& value : values)
            value = static_cast<int>(random() % 50) - 25;  // many duplicates
        inputs.push_back(values);
    }
    for (const std::vector<int>& input : inputs)
    {
        NUtilVector<int> vec;
        for (int value : input)
            vec.push(value);
        vec.sort(CompareInts, nullptr);
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Contents(vec), expected) << "size " << input.size();
    }
}

TEST(QuickSortTest, PassesContextAndAcceptsVoidComparators)
{
    int descending = -1;
    NUtilVector<int> vec;
    for (int value : {3, 9, 1, 7, 5})
        vec.push(value);
    // The context reaches the comparator on every call; -1 reverses the order.
    vec.sort(CompareInts, &descending);
    EXPECT_EQ(Contents(vec), (std::vector<int>{9, 7, 5, 3, 1}));

    // Plain arrays with a comparator written over void pointers.
    int values[] = {4, -2, 8, 0};
    // The free QuickSort on a plain array, with a comparator over const void pointers that returns
    // the difference of the two ints.
    QuickSort(values, 4, [](const void* a, const void* b, void*) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    }, nullptr);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{-2, 0, 4, 8}));
}

TEST(QuickSortTest, MovesStringsAsRawBytes)
{
    NUtilVector<NString> names;
    for (const char* text : {"pear", "apple", "fig", "banana", "cherry", "apple"})
        names.push(NString(text));
    names.sort([](const NString* a, const NString* b, void*) { return strcmp(a->c_str(), b->c_str()); }, nullptr);
    const char* expected[] = {"apple", "apple", "banana", "cherry", "fig", "pear"};
    ASSERT_EQ(names.count, 6u);
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(names[i].c_str(), expected[i]);
        // Length is checked alongside the text, so each moved string's stored length still matches
        // its characters.
        EXPECT_EQ(names[i].Length(), static_cast<int>(strlen(expected[i])));
    }
}

namespace {

// Shared between the test and the worker thread; sorted is set only after QuickSort returns, and
// pthread_join makes that write visible to the test.
struct EqualSortJob
{
    std::vector<int> values;
    bool sorted = false;
};

// Thread entry for pthread_create: casts the argument back to the job and sorts its values
// ascending.
void* SortEqualValues(void* argument)
{
    EqualSortJob* job = static_cast<EqualSortJob*>(argument);
    QuickSort(job->values.data(), job->values.size(), CompareInts, nullptr);
    job->sorted = true;
    return nullptr;
}

}  // namespace

TEST(QuickSortTest, EqualElementsKeepTheStackShallow)
{
    // Every partition of equal elements leaves the pivot last; recursing on both
    // sides would nest once per element and overflow this small stack.
    EqualSortJob job;
    job.values.assign(8000, 42);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A 256 KiB stack for the worker, so recursion as deep as the 8000 elements would overflow it.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, SortEqualValues, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // sorted stays false if the sort never returned.
    EXPECT_TRUE(job.sorted);
    EXPECT_EQ(job.values.size(), 8000u);
    EXPECT_TRUE(std::all_of(job.values.begin(), job.values.end(), [](int value) { return value == 42; }));
}

namespace {

// A key and where the element stood before sorting; sorted by key only.
struct Keyed
{
    int key;
    int origin;
};

// Counts every call in the long that context points to, then orders by key alone; origin breaks no
// ties, so only a stable sort keeps equal keys in input order.
int CompareKeys(const Keyed* a, const Keyed* b, void* context)
{
    ++*static_cast<long*>(context);
    return (a->key > b->key) - (a->key < b->key);
}

}  // namespace

TEST(StableSortTest, KeepsEqualKeysInOrderWithinNLogNComparisons)
{
    struct Case
    {
        const char* what;
        int size;
        int distinctKeys;  // 0: every key the same
        bool presorted;
    };
    const Case cases[] = {
        {"1,000 equal keys", 1000, 0, false},
        {"1,000 keys in order", 1000, 1000, true},
        {"1,000 random keys, many equal", 1000, 20, false},
        {"1,000 random keys", 1000, 1000000, false},
        {"9 random keys", 9, 3, false},
        {"two keys", 2, 2, false},
        {"one key", 1, 1, false},
    };
    std::mt19937 random(11);
    for (const Case& c : cases)
    {
        NUtilVector<Keyed> vec;
        for (int i = 0; i < c.size; ++i)
        {
            // All keys 7 when distinctKeys is 0, the index when presorted, otherwise random in [0,
            // distinctKeys); a million possible keys among 1000 elements makes repeats rare.
            const int key = c.distinctKeys == 0 ? 7 : c.presorted ? i : int(random() % uint32_t(c.distinctKeys));
            vec.push(Keyed{key, i});
        }
        std::vector<Keyed> expected(vec.items, vec.items + vec.count);
        // std::stable_sort gives the reference order, origins of equal keys included.
        std::stable_sort(expected.begin(), expected.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

        long comparisons = 0;
        ASSERT_TRUE(vec.stableSort(CompareKeys, &comparisons)) << c.what;
        ASSERT_EQ(vec.count, uint32_t(c.size)) << c.what;
        for (int i = 0; i < c.size; ++i)
        {
            EXPECT_EQ(vec[i].key, expected[i].key) << c.what << " at " << i;
            EXPECT_EQ(vec[i].origin, expected[i].origin) << c.what << " at " << i;
        }
        // n log2 n at most; a list already in order costs one pass.
        const double bound = c.size < 2 ? 0.0 : c.size * std::ceil(std::log2(double(c.size)));
        EXPECT_LE(double(comparisons), bound) << c.what;
        // All-equal or presorted input must finish within n comparisons, a single linear pass.
        if (c.distinctKeys == 0 || c.presorted) {
            EXPECT_LE(comparisons, long(c.size)) << c.what;
        }
    }
}

TEST(StableSortTest, MovesStringsAsRawBytesAndTakesCallerScratch)
{
    NUtilVector<NString> names;
    for (const char* text : {"pear", "apple", "fig", "banana", "cherry", "apple", "kiwi", "date", "elder", "grape"})
        names.push(NString(text));
    ASSERT_TRUE(names.stableSort([](const NString* a, const NString* b, void*) { return strcmp(a->c_str(), b->c_str()); },
                                 nullptr));
    const char* expected[] = {"apple", "apple", "banana", "cherry", "date", "elder", "fig", "grape", "kiwi", "pear"};
    ASSERT_EQ(names.count, 10u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_STREQ(names[i].c_str(), expected[i]);

    // A plain array with scratch of the caller's, descending by context.
    int values[] = {5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0};
    // The free StableSort takes scratch from the caller, sized by StableSortScratchBytes for 11
    // ints and aligned for int.
    alignas(int) unsigned char scratch[StableSortScratchBytes<int>(11)];
    int descending = -1;
    StableSort(values, 11, CompareInts, &descending, scratch);
    EXPECT_EQ(std::vector<int>(values, values + 11), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 3, 2, 1, 0}));
}

// ---------------------------------------------------------------------------
// NUtilMap
// ---------------------------------------------------------------------------

namespace {

using IntMap = NUtilMap<int, int>;
using IntNode = NUtilMapNode<int, int>;
using IntIter = NUtilMapIter<int, int>;

// Checks links, key order, cached heights against the true heights and the AVL balance
// of every node; returns the subtree's height in edges (-1 for none).
int CheckSubtree(const IntNode* node, const IntNode* parent, const int* low, const int* high, int& nodes,
                 std::string& fault)
{
    // An empty subtree has height -1, so a leaf returns max(-1, -1) + 1 = 0 and must cache 0 on
    // both sides.
    if (node == nullptr)
        return -1;
    ++nodes;
    // fault keeps the last problem found; the walk goes on, so the node count and heights still
    // come out.
    if (node->parent != parent)
        fault = "parent link of " + std::to_string(node->key);
    // low and high are exclusive bounds from all ancestors (null for none): the left child
    // inherits the node's key as its upper bound and the right as its lower, so a misplaced key
    // deep below is caught, not just one out of order with its parent.
    if ((low != nullptr && !(*low < node->key)) || (high != nullptr && !(node->key < *high)))
        fault = "order at " + std::to_string(node->key);
    const int leftHeight = CheckSubtree(node->left, node, low, &node->key, nodes, fault);
    const int rightHeight = CheckSubtree(node->right, node, &node->key, high, nodes, fault);
    // A cached height is the child's height plus one, so a missing child is cached as 0.
    if (node->leftHeight != leftHeight + 1 || node->rightHeight != rightHeight + 1)
        fault = "cached heights of " + std::to_string(node->key);
    if (std::abs(leftHeight - rightHeight) > 1)
        fault = "balance at " + std::to_string(node->key);
    return std::max(leftHeight, rightHeight) + 1;
}

std::string CheckMap(const IntMap& map, const std::map<int, int>& reference)
{
    std::string fault;
    int nodes = 0;
    // The height bound below lets, e.g., 7 nodes reach 1.45 * log2(9), about 4.6.
    const int height = CheckSubtree(map.root, nullptr, nullptr, nullptr, nodes, fault);
    if (!fault.empty())
        return fault;
    // Both the count field and the nodes actually reached must equal std::map's size, so a count
    // out of step with the tree is reported.
    if (map.count != reference.size() || static_cast<size_t>(nodes) != reference.size())
        return "count " + std::to_string(map.count) + ", nodes " + std::to_string(nodes) + ", expected " +
               std::to_string(reference.size());
    // An AVL tree of n nodes is at most about 1.44 log2(n + 2) high.
    if (height > 0 && height > 1.45 * std::log2(static_cast<double>(nodes) + 2.0))
        return "height " + std::to_string(height) + " for " + std::to_string(nodes) + " nodes";
    auto expected = reference.begin();
    // An in-order walk must give the same keys and values as std::map, in the same order, and end
    // together with it.
    for (IntIter it(map); it.isValid(); it.next(), ++expected)
    {
        if (expected == reference.end() || it.current->key != expected->first ||
            it.current->value != expected->second)
            return "walk differs at key " + std::to_string(it.current->key);
    }
    if (expected != reference.end())
        return "walk ends early";
    return "";
}

std::vector<int> Keys(const IntMap& map)
{
    std::vector<int> keys;
    for (IntIter it(map); it.isValid(); it.next())
        keys.push_back(it.current->key);
    return keys;
}

}  // namespace

TEST(UtilMapTest, RandomOperationsKeepAvlShapeAndMatchStdMap)
{
    for (unsigned seed : {1u, 2u, 3u, 4u})
    {
        std::mt19937 random(seed);
        const int keyRange = seed % 2 == 0 ? 64 : 1000;  // dense ranges hit existing keys often
        IntMap map;
        std::map<int, int> reference;
        for (int step = 0; step < 3000; ++step)
        {
            const int key = static_cast<int>(random() % keyRange);
            const int value = static_cast<int>(random());
            // Half the steps insert, a quarter remove, often missing keys, and a quarter use
            // operator[], which creates a missing key with value 0 before adding 1, as std::map
            // does.
            switch (random() % 4)
            {
            case 0:
            case 1:
                // insert takes the value first and the key second, matching NUtilMap<value type,
                // key type>; an existing key gets its value replaced, like reference[key] = value.
                map.insert(value, key);
                reference[key] = value;
                break;
            case 2:
                map.remove(key);
                reference.erase(key);
                break;
            default:
                map[key] += 1;
                reference[key] += 1;
                break;
            }
            // A full check after every step names the step that broke the tree.
            const std::string fault = CheckMap(map, reference);
            ASSERT_EQ(fault, "") << "seed " << seed << ", step " << step;
        }
        // Drain in random order.
        std::vector<int> keys;
        for (const auto& pair : reference)
            keys.push_back(pair.first);
        // Shuffled with the same generator, so draining stays reproducible per seed.
        std::shuffle(keys.begin(), keys.end(), random);
        for (int key : keys)
        {
            map.remove(key);
            reference.erase(key);
            ASSERT_EQ(CheckMap(map, reference), "") << "seed " << seed << ", draining " << key;
        }
        EXPECT_EQ(map.root, nullptr);
        EXPECT_EQ(map.count, 0u);
    }
}

TEST(UtilMapTest, AscendingInsertsBalanceAndRemovalPromotesPredecessor)
{
    IntMap map;
    for (int key = 1; key <= 7; ++key)
        map.insert(key * 100, key);
    ASSERT_NE(map.root, nullptr);
    // Seven ascending inserts must rebalance into the complete tree with 4 over 2 and 6.
    EXPECT_EQ(map.root->key, 4);
    EXPECT_EQ(map.root->HACK_calcheights(), 2);
    EXPECT_EQ(map.root->left->key, 2);
    EXPECT_EQ(map.root->right->key, 6);

    // Removing the root, which has two children, puts its in-order predecessor 3 in its place,
    // with 3's own value 300.
    map.remove(4);
    EXPECT_EQ(map.root->key, 3);
    EXPECT_EQ(map.root->value, 300);
    EXPECT_EQ(map.count, 6u);
    EXPECT_EQ(Keys(map), (std::vector<int>{1, 2, 3, 5, 6, 7}));

    // The removal above re-parents 3; a key with only a right child promotes its successor.
    IntMap chain;
    // 1 gets 2 as its only, right child, so removing 1 must lift 2 to the root and clear its
    // parent link.
    chain.insert(0, 1);
    chain.insert(0, 2);
    chain.remove(1);
    ASSERT_NE(chain.root, nullptr);
    EXPECT_EQ(chain.root->key, 2);
    EXPECT_EQ(chain.root->parent, nullptr);
}

TEST(UtilMapTest, InsertRemoveAndCount)
{
    IntMap map;
    map.insert(10, 1);
    // Key 1 again replaces value 10 with 20 instead of adding a node.
    map.insert(20, 1);
    EXPECT_EQ(map.count, 1u);
    EXPECT_EQ(map[1], 20);

    // Removing a missing key, or any key from an empty map, changes nothing.
    map.remove(5);
    EXPECT_EQ(map.count, 1u);
    map.remove(1);
    EXPECT_EQ(map.count, 0u);
    EXPECT_EQ(map.root, nullptr);
    map.remove(1);
    EXPECT_EQ(map.count, 0u);

    EXPECT_FALSE(map.exists(1));
    map.insert(3, 3);
    EXPECT_TRUE(map.exists(3));
    // exists can also be called on a node, searching the subtree below it.
    EXPECT_TRUE(map.root->exists(3));
    EXPECT_FALSE(map.root->exists(4));
    // findDeleteNode returns the node holding the key, or null when absent.
    EXPECT_EQ(map.findDeleteNode(3), map.root);
    EXPECT_EQ(map.findDeleteNode(4), nullptr);
}

TEST(UtilMapTest, SubscriptInsertsButConstSubscriptAnswersDummyConst)
{
    NUtilMap<NString, int> map;
    map.insert(NString("three"), 3);

    const NUtilMap<NString, int>& constMap = map;
    // Const operator[] on a missing key returns a default value, here an empty string, without
    // inserting anything.
    const NString& missing = constMap[7];
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_EQ(map.count, 1u);
    EXPECT_FALSE(map.exists(7));
    EXPECT_TRUE(constMap[3] == "three");

    // One shared default per map type, also for an empty map.
    const NUtilMap<NString, int> empty;
    // Another, empty map of the same type returns the same address: the default is shared per map
    // type, not per map.
    EXPECT_EQ(&empty[1], &missing);
    EXPECT_EQ(empty.count, 0u);

    // Non-const operator[] inserts a default-constructed value for a missing key and returns it
    // for writing.
    NString& added = map[7];
    EXPECT_TRUE(added.IsEmpty());
    EXPECT_EQ(map.count, 2u);
    added = NString("seven");
    EXPECT_TRUE(constMap[7] == "seven");
    EXPECT_NE(&constMap[7], &missing);
    // Writing the inserted value must leave the shared default empty.
    EXPECT_TRUE(missing.IsEmpty());
}

TEST(UtilMapTest, IteratorMarkers)
{
    const IntMap empty;
    IntIter onEmpty(empty);
    // Built on an empty map the iterator holds null rather than a marker, and next or prev keep it
    // null.
    EXPECT_EQ(onEmpty.current, nullptr);
    EXPECT_FALSE(onEmpty.isValid());
    onEmpty.next();
    onEmpty.prev();
    EXPECT_EQ(onEmpty.current, nullptr);

    IntIter beforeOnEmpty(empty);
    // beforeFirst and pastLast are shared marker nodes; on an empty map, stepping forward from
    // beforeFirst or back from pastLast stays on the marker.
    beforeOnEmpty.current = IntNode::beforeFirst();
    beforeOnEmpty.next();
    EXPECT_EQ(beforeOnEmpty.current, IntNode::beforeFirst());
    beforeOnEmpty.current = IntNode::pastLast();
    beforeOnEmpty.prev();
    EXPECT_EQ(beforeOnEmpty.current, IntNode::pastLast());

    IntMap map;
    for (int key : {50, 20, 80, 10, 30, 70, 90, 60})
        map.insert(key, key);

    IntIter it(map);
    EXPECT_EQ(it.current->key, 10);
    // Back from the first element lands on beforeFirst, which is not valid and stays put under
    // another prev, while next returns to the smallest key.
    it.prev();
    EXPECT_EQ(it.current, IntNode::beforeFirst());
    EXPECT_FALSE(it.isValid());
    it.prev();
    EXPECT_EQ(it.current, IntNode::beforeFirst());
    it.next();
    EXPECT_EQ(it.current->key, 10);

    std::vector<int> forward;
    for (; it.isValid(); it.next())
        forward.push_back(it.current->key);
    EXPECT_EQ(forward, (std::vector<int>{10, 20, 30, 50, 60, 70, 80, 90}));
    // The forward walk ends on pastLast, which next leaves alone and prev leaves for the largest
    // key, so the backward walk starts at 90.
    EXPECT_EQ(it.current, IntNode::pastLast());
    it.next();
    EXPECT_EQ(it.current, IntNode::pastLast());

    std::vector<int> backward;
    for (it.prev(); it.isValid(); it.prev())
        backward.push_back(it.current->key);
    EXPECT_EQ(backward, (std::vector<int>{90, 80, 70, 60, 50, 30, 20, 10}));
    EXPECT_EQ(it.current, IntNode::beforeFirst());
}

TEST(UtilMapTest, RemoveAndStepBackVisitsEveryElementOnce)
{
    std::mt19937 random(11);
    for (int size : {1, 2, 7, 100, 257})
    {
        IntMap map;
        std::map<int, int> reference;
        while (reference.size() < static_cast<size_t>(size))
        {
            const int key = static_cast<int>(random() % 10000);
            map.insert(key * 2, key);
            reference[key] = key * 2;
        }
        // Remove every other element, then everything left.
        std::vector<int> visited;
        bool removeThis = true;
        for (IntIter it(map); it.isValid(); it.next())
        {
            visited.push_back(it.current->key);
            if (removeThis)
            {
                reference.erase(it.current->key);
                // removeAndStepBack deletes the current element and moves the iterator back, so
                // the loop's next() lands on the following element; visited.size() equal to size
                // shows nothing was skipped or seen twice.
                map.removeAndStepBack(it);
            }
            removeThis = !removeThis;
        }
        EXPECT_EQ(visited.size(), static_cast<size_t>(size));
        ASSERT_EQ(CheckMap(map, reference), "") << "size " << size;

        visited.clear();
        for (IntIter it(map); it.isValid(); it.next())
        {
            visited.push_back(it.current->key);
            // Each pass removes the smallest key left, and the walk must still go in ascending
            // order and empty the map.
            map.removeAndStepBack(it);
        }
        EXPECT_EQ(visited.size(), reference.size());
        EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
        EXPECT_EQ(map.count, 0u);
        EXPECT_EQ(map.root, nullptr);
    }

    // Not valid: nothing happens.
    IntMap map;
    map.insert(1, 1);
    IntIter it(map);
    // pastLast is not valid, so removeAndStepBack does nothing.
    it.current = IntNode::pastLast();
    map.removeAndStepBack(it);
    EXPECT_EQ(map.count, 1u);
}

TEST(UtilMapTest, CopyDataFromMergesWithoutClearing)
{
    IntMap target;
    target.insert(1, 1);
    target.insert(2, 2);
    IntMap source;
    source.insert(20, 2);
    source.insert(30, 3);
    // CopyDataFrom merges: key 2 takes source's 20, key 1 stays, and source keeps both entries.
    target.CopyDataFrom(source);
    EXPECT_EQ(target.count, 3u);
    EXPECT_EQ(target[1], 1);
    EXPECT_EQ(target[2], 20);
    EXPECT_EQ(target[3], 30);
    EXPECT_EQ(source.count, 2u);

    // Assignment replaces; copies share no nodes.
    IntMap assigned;
    assigned.insert(9, 9);
    // Assignment drops the old key 9 and builds its own nodes, so writing assigned[2] leaves
    // source[2] at 20.
    assigned = source;
    EXPECT_EQ(Keys(assigned), (std::vector<int>{2, 3}));
    assigned[2] = -2;
    EXPECT_EQ(source[2], 20);
}

TEST(UtilMapTest, KeyOrders)
{
    NUtilMap<int, unsigned int> unsignedKeys;
    // Unsigned keys order by unsigned value, so 0x80000000 and 0xFFFFFFFF come after 1.
    for (unsigned int key : {0xFFFFFFFFu, 1u, 0x80000000u, 0u})
        unsignedKeys.insert(0, key);
    std::vector<unsigned int> unsignedOrder;
    for (NUtilMapIter<int, unsigned int> it(unsignedKeys); it.isValid(); it.next())
        unsignedOrder.push_back(it.current->key);
    EXPECT_EQ(unsignedOrder, (std::vector<unsigned int>{0u, 1u, 0x80000000u, 0xFFFFFFFFu}));

    NUtilMap<int, int> signedKeys;
    for (int key : {-1, 1, INT32_MIN, 0})
        signedKeys.insert(0, key);
    EXPECT_EQ(Keys(signedKeys), (std::vector<int>{INT32_MIN, -1, 0, 1}));

    NUtilMap<int, NString> stringKeys;
    // NString keys order byte by byte: the empty string first, and every uppercase initial before
    // any lowercase one.
    for (const char* text : {"b", "ab", "B", "a", "", "Ab"})
        stringKeys.insert(0, NString(text));
    std::vector<std::string> stringOrder;
    for (NUtilMapIter<int, NString> it(stringKeys); it.isValid(); it.next())
        stringOrder.push_back(it.current->key.c_str());
    EXPECT_EQ(stringOrder, (std::vector<std::string>{"", "Ab", "B", "a", "ab", "b"}));
    // "B" already exists, so this insert replaces its value and the count stays 6.
    stringKeys.insert(5, NString("B"));
    EXPECT_EQ(stringKeys.count, 6u);

    int slots[4] = {};
    NUtilMap<int, int*> pointerKeys;
    // Pointer keys order by address; slots[0..3] lie at ascending addresses, so the values, which
    // are the indices, come out 0 to 3.
    for (int index : {2, 0, 3, 1})
        pointerKeys.insert(index, &slots[index]);
    std::vector<int> pointerOrder;
    for (NUtilMapIter<int, int*> it(pointerKeys); it.isValid(); it.next())
        pointerOrder.push_back(it.current->value);
    EXPECT_EQ(pointerOrder, (std::vector<int>{0, 1, 2, 3}));
}

TEST(UtilMapTest, HashedNameKeysFollowTheirIds)
{
    const char* texts[] = {"Player", "zebra", "alpha", "Gameplay", "menus", "Jump", "camera", "b"};
    NUtilMap<NString, NHashedString> map;
    std::vector<NHashedString> names;
    for (const char* text : texts)
    {
        names.push_back(NHashedString(text));
        map.insert(NString(text), names.back());
    }
    // This key already exists, so the insert replaces the value; count stays 8 and the lookup at
    // the end returns "player again".
    map.insert(NString("player again"), NHashedString("PLAYER"));  // same name ignoring case
    EXPECT_EQ(map.count, 8u);

    // The expected order is by GetId read as a signed 32-bit integer, the order the map walk must
    // follow.
    std::sort(names.begin(), names.end(), [](const NHashedString& a, const NHashedString& b) {
        return static_cast<int32_t>(a.GetId()) < static_cast<int32_t>(b.GetId());
    });
    std::vector<uint32_t> expected;
    for (const NHashedString& name : names)
        expected.push_back(name.GetId());
    std::vector<uint32_t> walked;
    for (NUtilMapIter<NString, NHashedString> it(map); it.isValid(); it.next())
        walked.push_back(it.current->key.GetId());
    EXPECT_EQ(walked, expected);
    // A fresh NHashedString from lowercase text still finds the entry.
    EXPECT_TRUE(map[NHashedString("player")] == "player again");
}

TEST(UtilMapTest, ValuesThatOwnMemory)
{
    NUtilMap<NUtilMap<NString, int>, NHashedString> sections;
    for (int i = 0; i < 20; ++i)
    {
        NUtilMap<NString, int> keys;
        for (int j = 0; j < 5; ++j)
            keys.insert(NString(std::to_string(i * 100 + j).c_str()), j);
        // Section i holds string keys i*100+j for j from 0 to 4, so section 3, key 2 reads "302".
        sections.insert(keys, NHashedString(("section" + std::to_string(i)).c_str()));
    }
    // The copy constructor copies each inner map, so the write through copy below must leave
    // sections unchanged.
    NUtilMap<NUtilMap<NString, int>, NHashedString> copy(sections);
    copy[NHashedString("section3")][2] = NString("changed");
    EXPECT_TRUE(sections[NHashedString("section3")][2] == "302");
    EXPECT_TRUE(copy[NHashedString("section3")][2] == "changed");
    EXPECT_EQ(copy.count, 20u);

    // Removes the ten even sections along with their inner maps; the odd ones stay readable, e.g.
    // section 19, key 4 is "1904".
    for (int i = 0; i < 20; i += 2)
        sections.remove(NHashedString(("section" + std::to_string(i)).c_str()));
    EXPECT_EQ(sections.count, 10u);
    EXPECT_TRUE(sections[NHashedString("section19")][4] == "1904");
}
