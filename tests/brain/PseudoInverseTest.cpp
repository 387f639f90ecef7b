#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brain/LeadFieldFixture.h"
#include "brain/PseudoInverse.h"
#include "eeg/ExpectError.h"
#include "numerics/NumberText.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using test::MaxAbs;
using test::MaxAbsDiff;
using test::Multiply;
using test::Transpose;

struct PenroseCase {
    const char* name;
    TArray2D a;
    friend void PrintTo(const PenroseCase& c, std::ostream* os) { *os << c.name; }
};

TArray2D WithDuplicateRow(TArray2D a, std::size_t from, std::size_t to) {
    a[to] = a[from];
    return a;
}

// Row `to` becomes a mix of two others: the rank is one short, but rounding leaves a tiny
// singular value in place of the zero, which only the tolerance removes.
TArray2D WithMixedRow(TArray2D a, std::size_t to) {
    for (std::size_t k = 0; k < a[to].size(); ++k)
        a[to][k] = 0.3 * a[0][k] + 0.7 * a[1][k];
    return a;
}

class PenroseTest : public ::testing::TestWithParam<PenroseCase> {};

// The four identities that define the Moore-Penrose inverse, each within a few rounding errors
// of the quantities it compares.
TEST_P(PenroseTest, SatisfiesTheFourIdentities) {
    const TArray2D& a = GetParam().a;
    const TArray2D p = PseudoInverse(a);
    ASSERT_EQ(p.size(), a[0].size());
    for (const TArray1D& row : p)
        ASSERT_EQ(row.size(), a.size());
    const TArray2D ap = Multiply(a, p);
    const TArray2D pa = Multiply(p, a);
    const double scale = 1e-10 * std::max(1.0, MaxAbs(a) * MaxAbs(p));
    EXPECT_LE(MaxAbsDiff(Multiply(ap, a), a), scale * MaxAbs(a));
    EXPECT_LE(MaxAbsDiff(Multiply(pa, p), p), scale * MaxAbs(p));
    EXPECT_LE(MaxAbsDiff(Transpose(ap), ap), scale);
    EXPECT_LE(MaxAbsDiff(Transpose(pa), pa), scale);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, PenroseTest,
    ::testing::Values(PenroseCase{"LeadField19x30", test::LeadField(19, 30)},
                      PenroseCase{"MoreLeadsThanCentres", test::LeadField(6, 3)},
                      // Two leads on one site: equal rows, so the rank is one short.
                      PenroseCase{"TwoLeadsAtOneSite",
                                  WithDuplicateRow(test::LeadField(5, 8), 1, 3)},
                      PenroseCase{"MixedCentre", Transpose(WithMixedRow(test::LeadField(8, 5), 3))},
                      PenroseCase{"Zero", {{0, 0, 0}, {0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A lead that is a mix of two others (two leads at one site being the mix 1:0) adds no rank:
// with A = M B, M = [I; c'] stacking the identity on the mix c, B of full row rank,
// pinv(A) = pinv(B) (I - c c' / (1 + c'c)) [I, c]. Rounding leaves a tiny singular value in place
// of the zero; inverting it instead of dropping it would swamp the result.
TEST(PseudoInverse, DependentLeadSharesTheInverseOfItsSources) {
    struct Mix {
        const char* name;
        double a0, a1;
    };
    for (const Mix mix : {Mix{"same site", 0.0, 1.0}, Mix{"mixed", 0.3, 0.7}}) {
        SCOPED_TRACE(mix.name);
        const TArray2D b = test::LeadField(4, 8);
        TArray2D a = b;
        TArray1D dependent(8);
        for (std::size_t k = 0; k < 8; ++k)
            dependent[k] = mix.a0 * b[0][k] + mix.a1 * b[1][k];
        a.push_back(dependent);

        const TArray1D c{mix.a0, mix.a1, 0, 0};
        const double cc = mix.a0 * mix.a0 + mix.a1 * mix.a1;
        TArray2D n(4, TArray1D(5, 0.0));  // (I - c c' / (1 + c'c)) [I, c]
        for (std::size_t i = 0; i < 4; ++i) {
            for (std::size_t j = 0; j < 4; ++j)
                n[i][j] = (i == j ? 1.0 : 0.0) - c[i] * c[j] / (1 + cc);
            n[i][4] = c[i] - c[i] * cc / (1 + cc);
        }
        const TArray2D expected = Multiply(PseudoInverse(b), n);
        const TArray2D p = PseudoInverse(a);
        EXPECT_LE(MaxAbsDiff(p, expected), 1e-9 * MaxAbs(expected));
    }
}

TEST(PseudoInverse, KnownValues) {
    EXPECT_EQ(PseudoInverse({{2}}), (TArray2D{{0.5}}));
    EXPECT_EQ(PseudoInverse({{0, 0, 0}, {0, 0, 0}}), (TArray2D{{0, 0}, {0, 0}, {0, 0}}));
    // Two equal rows share the weight of one: each column is half the single row's inverse.
    const TArray2D p = PseudoInverse({{1, 2}, {1, 2}});
    EXPECT_NEAR(p[0][0], 0.1, 1e-15);
    EXPECT_NEAR(p[0][1], 0.1, 1e-15);
    EXPECT_NEAR(p[1][0], 0.2, 1e-15);
    EXPECT_NEAR(p[1][1], 0.2, 1e-15);
    EXPECT_TRUE(PseudoInverse({}).empty());
}

TEST(PseudoInverse, RefusesRaggedAndNonFiniteMatrices) {
    test::ExpectError([] { PseudoInverse({{1, 2}, {3}}); }, {"row 1", "1 values", "2"});
    test::ExpectError([] { PseudoInverse({{1, NaN}}); }, {"not a finite number"});
}

class ExchangeFilesTest : public ::testing::Test {
  protected:
    test::TempDir dir;
};

// The files keep "." and the general format whatever the user's separator, ";" only between
// values, CR LF after every line.
TEST_F(ExchangeFilesTest, WritesBothFilesInTheirFormatUnderACommaLocale) {
    const ScopedDecimalSeparator comma(',');
    const TArray2D a{{0.001, 1E-5, -2.5}, {1.5E-7, 123456.789, 4}};
    const TArray2D p = getInvMatr(a, dir.Path().string());
    EXPECT_EQ(dir.Read("matr1.csv"), "0.001;1E-5;-2.5\r\n1.5E-7;123456.789;4\r\n");

    EXPECT_EQ(p, PseudoInverse(a));
    const std::string result = dir.Read("matr2.csv");
    std::string expected;
    for (const TArray1D& row : p) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) expected += ';';
            expected += FormatGeneral(row[k], '.');
        }
        expected += "\r\n";
    }
    EXPECT_EQ(result, expected);
    EXPECT_EQ(result.find(','), std::string::npos);
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 3);
}

TEST_F(ExchangeFilesTest, ExactInverseReadsBackAsWritten) {
    getInvMatr({{4}}, dir.Path().string());
    EXPECT_EQ(dir.Read("matr1.csv"), "4\r\n");
    EXPECT_EQ(dir.Read("matr2.csv"), "0.25\r\n");
}

// A failed inverse leaves the lead field written and no result at all, so a result of an
// earlier call cannot be taken for this one's.
TEST_F(ExchangeFilesTest, FailureLeavesNoResultBehind) {
    dir.Write("matr2.csv", "stale\r\n");
    test::ExpectError(
        [&] {
            getInvMatr({{1, 2}, {3}}, dir.Path().string());
        },
        {"matr1.csv", "row 1"});
    EXPECT_EQ(dir.Read("matr1.csv"), "1;2\r\n3\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("matr2.csv")));

    test::ExpectError(
        [&] {
            getInvMatr({{1, NaN}}, dir.Path().string());
        },
        {"not a finite number"});
    EXPECT_FALSE(std::filesystem::exists(dir.File("matr2.csv")));
}

// The pair of an earlier model stays as it was when this one's cannot be written whole: the
// inverse is larger than the disk takes, or a folder stands at its name.
TEST_F(ExchangeFilesTest, AnEarlierPairStaysWhenTheNewOneCannotBeWritten) {
    // One row of 40 values: its inverse, 40 rows of one value, is the larger file.
    TArray2D a(1);
    for (int k = 1; k <= 40; ++k)
        a[0].push_back(k);
    const struct {
        const char* what;
        bool folderAtTheInverse;
        std::size_t limit;  // on file size while writing; 0: none
    } cases[] = {
        {"the disk fills while the inverse is written", false, 400},
        {"a folder stands at the inverse's name", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir here;
        here.Write("matr1.csv", "earlier lead field\r\n");
        if (c.folderAtTheInverse)
            std::filesystem::create_directories(here.Path() / "matr2.csv" / "inside");
        else
            here.Write("matr2.csv", "earlier inverse\r\n");
        {
            std::optional<test::FileSizeLimit> full;
            if (c.limit > 0) full.emplace(c.limit);
            test::ExpectError([&] { getInvMatr(a, here.Path().string()); }, {"matr2.csv"});
        }
        EXPECT_EQ(here.Read("matr1.csv"), "earlier lead field\r\n");
        if (!c.folderAtTheInverse) {
            EXPECT_EQ(here.Read("matr2.csv"), "earlier inverse\r\n");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(here.Path()), {}), 2);
    }
}

TEST_F(ExchangeFilesTest, UnwritableFolderRaisesNamingTheFile) {
    const std::string missing = dir.File("no such folder");
    test::ExpectError([&] { getInvMatr({{1}}, missing); }, {"matr1.csv"});
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace vexa
