// Round (ties to even) and Trunc as pixel, level and label arithmetic uses them.
#pragma once

#include <cmath>
#include <cstdint>

#include "numerics/Error.h"

namespace vexa {

// Nearest integer, ties to even (the default rounding mode is never changed here).
inline std::int64_t Round(double x) {
    const double r = std::nearbyint(x);
    if (!(r >= -9.2e18 && r <= 9.2e18)) throw MathError("Invalid floating point operation");
    return static_cast<std::int64_t>(r);
}

// Toward zero.
inline std::int64_t Trunc(double x) {
    if (!(x > -9.2e18 && x < 9.2e18)) throw MathError("Invalid floating point operation");
    return static_cast<std::int64_t>(x);
}

}  // namespace vexa
