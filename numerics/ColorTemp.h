#pragma once

#include <cstdint>

namespace vexa {

// A value in -1 .. 1 to a colour once around the hue circle (saturation and lightness 0.5):
// -1 and 1 red, 0 cyan. The colour word is $00BBGGRR, red in the lowest byte. Values outside
// the range keep going round the circle; NaN gives the colour of 0.
std::uint32_t ColorTemp(double value);

}  // namespace vexa
