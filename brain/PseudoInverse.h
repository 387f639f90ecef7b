// The Moore-Penrose pseudo-inverse of a lead field, which gives the linear model its fixed path
// from the electrodes to the centres, and the two files that let a user inspect it: the lead
// field ("matr1.csv") and its pseudo-inverse ("matr2.csv").
#pragma once

#include <string>
#include <vector>

#include "numerics/Types.h"

namespace vexa {

inline constexpr const char* kLeadFieldFile = "matr1.csv";
inline constexpr const char* kPseudoInverseFile = "matr2.csv";

// By singular value decomposition; singular values not above max(rows, cols) x machine epsilon x
// the largest one count as zero, so a rank-deficient matrix (two electrodes on one site) has a
// pseudo-inverse too. The result has one row per column of Matr and one column per row. Raises
// when a row differs in length from row 0 or a value is not finite.
TArray2D PseudoInverse(const TArray2D& Matr);

// One text line per row: each value in the general format (15 significant digits) with "."
// whatever the user's separator, the values joined by ";" with none after the last.
std::vector<std::string> MatrixCsvLines(const TArray2D& Matr);

// Computes the pseudo-inverse of Matr, checks that it has one row of Matr.size() finite values per
// column of Matr, writes Matr to matr1.csv and the pseudo-inverse to matr2.csv in OutputDir (the
// current directory when empty) and returns it. Both files have CR LF line ends; they are
// replaced together, or, when either cannot be written, neither is. When the pseudo-inverse
// fails, matr1.csv is still written and no matr2.csv is left behind, so an earlier result cannot
// pass for this one.
TArray2D getInvMatr(const TArray2D& Matr, const std::string& OutputDir);

}  // namespace vexa
