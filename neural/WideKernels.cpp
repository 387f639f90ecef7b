/*
 * Runs each row kernel on 256-bit vectors when the processor has AVX and on 128-bit vectors
 * otherwise, deciding once per process. WeightedSums forms up to eight dot products of weight rows
 * with one source vector. AddScaledRow adds one scaled row into an error vector. AddScaledRows
 * adds several scaled rows into a short vector while that vector stays in registers. In every
 * version each lane does the same multiply and then add, in the same order, as the scalar rule.
 * Non-finite results are OR-ed into flags and tested once at the end.
 */
#include "neural/WideKernels.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "neural/RowKernels.h"

namespace vexa::kernels {

namespace {

// ---- 128-bit lanes (every x86-64 processor) ----

using Pair = double __attribute__((vector_size(16)));

// The copy goes through memcpy, so p needs no vector alignment and a row may start at any double.
inline Pair LoadPair(const double* p) {
    Pair v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, Pair v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline std::uint64_t Flags(Pair v) {
    return NonFiniteFlag(v[0]) | NonFiniteFlag(v[1]);
}

// Keeps B running sums, one per row, and updates all of them with w * x + acc for each source k,
// the form and order a single cell uses. Working B rows side by side means each a[k] is read once
// for B rows.
template <int B>
void PlainSums(const double* const* w, const double* a, int n, double* s) {
    double acc[B];
    for (int b = 0; b < B; ++b)
        acc[b] = 0;
    for (int k = 0; k < n; ++k) {
        const double x = a[k];
        for (int b = 0; b < B; ++b)
            acc[b] = w[b][k] * x + acc[b];
    }
    for (int b = 0; b < B; ++b)
        s[b] = acc[b];
}

// The elements t.. of x that are left over (a few), two at a time and then one. Always inlined,
// so that the 256-bit path gets it compiled with its own instructions (a call from there to
// code without them would leave the upper halves of the registers dirty, which slows down all
// such code after it).
[[gnu::always_inline]] inline std::uint64_t ScaledRest(double* x, const double* const* w,
                                                       const double* s, int cells, int t, int n) {
    std::uint64_t flags = 0;
    for (; t + 2 <= n; t += 2) {
        Pair a = LoadPair(x + t);
        for (int c = 0; c < cells; ++c) {
            const Pair sc = {s[c], s[c]};
            a = a + sc * LoadPair(w[c] + t);
        }
        StorePair(x + t, a);
        flags |= Flags(a);
    }
    if (t < n) {
        double a = x[t];
        for (int c = 0; c < cells; ++c)
            a = a + s[c] * w[c][t];
        x[t] = a;
        flags |= NonFiniteFlag(a);
    }
    return flags;
}

// Works on eight elements of x at a time as four pairs, running through every cell for each block
// so the eight sums stay in registers. For n = 19 the blocks cover 0..15, and ScaledRest does
// 16..17 as a pair and 18 alone.
bool PlainAddScaledRows(double* __restrict x, const double* const* w, const double* s, int cells,
                        int n) {
    std::uint64_t flags = 0;
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        Pair a0 = LoadPair(x + t), a1 = LoadPair(x + t + 2);
        Pair a2 = LoadPair(x + t + 4), a3 = LoadPair(x + t + 6);
        for (int c = 0; c < cells; ++c) {
            const Pair sc = {s[c], s[c]};
            const double* wc = w[c] + t;
            a0 = a0 + sc * LoadPair(wc);
            a1 = a1 + sc * LoadPair(wc + 2);
            a2 = a2 + sc * LoadPair(wc + 4);
            a3 = a3 + sc * LoadPair(wc + 6);
        }
        StorePair(x + t, a0);
        StorePair(x + t + 2, a1);
        StorePair(x + t + 4, a2);
        StorePair(x + t + 6, a3);
        flags |= Flags(a0) | Flags(a1) | Flags(a2) | Flags(a3);
    }
    if (t < n) flags |= ScaledRest(x, w, s, cells, t, n);
    return AnyNonFinite(flags);
}

// ---- 256-bit lanes ----

#define VEXA_WIDE __attribute__((target("avx")))
// Helpers marked this way are inlined into the AVX functions that call them, so their 256-bit
// operations are compiled for AVX and no call leaves the AVX code.
#define VEXA_WIDE_INLINE __attribute__((target("avx"), always_inline)) inline

using Quad = double __attribute__((vector_size(32)));

VEXA_WIDE_INLINE Quad LoadQuad(const double* p) {
    Quad v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

VEXA_WIDE_INLINE void StoreQuad(double* p, Quad v) {
    __builtin_memcpy(p, &v, sizeof v);
}

VEXA_WIDE_INLINE Quad Broadcast(double x) {
    return Quad{x, x, x, x};
}

VEXA_WIDE_INLINE std::uint64_t Flags(Quad v) {
    return NonFiniteFlag(v[0]) | NonFiniteFlag(v[1]) | NonFiniteFlag(v[2]) | NonFiniteFlag(v[3]);
}

// Rows r0..r3 (four weights each) become columns: r0 = the first weight of every row, and so
// on.
VEXA_WIDE_INLINE void Transpose(Quad& r0, Quad& r1, Quad& r2, Quad& r3) {
    // Trace with rows a, b, c, d: t0 = a0 b0 a2 b2, t1 = a1 b1 a3 b3, t2 = c0 d0 c2 d2, t3 = c1 d1
    // c3 d3; then r0 = a0 b0 c0 d0, r1 = a1 b1 c1 d1, r2 = a2 b2 c2 d2, r3 = a3 b3 c3 d3.
    const Quad t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const Quad t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const Quad t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const Quad t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Four steps k .. k + 3 of the sums of rows w[0..3] (one row per lane).
VEXA_WIDE_INLINE void FourSteps(const double* const* w, int k, Quad b0, Quad b1, Quad b2, Quad b3,
                                Quad& acc) {
    // After the transpose r0 holds each row's weight at k, so lane b gets w[b][k] * a[k] + acc
    // before the step for k + 1, the same order PlainSums uses.
    Quad r0 = LoadQuad(w[0] + k), r1 = LoadQuad(w[1] + k);
    Quad r2 = LoadQuad(w[2] + k), r3 = LoadQuad(w[3] + k);
    Transpose(r0, r1, r2, r3);
    acc = r0 * b0 + acc;
    acc = r1 * b1 + acc;
    acc = r2 * b2 + acc;
    acc = r3 * b3 + acc;
}

VEXA_WIDE_INLINE Quad Column(const double* const* w, int k) {
    return Quad{w[0][k], w[1][k], w[2][k], w[3][k]};
}

// Sums of 4 Q rows, one per lane, with Q chains of additions side by side.
template <int Q>
VEXA_WIDE_INLINE void WideSums(const double* const* w, const double* a, int n, double* s) {
    Quad acc[Q] = {};
    int k = 0;
    // Quad q carries rows 4q to 4q + 3. Sources go four at a time through transposed loads, and
    // the last n mod 4 sources go one at a time with a gathered column, so every lane keeps the
    // order k = 0, 1, 2 and so on.
    for (; k + 4 <= n; k += 4) {
        const Quad b0 = Broadcast(a[k]), b1 = Broadcast(a[k + 1]);
        const Quad b2 = Broadcast(a[k + 2]), b3 = Broadcast(a[k + 3]);
        for (int q = 0; q < Q; ++q)
            FourSteps(w + 4 * q, k, b0, b1, b2, b3, acc[q]);
    }
    for (; k < n; ++k) {
        const Quad b = Broadcast(a[k]);
        for (int q = 0; q < Q; ++q)
            acc[q] = Column(w + 4 * q, k) * b + acc[q];
    }
    for (int q = 0; q < Q; ++q)
        StoreQuad(s + 4 * q, acc[q]);
}

// Rows beyond `rows` repeat the last one (their sums are dropped), so that every lane reads
// a real row.
VEXA_WIDE void WideWeightedSums(const double* const* w, const double* a, int n, int rows,
                                double* s) {
    // Example: rows = 5 gives quads = 2, padded[0..4] = w[0..4] and padded[5..7] = w[4]. Lanes 5
    // to 7 compute sums that are thrown away, and only s[0..4] are written. rows must not exceed
    // kSumRows, the size of these arrays.
    const double* padded[kSumRows];
    double sums[kSumRows];
    const int quads = (rows + 3) / 4;
    for (int b = 0; b < 4 * quads; ++b)
        padded[b] = w[std::min(b, rows - 1)];
    if (quads == 2)
        WideSums<2>(padded, a, n, sums);
    else
        WideSums<1>(padded, a, n, sums);
    for (int b = 0; b < rows; ++b)
        s[b] = sums[b];
}

// Q quads (4 Q elements) of x from t on, every cell in turn.
template <int Q>
VEXA_WIDE_INLINE std::uint64_t WideScaled(double* x, const double* const* w, const double* s,
                                          int cells, int t) {
    // Each quad of x is loaded once, takes every cell's product in the order c = 0, 1 and so on,
    // and is stored once. This is the same per-element order that ScaledRest and the plain kernel
    // use.
    Quad a[Q];
    for (int q = 0; q < Q; ++q)
        a[q] = LoadQuad(x + t + 4 * q);
    for (int c = 0; c < cells; ++c) {
        const Quad sc = Broadcast(s[c]);
        const double* wc = w[c] + t;
        for (int q = 0; q < Q; ++q)
            a[q] = a[q] + sc * LoadQuad(wc + 4 * q);
    }
    std::uint64_t flags = 0;
    for (int q = 0; q < Q; ++q) {
        StoreQuad(x + t + 4 * q, a[q]);
        flags |= Flags(a[q]);
    }
    return flags;
}

VEXA_WIDE bool WideAddScaledRows(double* x, const double* const* w, const double* s, int cells,
                                 int n) {
    std::uint64_t flags = 0;
    int t = 0;
    // Example n = 37: the first step does 8 quads (elements 0..31), the second does 1 quad
    // (32..35), and ScaledRest does element 36. Since n <= kShortRow = 64, at most two steps take
    // 8 quads.
    while (n - t >= 4) {
        // Up to eight quads at once: with the error and a product that fills the registers.
        const int quads = std::min(8, (n - t) / 4);
        switch (quads) {
            case 8:
                flags |= WideScaled<8>(x, w, s, cells, t);
                break;
            case 7:
                flags |= WideScaled<7>(x, w, s, cells, t);
                break;
            case 6:
                flags |= WideScaled<6>(x, w, s, cells, t);
                break;
            case 5:
                flags |= WideScaled<5>(x, w, s, cells, t);
                break;
            case 4:
                flags |= WideScaled<4>(x, w, s, cells, t);
                break;
            case 3:
                flags |= WideScaled<3>(x, w, s, cells, t);
                break;
            case 2:
                flags |= WideScaled<2>(x, w, s, cells, t);
                break;
            default:
                flags |= WideScaled<1>(x, w, s, cells, t);
                break;
        }
        t += 4 * quads;
    }
    if (t < n) flags |= ScaledRest(x, w, s, cells, t, n);
    return AnyNonFinite(flags);
}

VEXA_WIDE bool WideAddScaledRow(double* __restrict x, const double* __restrict w, double s, int n,
                                const double* next) {
    // A finite v gives v - v = 0 and anything else a NaN, which then stays in `bad`.
    const Quad sc = Broadcast(s);
    Quad bad = {};
    int t = 0;
    // Each step does eight elements as two quads and asks for the next row at the same offset.
    // Leftover elements go through the scalar loop below, in the same x + s * w form.
    for (; t + kLine <= n; t += kLine) {
        Prefetch(next + t);
        const Quad v0 = LoadQuad(x + t) + sc * LoadQuad(w + t);
        const Quad v1 = LoadQuad(x + t + 4) + sc * LoadQuad(w + t + 4);
        StoreQuad(x + t, v0);
        StoreQuad(x + t + 4, v1);
        bad = bad + (v0 - v0) + (v1 - v1);
    }
    std::uint64_t flags = Flags(bad);
    for (; t < n; ++t) {
        const double v = x[t] + s * w[t];
        x[t] = v;
        flags |= NonFiniteFlag(v);
    }
    return AnyNonFinite(flags);
}

std::atomic<int> gWideForTests{-1};  // -1: as the processor allows

// The processor is asked only at the first call. After that the test switch alone decides: 0
// forces the 128-bit path, and 1 or -1 allow the 256-bit path when AVX is there.
bool Wide() {
    static const bool supported = __builtin_cpu_supports("avx");
    return supported && gWideForTests.load(std::memory_order_relaxed) != 0;
}

}  // namespace

// nullopt stores -1, false stores 0 and true stores 1. True cannot force 256-bit code onto a
// processor without AVX, because Wide() also checks the processor.
void SetWideKernelsForTests(std::optional<bool> Wide) {
    gWideForTests.store(Wide ? (*Wide ? 1 : 0) : -1, std::memory_order_relaxed);
}

void WeightedSums(const double* const* w, const double* a, int n, int rows, double* s) {
    if (Wide()) {
        WideWeightedSums(w, a, n, rows, s);
        return;
    }
    // Rows are taken in blocks of 8, 4, 2 and 1. For example, rows = 7 runs PlainSums<4> on rows
    // 0..3, PlainSums<2> on 4..5 and PlainSums<1> on 6.
    int done = 0;
    while (done < rows) {
        const int left = rows - done;
        if (left >= 8) {
            PlainSums<8>(w + done, a, n, s + done);
            done += 8;
        } else if (left >= 4) {
            PlainSums<4>(w + done, a, n, s + done);
            done += 4;
        } else if (left >= 2) {
            PlainSums<2>(w + done, a, n, s + done);
            done += 2;
        } else {
            PlainSums<1>(w + done, a, n, s + done);
            done += 1;
        }
    }
}

bool AddScaledRow(double* x, const double* w, double s, int n, const double* next) {
    return Wide() ? WideAddScaledRow(x, w, s, n, next) : AddScaled(x, w, s, n, next);
}

bool AddScaledRows(double* x, const double* const* w, const double* s, int cells, int n) {
    // With no cells, x is left as it is and false is returned without looking at its current
    // values.
    if (cells == 0) return false;
    return Wide() ? WideAddScaledRows(x, w, s, cells, n) : PlainAddScaledRows(x, w, s, cells, n);
}

}  // namespace vexa::kernels
