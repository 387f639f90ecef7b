// Inner loops of the passes over groups of cells that read the same sources, worked with
// 256-bit vectors where the processor has them and with 128-bit ones elsewhere. A lane always
// holds one cell's (or one connection's) value and takes exactly the additions and
// multiplications the cell-by-cell rule makes, in the same order; no fused multiply-add is
// used, so results are the same on every processor.
#pragma once

#include <optional>

namespace vexa::kernels {

// Tests run both paths: false keeps to 128-bit vectors, true uses 256-bit ones where the
// processor has them, nullopt goes back to the processor's choice.
void SetWideKernelsForTests(std::optional<bool> Wide);

// Rows that WeightedSums takes at once.
inline constexpr int kSumRows = 8;

// s[b] := the weighted sum of row w[b] (n weights) with the sources a, for b < rows <=
// kSumRows, each formed as a single cell forms it: s = 0, then s = w[b][k] * a[k] + s for
// k = 0 .. n - 1.
void WeightedSums(const double* const* w, const double* a, int n, int rows, double* s);

// x[t] := x[t] + s * w[t] for t < n: one error passed back through a row, as AddScaled in
// RowKernels.h does it (`next` is the row to be read after this one, asked for meanwhile).
// Reports whether a result was non-finite.
bool AddScaledRow(double* x, const double* w, double s, int n, const double* next);

// Rows up to this long are passed back several at a time by AddScaledRows.
inline constexpr int kShortRow = 64;

// x[t] := x[t] + s[c] * w[c][t] for c = 0 .. cells - 1 in turn: the errors s[c] of several
// cells passed back through rows w[c] of n <= kShortRow connections each. Every element takes
// its additions in the same order and form as row by row, but x stays in registers meanwhile.
// Reports whether an element ended non-finite: one that becomes non-finite stays so through
// any later addition, so checking at the end misses none.
bool AddScaledRows(double* x, const double* const* w, const double* s, int cells, int n);

}  // namespace vexa::kernels
