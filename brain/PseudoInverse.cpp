/*
 * Computes the Moore-Penrose pseudo-inverse of a matrix with Eigen's Jacobi SVD and turns matrices
 * into ";"-separated text lines. getInvMatr joins the two: it computes and checks the inverse,
 * then writes the lead field and the inverse through two AtomicFileWriter objects that are
 * committed together. When the computation or the checks fail, it writes only the lead field,
 * removes any old result file and raises with the file path in the message.
 */
#include "brain/PseudoInverse.h"

#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/TextFile.h"

namespace vexa {

namespace {

// The width comes from row 0, so an empty matrix has 0 columns. Any other row of a different
// length raises and names that row; for example, rows of 3, 3 and 2 values raise "Matrix row 2 has
// 2 values instead of 3".
std::size_t ColumnCount(const TArray2D& m) {
    const std::size_t cols = m.empty() ? 0 : m.front().size();
    for (std::size_t r = 0; r < m.size(); ++r)
        if (m[r].size() != cols)
            throw Error("Matrix row " + std::to_string(r) + " has " + std::to_string(m[r].size()) +
                        " values instead of " + std::to_string(cols));
    return cols;
}

bool AllFinite(const TArray2D& m) {
    for (const TArray1D& row : m)
        for (const double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

TArray2D PseudoInverse(const TArray2D& Matr) {
    const std::size_t rows = Matr.size();
    const std::size_t cols = ColumnCount(Matr);
    if (!AllFinite(Matr)) throw MathError("Matrix holds a value that is not a finite number");
    // The result is sized cols x rows before the empty check. With 0 rows, or with rows of 0
    // values, the result therefore has no rows at all.
    TArray2D result(cols, TArray1D(rows, 0.0));
    if (rows == 0 || cols == 0) return result;

    const auto m = static_cast<Eigen::Index>(rows);
    const auto n = static_cast<Eigen::Index>(cols);
    Eigen::MatrixXd a(m, n);
    for (Eigen::Index r = 0; r < m; ++r)
        for (Eigen::Index c = 0; c < n; ++c)
            a(r, c) = Matr[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];

    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd& s = svd.singularValues();  // descending
    // JacobiSVD sorts the values in descending order, so s(0) is the largest, and it exists
    // because both sizes are at least 1 here. For a 2 x 3 matrix the cut-off is 3 x epsilon x
    // s(0). An all-zero matrix gives a tolerance of 0, every inverse value becomes 0, and the
    // result is a zero matrix.
    const double tolerance =
        static_cast<double>(std::max(m, n)) * std::numeric_limits<double>::epsilon() * s(0);
    Eigen::VectorXd inverse(s.size());
    for (Eigen::Index k = 0; k < s.size(); ++k)
        inverse(k) = s(k) > tolerance ? 1.0 / s(k) : 0.0;
    const Eigen::MatrixXd p = svd.matrixV() * inverse.asDiagonal() * svd.matrixU().transpose();

    for (Eigen::Index r = 0; r < n; ++r)
        for (Eigen::Index c = 0; c < m; ++c)
            result[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = p(r, c);
    return result;
}

std::vector<std::string> MatrixCsvLines(const TArray2D& Matr) {
    std::vector<std::string> lines;
    lines.reserve(Matr.size());
    for (const TArray1D& row : Matr) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) line += ';';
            line += FormatGeneral(row[k], '.');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

TArray2D getInvMatr(const TArray2D& Matr, const std::string& OutputDir) {
    const std::filesystem::path dir = OutputDir.empty() ? "." : OutputDir;
    const std::string leadFieldFile = (dir / kLeadFieldFile).string();
    const std::string resultFile = (dir / kPseudoInverseFile).string();
    TArray2D inverse;
    try {
        inverse = PseudoInverse(Matr);
        const std::size_t cols = Matr.empty() ? 0 : Matr.front().size();
        // This checks shape and finiteness again on what PseudoInverse returned: cols rows, each
        // with Matr.size() values.
        bool shaped = inverse.size() == cols;
        for (const TArray1D& row : inverse)
            shaped = shaped && row.size() == Matr.size();
        if (!shaped)
            throw Error("its result does not have " + std::to_string(cols) + " rows of " +
                        std::to_string(Matr.size()) + " values");
        if (!AllFinite(inverse))
            throw Error("its result holds a value that is not a finite number");
    } catch (const std::exception& e) {
        // The lead field is still there to look at, and no earlier result to take for its own.
        WriteTextLines(leadFieldFile, MatrixCsvLines(Matr));
        // Errors from remove are ignored, so a result file that does not exist is not a second
        // failure.
        std::error_code ignored;
        std::filesystem::remove(resultFile, ignored);
        throw Error("Pseudo-inverse of " + leadFieldFile + ": " + e.what());
    }
    // Both writers are filled before CommitTogether, which replaces the two files as a pair.
    AtomicFileWriter leadField(leadFieldFile);
    AtomicFileWriter result(resultFile);
    WriteTextLines(leadField, MatrixCsvLines(Matr));
    WriteTextLines(result, MatrixCsvLines(inverse));
    AtomicFileWriter* const pair[] = {&leadField, &result};
    AtomicFileWriter::CommitTogether(pair);
    return inverse;
}

}  // namespace vexa
