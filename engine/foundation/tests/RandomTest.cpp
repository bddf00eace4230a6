// NMersenne: reference MT19937 sequence, ranges, Gaussian, persisted form.

#include "engine/foundation/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- Helpers -----------------------------------------------------------------

// Inverse of the output tempering, so a test can plant exact outputs.
uint32_t UndoRightShiftXor(uint32_t value, int shift)
{
    // The tempering step being undone is y ^= y >> shift. Each pass makes another `shift` top bits
    // correct, so ceil(32 / shift) passes rebuild the whole word. For shift 11 that is the three
    // passes at i = 0, 11 and 22.
    uint32_t result = value;
    for (int i = 0; i < 32; i += shift) {
        result = value ^ (result >> shift);
    }
    return result;
}

// This is the left-shift counterpart, with the same mask as the tempering step. It rebuilds the
// word from the low bits upward, `shift` bits per pass.
uint32_t UndoLeftShiftXor(uint32_t value, int shift, uint32_t mask)
{
    uint32_t result = value;
    for (int i = 0; i < 32; i += shift) {
        result = value ^ ((result << shift) & mask);
    }
    return result;
}

// Undoes the four tempering steps in reverse order: 18, then 15 and 7 with MT19937's tempering
// masks, then 11. A state word set to Untemper(x) is therefore drawn as exactly x.
uint32_t Untemper(uint32_t output)
{
    uint32_t y = UndoRightShiftXor(output, 18);
    y = UndoLeftShiftXor(y, 15, 0xEFC60000u);
    y = UndoLeftShiftXor(y, 7, 0x9D2C5680u);
    return UndoRightShiftXor(y, 11);
}

// Holds a unique folder made by mkdtemp, which fills in the XXXXXX. The destructor removes the
// folder and everything in it, and ignores any error so that it cannot throw.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_random_XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const char* name) const { return path + "/" + name; }

private:
    std::string path;
};

// Writes a persisted generator whose next outputs are exactly the given values
// (index 1, so nothing regenerates before they are drawn).
void WritePlanted(const std::string& fileName, std::initializer_list<uint32_t> outputs, int32_t index = 1)
{
    // Word 0 stays zero and the outputs fill words 1 onward. The file is the 624 state words
    // followed by a 4-byte index, 2500 bytes in all.
    uint32_t state[NMersenne::StateWords] = {};
    int word = 1;
    for (uint32_t output : outputs) {
        state[word++] = Untemper(output);
    }
    FILE* file = std::fopen(fileName.c_str(), "wb");
    // ASSERT_NE can be used here because the function returns void; on failure it leaves early.
    ASSERT_NE(file, nullptr);
    std::fwrite(state, 4, NMersenne::StateWords, file);
    std::fwrite(&index, 4, 1, file);
    std::fclose(file);
}

// Answers false when the file cannot be opened, and otherwise the generator's own Load result.
bool LoadFrom(NMersenne& generator, const std::string& fileName)
{
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const bool loaded = generator.Load(file);
    std::fclose(file);
    return loaded;
}

// Seed 1 only gives the generator a starting state for Load to replace. The folder and file are
// deleted when this returns, after the load has read them.
NMersenne Planted(std::initializer_list<uint32_t> outputs)
{
    TempFolder folder;
    const std::string fileName = folder.File("planted.bin");
    WritePlanted(fileName, outputs);
    NMersenne generator(1);
    // EXPECT rather than ASSERT, since ASSERT needs a void function and this one returns a
    // generator.
    EXPECT_TRUE(LoadFrom(generator, fileName));
    return generator;
}

// ---- Sequence ----------------------------------------------------------------

TEST(RandomTest, MatchesTheReferenceGenerator)
{
    // The seeds include 0 and all ones as the extreme inputs.
    for (uint32_t seed : {5489u, 0u, 1u, 4357u, 19650218u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        NMersenne generator(seed);
        std::mt19937 reference(seed);
        // Past three regenerations of the state.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(generator.NextU32(), reference()) << "output " << i;
        }
    }

    // The published check value: the 10000th output for the default seed.
    NMersenne generator(5489);
    uint32_t output = 0;
    for (int i = 0; i < 10000; ++i) {
        output = generator.NextU32();
    }
    EXPECT_EQ(output, 4123659995u);
}

