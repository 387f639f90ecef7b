// The inner loops of the backward pass and of the weight update, over one cell's connections
// held in contiguous arrays. Each element is computed exactly as the cell-by-cell rule
// computes it (same operations, same order, no fused multiply-adds), so results do not depend
// on which path ran. Instead of stopping at the first non-finite result they report whether
// one occurred; the caller then redoes the row cell by cell, which raises at the right place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "neural/FiniteBits.h"

namespace vexa::kernels {

// True when none of the n values is an infinity or a NaN. Unrolled, so that the loop's own steps
// do not outnumber the tests (the file readers run it over every weight they read).
inline bool AllFinite(const double* x, std::size_t n) {
    std::uint64_t flags = 0;
#pragma GCC unroll 8
    for (std::size_t t = 0; t < n; ++t)
        flags |= NonFiniteFlag(x[t]);
    return !AnyNonFinite(flags);
}

// Doubles per cache line: the loops below touch memory ahead one line per this many elements.
inline constexpr int kLine = 8;

// Asks for the line at p ahead of its use, so that the next row streams in while this one is
// worked on (one stream at a time leaves most of the memory bandwidth unused).
inline void Prefetch(const double* p) {
    __builtin_prefetch(p, 0, 2);
}

// x[t] := x[t] + s * w[t]: one error passed back through n connections. `next` is the row of
// the same length to be read after this one (or w itself).
inline bool AddScaled(double* __restrict x, const double* __restrict w, double s, int n,
                      const double* next) {
    std::uint64_t flags = 0;
    int t = 0;
    for (; t + kLine <= n; t += kLine) {
        Prefetch(next + t);
        for (int j = t; j < t + kLine; ++j) {
            const double v = x[j] + s * w[j];
            x[j] = v;
            flags |= NonFiniteFlag(v);
        }
    }
    for (; t < n; ++t) {
        const double v = x[t] + s * w[t];
        x[t] = v;
        flags |= NonFiniteFlag(v);
    }
    return AnyNonFinite(flags);
}

// Fills r with n uniform draws of the generator, in order. Drawing is bound by the
// generator's chain of dependent steps, not by memory, so meanwhile the rows a, b and c are
// asked for, one line per line of draws.
template <class Generator>
void Draws(Generator& random, double* __restrict r, int n, const double* a, const double* b,
           const double* c) {
    Generator local = random;  // kept in registers while drawing
    int t = 0;
    for (; t + kLine <= n; t += kLine) {
        Prefetch(a + t);
        Prefetch(b + t);
        Prefetch(c + t);
        for (int j = t; j < t + kLine; ++j)
            r[j] = local.Random();
    }
    for (; t < n; ++t)
        r[t] = local.Random();
    random = local;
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
