/*
 * Turns a number into a colour: the value becomes a hue, and HSL with saturation and lightness
 * fixed at 0.5 is converted to RGB. Each channel comes from HueToChannel with the hue shifted by
 * +1/3, 0 or -1/3.
 */
#include "numerics/ColorTemp.h"

#include <cmath>

#include "numerics/Rounding.h"

namespace vexa {

namespace {

// The CSS Color hue-to-channel step, with the hue brought fully into [0, 1).
double HueToChannel(double t1, double t2, double hue) {
    // Wraps any hue into [0, 1), e.g. -0.25 becomes 0.75 and 1.0 becomes 0.
    hue -= std::floor(hue);
    if (hue * 6 < 1) return t1 + (t2 - t1) * hue * 6;
    if (hue * 2 < 1) return t2;
    if (hue * 3 < 2) return t1 + (t2 - t1) * (2.0 / 3.0 - hue) * 6;
    return t1;
}

std::uint32_t Channel(double fraction) {
    return static_cast<std::uint32_t>(Round(fraction * 255));
}

}  // namespace

std::uint32_t ColorTemp(double value) {
    if (std::isnan(value) || std::isinf(value)) value = 0.0;
    // Maps -1..1 onto 0..1 through float precision, e.g. 0 gives 0.5 and -1 gives 0.
    double hue = static_cast<float>(value / 2 + 0.5);
    // A hue that is not finite after the float step falls back to 0.5, the hue of 0.
    if (!std::isfinite(hue)) hue = 0.5;
    constexpr double lightness = 0.5;
    constexpr double saturation = 0.5;
    // t2 = 0.75 and t1 = 0.25, so every channel fraction lies between 0.25 and 0.75.
    const double t2 = lightness * (saturation + 1);
    const double t1 = lightness * 2 - t2;
    const std::uint32_t r = Channel(HueToChannel(t1, t2, hue + 1.0 / 3.0));
    const std::uint32_t g = Channel(HueToChannel(t1, t2, hue));
    const std::uint32_t b = Channel(HueToChannel(t1, t2, hue - 1.0 / 3.0));
    return r | (g << 8) | (b << 16);
}

}  // namespace vexa