TEST(RandomTest, ReseedingAndCopyingRestartOrContinueTheSequence)
{
    NMersenne generator(77);
    for (int i = 0; i < 100; ++i) {
        generator.NextU32();
    }
    // The copy and the assignment must both continue from output 101, not start again from seed
    // 77.
    const NMersenne copy(generator);
    NMersenne assigned(3);
    // Assignment returns the object assigned to, so chained use works.
    EXPECT_EQ(&(assigned = generator), &assigned);
    NMersenne copyOfCopy(copy);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t expected = generator.NextU32();
        ASSERT_EQ(copyOfCopy.NextU32(), expected) << i;
        ASSERT_EQ(assigned.NextU32(), expected) << i;
    }

    // Seed restarts the reference sequence whatever was drawn before. The 700 draws cross one
    // regeneration of the 624-word state.
    generator.Seed(4357);
    std::mt19937 reference(4357);
    for (int i = 0; i < 700; ++i) {
        ASSERT_EQ(generator.NextU32(), reference()) << i;
    }
}

TEST(RandomTest, DefaultConstructionSeedsWithTheTime)
{
    // The time is read on both sides of construction. If the clock ticks in between, either
    // second's seed is accepted.
    const unsigned int before = static_cast<unsigned int>(std::time(nullptr));
    NMersenne generator;
    const unsigned int after = static_cast<unsigned int>(std::time(nullptr));
    const uint32_t first = generator.NextU32();
    EXPECT_TRUE(first == NMersenne(before).NextU32() || first == NMersenne(after).NextU32());
}

// ---- Ranges ------------------------------------------------------------------

