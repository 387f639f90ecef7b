// The vector and matrix types every subsystem passes around, and the NaN that stands for
// "no value".
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

using TArray1D = std::vector<double>;
using TArray2D = std::vector<TArray1D>;  // rows may differ in length
using TArray1DInt = std::vector<std::int32_t>;
using TArray1DSingle = std::vector<float>;
using TArray2DSingle = std::vector<TArray1DSingle>;

// The fields of one split line, and a list of string lists (one per line of a text file).
using TExpArr = std::vector<std::string>;
using TStrings = std::vector<std::string>;
using TStringsList = std::vector<TStrings>;

// A quiet NaN with the sign bit set, kept as a float and widened where a double is returned.
inline constexpr float NaNSingle = std::bit_cast<float>(0xFFC00000u);
inline constexpr double NaN = static_cast<double>(NaNSingle);

inline bool IsNaN(double x) {
    return std::isnan(x);
}

}  // namespace vexa
