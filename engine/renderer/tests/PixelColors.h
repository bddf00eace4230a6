#pragma once
// Colours of read-back pixels (red in the high byte, alpha in the low), one
// definition that the material and quad helpers both bring in, so a test
// that uses both finds one kRed.

#include <cstdint>

namespace pixelcolor {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0x000000FF;

}  // namespace pixelcolor
