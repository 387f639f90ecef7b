// Pearson correlation over two windows, and the normal density.
#pragma once

#include <span>

namespace vexa {

// Returned by Correl for a window outside the data or a window without spread.
inline constexpr double kNoCorrelation = -2.0;

// Pearson r of m1[start1 .. start1+len-1] against m2[start2 .. start2+len-1], accumulated in
// extended precision. kNoCorrelation when a window leaves its vector (a negative start
// included), when either window has no spread (all values equal, or no values), or when the
// arithmetic fails.
double Correl(long long start1, long long start2, long long windowLength,
              std::span<const double> m1, std::span<const double> m2);

// exp(-(x - mu)^2 / (2 sigma^2)) / (sqrt(2 pi) sigma), in extended precision. sigma = 0 throws
// MathError.
double NormDist(double x, double mu, double sigma);

}  // namespace vexa