TEST(RandomTest, RandomIntMapsOutputsOntoTheRange)
{
    struct Case {
        uint32_t output;
        int count;
        int base;
        int expected;
    };
    // With count 2 the split falls at the top bit: 0x7FFFFFFF lands on base and 0x80000000 on base
    // + 1.
    const Case cases[] = {
        {0u, 6, 1, 1},
        {0xFFFFFFFFu, 6, 1, 6},
        {0x7FFFFFFFu, 2, 0, 0},
        {0x80000000u, 2, 0, 1},
        {0xFFFFFFFFu, 1, 7, 7},
        {0u, 1, 7, 7},
        // No values: the result is pulled back to base - 1.
        {0x12345678u, 0, 5, 4},
        {0u, 10, -20, -20},
        // The sum wraps in 32 bits instead of overflowing.
        {0xFFFFFFFFu, INT_MAX, INT_MAX, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // A fresh generator per case, whose next output is c.output.
        NMersenne generator = Planted({c.output});
        EXPECT_EQ(generator.RandomInt(c.count, c.base), c.expected);
    }

    NMersenne die(42);
    int faces[7] = {};
    for (int i = 0; i < 6000; ++i) {
        // Rolls index faces[] directly, so slot 0 stays unused. About 1000 per face is expected,
        // and 850 leaves room for chance.
        const int roll = die.RandomInt(6, 1);
        ASSERT_GE(roll, 1);
        ASSERT_LE(roll, 6);
        ++faces[roll];
    }
    for (int face = 1; face <= 6; ++face) {
        EXPECT_GT(faces[face], 850) << face;
    }
}

TEST(RandomTest, FloatRangesAtTheirEnds)
{
    struct Case {
        const char* name;
        float (NMersenne::*draw)();
        float atZero;      // for output 0
        float atHalf;      // for output 2^31
        float atMaximum;   // for output 2^32 - 1
    };
    // This is 2^-32. It is the smallest result "exclude zero" gives for output 0, and "exclusive"
    // gives half of it, so neither reaches 0.
    const float tiny = static_cast<float>(std::ldexp(1.0, -32));
    const Case cases[] = {
        {"inclusive", &NMersenne::RandomFloatInclusive, 0.0f, 0.5f, 1.0f},
        // Open at 1 in double precision, but 1 - 2^-32 narrows to 1.0f.
        {"half open", &NMersenne::RandomFloatHalfOpen, 0.0f, 0.5f, 1.0f},
        {"exclude zero", &NMersenne::RandomFloatExcludeZero, tiny, 0.5f, 1.0f},
        {"exclusive", &NMersenne::RandomFloatExclusive, tiny / 2, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One output per draw, in order.
        NMersenne generator = Planted({0u, 0x80000000u, 0xFFFFFFFFu, 0xABCDEF01u});
        // The ends are compared exactly; the middle allows a few ulps of rounding.
        EXPECT_EQ((generator.*c.draw)(), c.atZero);
        EXPECT_FLOAT_EQ((generator.*c.draw)(), c.atHalf);
        EXPECT_EQ((generator.*c.draw)(), c.atMaximum);
        EXPECT_EQ(generator.NextU32(), 0xABCDEF01u);
    }
}

TEST(RandomTest, GaussianFormulaAndClamp)
{
    // u1 = 1 - e^-0.5 makes the Box-Muller radius 1; u2 = 0 the cosine 1.
    const uint32_t unitRadius = static_cast<uint32_t>((1.0 - std::exp(-0.5)) * 4294967296.0);
    NMersenne oneSigma = Planted({unitRadius, 0u, 0xCAFEF00Du});
    // With 10 and 6, this draw lies one unit above the mean. The clamp cases below bound results
    // to 7..13, half of 6 on either side of 10.
    EXPECT_NEAR(oneSigma.RandomGaussian(10.0f, 6.0f, false), 11.0f, 1e-5f);
    EXPECT_EQ(oneSigma.NextU32(), 0xCAFEF00Du); // two outputs consumed

    // u1 rounds to 1.0f: an infinite radius, bounded only by the clamp.
    const uint32_t last = 0xFFFFFFFFu;
    NMersenne unclamped = Planted({last, 0u});
    EXPECT_EQ(unclamped.RandomGaussian(10.0f, 6.0f, false), std::numeric_limits<float>::infinity());
    NMersenne clampedHigh = Planted({last, 0u});
    EXPECT_EQ(clampedHigh.RandomGaussian(10.0f, 6.0f, true), 13.0f);
    NMersenne clampedLow = Planted({last, 0x80000000u}); // cosine -1
    EXPECT_EQ(clampedLow.RandomGaussian(10.0f, 6.0f, true), 7.0f);

    // Clamping at 7 and 13 cuts the tails at three units, which lowers the true spread to about
    // 0.987. That is still inside the 0.05 tolerance.
    NMersenne generator(2024);
    const int draws = 20000;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < draws; ++i) {
        const float value = generator.RandomGaussian(10.0f, 6.0f, true);
        ASSERT_GE(value, 7.0f);
        ASSERT_LE(value, 13.0f);
        sum += value;
        squares += static_cast<double>(value) * value;
    }
    const double mean = sum / draws;
    EXPECT_NEAR(mean, 10.0, 0.05);
    // Spread as the square root of E[x^2] - mean^2, with sums kept in double.
    EXPECT_NEAR(std::sqrt(squares / draws - mean * mean), 1.0, 0.05);
}

// ---- Persisted form ------------------------------------------------------------

TEST(RandomTest, SaveAndLoadContinueTheSequence)
{
    TempFolder folder;
    const std::string fileName = folder.File("generator.bin");
    NMersenne saved(99);
    // 700 draws leave the saved index partway through a regenerated state.
    for (int i = 0; i < 700; ++i) {
        saved.NextU32();
    }
    FILE* file = std::fopen(fileName.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(saved.Save(file));
    std::fclose(file);
    // 624 words of 4 bytes plus a 4-byte index.
    EXPECT_EQ(std::filesystem::file_size(fileName), 2500u);

    // A different seed, so matching outputs show that Load replaced the whole state.
    NMersenne loaded(5);
    ASSERT_TRUE(LoadFrom(loaded, fileName));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(loaded.NextU32(), saved.NextU32()) << i;
    }
    EXPECT_FALSE(saved.Save(nullptr));
}

TEST(RandomTest, LoadRejectsShortFilesAndBadIndexes)
{
    TempFolder folder;
    struct Case {
        const char* name;
        int32_t index;
        int truncateTo; // bytes kept, or -1 for the whole file
    };
    // 624 is one past the last state word. 2499 bytes cuts the index short, 2496 leaves no index
    // at all, and 0 is an empty file.
    const Case cases[] = {
        {"index past the state", 624, -1},
        {"negative index", -1, -1},
        {"huge index", INT32_MAX, -1},
        {"one byte short", 1, 2499},
        {"state only", 1, 2496},
        {"empty", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fileName = folder.File("bad.bin");
        // The planted outputs 1, 2 and 3 would show up if a bad file were accepted.
        WritePlanted(fileName, {1u, 2u, 3u}, c.index);
        if (c.truncateTo >= 0) {
            std::filesystem::resize_file(fileName, static_cast<uintmax_t>(c.truncateTo));
        }
        NMersenne generator(1234);
        // A rejected load must leave the state as it was, which is checked against a copy over 700
        // draws.
        const NMersenne untouched(generator);
        EXPECT_FALSE(LoadFrom(generator, fileName));
        NMersenne expected(untouched);
        for (int i = 0; i < 700; ++i) {
            ASSERT_EQ(generator.NextU32(), expected.NextU32()) << i;
        }
    }
    NMersenne generator(1);
    EXPECT_FALSE(generator.Load(nullptr));
}

TEST(RandomTest, MathBanner)
{
    // Compared exactly, including the trailing carriage return and line feed.
    EXPECT_STREQ(GetMathBanner(), "YOTL Math:  _NQEL _FINALRELEASE _PLAT_MAC\r\n");
}

} // namespace
