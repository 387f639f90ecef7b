/*
 * Computes the Pearson correlation of two equal-length windows taken from two vectors, and the
 * normal density. Correl rejects windows that are out of range or flat before summing in long
 * double, and reports every failure as kNoCorrelation rather than throwing. NormDist throws for a
 * zero sigma and passes its result through CheckFinite.
 */
#include "numerics/Statistics.h"

#include <cmath>
#include <numbers>

#include "numerics/Error.h"

namespace vexa {

namespace {

bool HasSpread(std::span<const double> window) {
    for (const double v : window)
        if (v != window.front()) return true;
    return false;
}

}  // namespace

double Correl(long long start1, long long start2, long long windowLength,
              std::span<const double> m1, std::span<const double> m2) {
    if (start1 < 0 || start2 < 0 || windowLength <= 0) return kNoCorrelation;
    if (start1 + windowLength > static_cast<long long>(m1.size()) ||
        start2 + windowLength > static_cast<long long>(m2.size()))
        return kNoCorrelation;
    const auto n = static_cast<std::size_t>(windowLength);
    const auto w1 = m1.subspan(static_cast<std::size_t>(start1), n);
    const auto w2 = m2.subspan(static_cast<std::size_t>(start2), n);
    // Checked before summing, so constant windows never reach the division; rounding can still
    // drive the spread to zero, which the check below catches.
    if (!HasSpread(w1) || !HasSpread(w2)) return kNoCorrelation;

    long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const long double x = w1[k];
        const long double y = w2[k];
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    const long double count = static_cast<long double>(n);
    // This is n times each variance, multiplied together: for x = 1, 2, 3 the first factor is 14 -
    // 36 / 3 = 2.
    const long double spread = (sxx - sx * sx / count) * (syy - sy * sy / count);
    if (!(spread > 0) || !std::isfinite(spread)) return kNoCorrelation;
    const double r = static_cast<double>((sxy - sx * sy / count) / std::sqrt(spread));
    return std::isfinite(r) ? r : kNoCorrelation;
}

double NormDist(double x, double mu, double sigma) {
    if (sigma == 0.0) throw MathError("Floating point division by zero");
    const long double d = static_cast<long double>(x) - mu;
    const long double s = sigma;
    const long double result = std::exp(-(d * d) / (2.0L * s * s)) /
                               (std::sqrt(2.0L * std::numbers::pi_v<long double>) * s);
    return CheckFinite(static_cast<double>(result));
}

}  // namespace vexa
