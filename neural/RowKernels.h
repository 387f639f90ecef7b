// The inner loops of the backward pass and of the weight update, over one cell's connections
// held in contiguous arrays. Each element is computed exactly as the cell-by-cell rule
// computes it (same operations, same order, no fused multiply-adds), so results do not depend
// on which path ran. Instead of stopping at the first non-finite result they report whether
// one occurred; the caller then redoes the row cell by cell, which raises at the right place.
#pragma once

#include <bit>
#include <cstdint>

namespace vexa::kernels {

// Bit 63 of the result is set when x is an infinity or a NaN (exponent all ones). OR-ing
// these over a row keeps the loop free of branches and of floating-point reductions, so the
// compiler can vectorise it without reassociating anything.
inline std::uint64_t NonFiniteFlag(double x) {
    constexpr std::uint64_t kExponent = 0x7FF0000000000000ull;
    constexpr std::uint64_t kExponentUnit = 0x0010000000000000ull;
    return (std::bit_cast<std::uint64_t>(x) & kExponent) + kExponentUnit;
}

inline bool AnyNonFinite(std::uint64_t flags) {
    return (flags >> 63) != 0;
}

// x[t] := x[t] + s * w[t]: one error passed back through n connections.
inline bool AddScaled(double* __restrict x, const double* __restrict w, double s, int n) {
    std::uint64_t flags = 0;
    for (int t = 0; t < n; ++t) {
        const double v = x[t] + s * w[t];
        x[t] = v;
        flags |= NonFiniteFlag(v);
    }
    return AnyNonFinite(flags);
}

// The weight changes of one cell: change[t] := x[t] * nuE + m[t] * mu + (2 r[t] - 1) * noise.
// Also reports a non-finite new weight w[t] + change[t]; nothing of the cell is written.
inline bool WeightChanges(const double* __restrict x, const double* __restrict w,
                          const double* __restrict m, const double* __restrict r, double nuE,
                          double mu, double noise, double* __restrict change, int n) {
    std::uint64_t flags = 0;
    for (int t = 0; t < n; ++t) {
        const double c = x[t] * nuE + m[t] * mu + (2 * r[t] - 1) * noise;
        change[t] = c;
        flags |= NonFiniteFlag(c) | NonFiniteFlag(w[t] + c);
    }
    return AnyNonFinite(flags);
}

// Weight += change; last change and momentum term := change.
inline void ApplyChanges(double* __restrict w, double* __restrict m, double* __restrict d,
                         const double* __restrict change, int n) {
    for (int t = 0; t < n; ++t) {
        const double c = change[t];
        w[t] = w[t] + c;
        d[t] = c;
        m[t] = c;
    }
}

}  // namespace vexa::kernels
