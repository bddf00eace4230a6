// MT19937 as published by Matsumoto and Nishimura, plus ranges and a Gaussian.

#include "engine/foundation/Random.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Word k of the state is mixed with the word this many places ahead, wrapping modulo the state
// size.
constexpr int ShiftPeriod = 397;
constexpr uint32_t MatrixA = 0x9908B0DFu;
// The twist joins the top bit of one word with the low 31 bits of the next.
constexpr uint32_t UpperMask = 0x80000000u;
constexpr uint32_t LowerMask = 0x7FFFFFFFu;
constexpr double TwoToMinus32 = 1.0 / 4294967296.0;

} // namespace

NMersenne::NMersenne()
{
    // The seed is the current time in seconds, so generators built in the same second produce the
    // same sequence.
    Seed(static_cast<unsigned int>(std::time(nullptr)));
}

NMersenne::NMersenne(unsigned int seed)
{
    Seed(seed);
}

NMersenne::~NMersenne()
{
    // The destructor clears the state before the storage is released.
    std::memset(state, 0, sizeof(state));
    index = 0;
}

void NMersenne::Seed(unsigned int seed)
{
    state[0] = seed;
    for (int i = 1; i < StateWords; ++i) {
        const uint32_t previous = state[i - 1];
        // Each word is derived from the previous word and its own index. Setting index to 0 makes
        // the next NextU32 regenerate all words before drawing.
        state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    index = 0;
}

uint32_t NMersenne::NextU32()
{
    // Once index wraps back from the last word to 0, the whole state is regenerated before the
    // next word is drawn.
    if (index == 0) {
        // In order, so later words see already regenerated neighbours.
        for (int k = 0; k < StateWords; ++k) {
            const uint32_t y = (state[k] & UpperMask) | (state[(k + 1) % StateWords] & LowerMask);
            state[k] = state[(k + ShiftPeriod) % StateWords] ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
        }
    }
    uint32_t y = state[index];
    index = (index + 1) % StateWords;

    // These tempering shifts and masks spread the bits of the raw state word into the output.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

int NMersenne::RandomInt(int count, int base)
{
    const double r = NextU32();
    // Wide arithmetic: the sum may leave the int range for extreme bases.
    int64_t offset = static_cast<int64_t>(std::floor((r + 0.5) * TwoToMinus32 * count));
    if (offset == count) {
        offset = static_cast<int64_t>(count) - 1;
    }
    return static_cast<int>(static_cast<int64_t>(base) + offset);
}

float NMersenne::RandomFloatInclusive()
{
    // Dividing by 2^32 - 1 makes the largest word exactly 1 and word 0 exactly 0.
    return static_cast<float>(NextU32() * (1.0 / 4294967295.0));
}

float NMersenne::RandomFloatHalfOpen()
{
    // In double precision, word 0 gives 0 and the largest word gives just under 1.
    return static_cast<float>(NextU32() * TwoToMinus32);
}

float NMersenne::RandomFloatExcludeZero()
{
    // Adding 1 before scaling makes the smallest value 2^-32 and the largest exactly 1.
    return static_cast<float>((static_cast<double>(NextU32()) + 1.0) * TwoToMinus32);
}

float NMersenne::RandomFloatExclusive()
{
    // Adding 0.5 places each value at the middle of its slot, away from both 0 and 1.
    return static_cast<float>((static_cast<double>(NextU32()) + 0.5) * TwoToMinus32);
}

float NMersenne::RandomGaussian(float mean, float range, bool clamp)
{
    const uint32_t first = NextU32();
    const uint32_t second = NextU32();
    const float u1 = static_cast<float>(first * TwoToMinus32);
    const float u2 = static_cast<float>(second * TwoToMinus32);
    // Box-Muller. u1 may round to 1, making the radius infinite; the clamp
    // below still bounds the result.
    const float radius = static_cast<float>(std::sqrt(-2.0 * std::log(1.0 - static_cast<double>(u1))));
    // The multiplier is a full turn in radians.
    const float turn = static_cast<float>(std::cos(static_cast<double>(u2) * 6.2831855));
    float g = radius * turn;
    if (clamp) {
        // Three standard deviations.
        if (g < -3.0f) {
            g = -3.0f;
        } else if (g > 3.0f) {
            g = 3.0f;
        }
    }
    // Range / 6 is the standard deviation, so clamped results stay within range / 2 of the mean.
    // For example, mean 10 and range 6 give sigma 1 and results from 7 to 13.
    return mean + (range / 6.0f) * g;
}

bool NMersenne::Load(FILE* file)
{
    if (file == nullptr) {
        return false;
    }
    // Reading into locals means a short read or a bad index leaves the generator unchanged.
    uint32_t loadedState[StateWords];
    int32_t loadedIndex = 0;
    if (std::fread(loadedState, 4, StateWords, file) != static_cast<size_t>(StateWords)
        || std::fread(&loadedIndex, 4, 1, file) != 1) {
        return false;
    }
    // The index addresses the state: one outside 0..623 would read past it.
    if (loadedIndex < 0 || loadedIndex >= StateWords) {
        return false;
    }
    std::memcpy(state, loadedState, sizeof(state));
    index = loadedIndex;
    return true;
}

bool NMersenne::Save(FILE* file) const
{
    if (file == nullptr) {
        return false;
    }
    // The layout matches Load: the state words, then a 4-byte index, in host byte order.
    return std::fwrite(state, 4, StateWords, file) == static_cast<size_t>(StateWords)
        && std::fwrite(&index, 4, 1, file) == 1;
}

const char* GetMathBanner()
{
    // The banner is a string literal in static storage, the same pointer each call; it must not be
    // freed.
    return "YOTL Math:  _NQEL _FINALRELEASE _PLAT_MAC\r\n";
}
