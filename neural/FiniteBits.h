// Telling infinities and NaNs from finite numbers by their exponent bits rather than by a
// floating-point compare: OR-ing the flags of many values keeps a loop free of branches and of
// floating-point reductions, so the compiler can vectorise it without reassociating anything,
// and several values are tested at once with one branch.
#pragma once

#include <bit>
#include <cstdint>

namespace vexa {

// Bit 63 of the result is set when x is an infinity or a NaN (exponent all ones).
inline std::uint64_t NonFiniteFlag(double x) {
    constexpr std::uint64_t kExponent = 0x7FF0000000000000ull;
    constexpr std::uint64_t kExponentUnit = 0x0010000000000000ull;
    return (std::bit_cast<std::uint64_t>(x) & kExponent) + kExponentUnit;
}

// Whether flags, NonFiniteFlag of some values OR-ed together, tell of a non-finite one.
inline bool AnyNonFinite(std::uint64_t flags) {
    return (flags >> 63) != 0;
}

// True when no value is an infinity or a NaN.
template <class... Doubles>
inline bool AllFinite(Doubles... x) {
    return !AnyNonFinite((NonFiniteFlag(x) | ...));
}

inline bool IsFinite(double x) {
    return AllFinite(x);
}

}  // namespace vexa
