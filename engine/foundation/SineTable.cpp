// The sine table (see SineTable.h).

#include "engine/foundation/SineTable.h"

#include <cmath>

namespace {

const float* Table()
{
    static float table[kSineTableSize];
    static bool built = false;
    if (!built) {
        for (int entry = 0; entry < kSineTableSize; ++entry)
            table[entry] = float(std::sin(2.0 * M_PI * entry / kSineTableSize));
        built = true;
    }
    return table;
}

int WrapEntry(long entry)
{
    return int(((entry % kSineTableSize) + kSineTableSize) % kSineTableSize);
}

}  // namespace

float SampleSineTable(float position)
{
    if (!std::isfinite(position))
        return 0.0f;
    // One period is all there is; this also keeps the entry within a long.
    position = std::fmod(position, float(kSineTableSize));
    const float whole = std::floor(position);
    const float fraction = position - whole;
    const float* table = Table();
    const float first = table[WrapEntry(long(whole))];
    const float second = table[WrapEntry(long(whole) + 1)];
    return first + (second - first) * fraction;
}

bool IsCaretBlinkOn(float secondsSinceEdit)
{
    // A quarter period ahead: the sine read as a cosine, positive at once.
    const float entriesPerRadian = float(kSineTableSize) / (2.0f * float(M_PI));
    return SampleSineTable((8.0f * secondsSinceEdit + float(M_PI) / 2.0f) * entriesPerRadian) > 0.0f;
}
