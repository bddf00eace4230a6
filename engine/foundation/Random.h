#pragma once
// NMersenne: the MT19937 Mersenne Twister (reference seeding, tempering and
// 32-bit output) with integer and float ranges and a clamped Gaussian.
// One generator per user and per thread: it has no lock.

#include <cstdint>
#include <cstdio>

class NMersenne {
public:
    static constexpr int StateWords = 624;
    // Persisted form: the state words then the index, 4 bytes each, in the
    // machine's byte order, no header.
    static constexpr int PersistedBytes = (StateWords + 1) * 4;

    // Seeded with the current calendar time in seconds.
    NMersenne();
    explicit NMersenne(unsigned int seed);
    NMersenne(const NMersenne& other) = default;
    NMersenne& operator=(const NMersenne& other) = default;
    // Clears the state.
    virtual ~NMersenne();

    void Seed(unsigned int seed);
    uint32_t NextU32();

    // base .. base + count - 1 for count >= 1; a count of 0 gives base - 1.
    int RandomInt(int count, int base);
    // Each float draw consumes one output, computed in double and narrowed,
    // so an end that is open in double can still be reached as a float.
    float RandomFloatInclusive();   // [0, 1]
    float RandomFloatHalfOpen();    // [0, 1)
    float RandomFloatExcludeZero(); // (0, 1]
    float RandomFloatExclusive();   // (0, 1)
    // Standard deviation range / 6 around mean; with clamp, within
    // mean +- range / 2. Consumes two outputs.
    float RandomGaussian(float mean, float range, bool clamp);

    // Persisted form at the file's current position. Load changes nothing
    // and answers false unless all bytes are read and the index is valid.
    bool Load(FILE* file);
    bool Save(FILE* file) const;

private:
    uint32_t state[StateWords];
    int32_t index;
};

// The math library's build banner, CR LF included.
const char* GetMathBanner();
