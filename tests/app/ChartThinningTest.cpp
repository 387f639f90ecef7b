// Thinning must keep exactly what a line draws per pixel column, for any grouping of points into
// columns and wherever the tree's blocks split them.
#include "app/window/ChartThinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace vexa {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A point is drawable only when both coordinates are finite. The by-hand references below skip
// every other point: the NaN and minus-infinity y values NoisyLine mixes in, and the NaN x written
// in one test.
bool Drawable(const TChartPoint& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// Points in ascending x with repeated x values and jumpy y values, some of them not finite.
std::vector<TChartPoint> NoisyLine(std::size_t count, unsigned seed, double nonFiniteShare) {
    // Seeded, so each seed gives the same line on every run and a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TChartPoint> points;
    double x = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Only about 30% of steps move x, by up to 3, so runs of neighbours share an x value and x
        // never falls.
        if (unit(random) < 0.3) x += unit(random) * 3;
        // y is rounded to tenths in [0, 5], e.g. 0.437 × 50 = 21.85, rounded 22, gives 2.2, so
        // equal y values are common.
        double y = std::round(unit(random) * 50) / 10;  // ties among the values
        if (unit(random) < nonFiniteShare) y = unit(random) < 0.5 ? kNaN : -kInf;
        points.push_back({x, y});
    }
    return points;
}

// The reference extremes of [begin, end), found by a plain scan. The strict comparisons keep the
// earliest index among equal y values, and kNone stays when the range is empty or holds no
// drawable point.
TRangeExtremes::TExtremes ExtremesByHand(const std::vector<TChartPoint>& points, std::size_t begin,
                                         std::size_t end) {
    TRangeExtremes::TExtremes e;
    for (std::size_t i = begin; i < end; ++i) {
        if (!Drawable(points[i])) continue;
        if (e.Lowest == TRangeExtremes::kNone || points[i].Y < points[e.Lowest].Y) e.Lowest = i;
        if (e.Highest == TRangeExtremes::kNone || points[i].Y > points[e.Highest].Y) e.Highest = i;
    }
    return e;
}

TEST(RangeExtremesTest, EveryRangeOfALineTakenInPieceByPiece) {
    const std::vector<TChartPoint> all = NoisyLine(300, 1, 0.1);
    std::vector<TChartPoint> points;
    TRangeExtremes extremes;
    // Pieces across the blocks' edges and the tree's growth.
    for (const std::size_t length : {1u, 2u, 15u, 16u, 17u, 33u, 64u, 65u, 200u, 300u}) {
        // Each length extends the same prefix of `all`, so Follow takes in only the points added
        // since the last call. Every range, empty ones included, is then checked against the scan.
        points.assign(all.begin(), all.begin() + length);
        extremes.Follow(points);
        ASSERT_EQ(extremes.Followed(), length);
        for (std::size_t begin = 0; begin < length; ++begin)
            for (std::size_t end = begin; end <= length; ++end) {
                const auto expected = ExtremesByHand(points, begin, end);
                const auto found = extremes.Of(points, begin, end);
                ASSERT_EQ(found.Lowest, expected.Lowest) << begin << ".." << end;
                ASSERT_EQ(found.Highest, expected.Highest) << begin << ".." << end;
            }
    }
    // NoisyLine never makes x non-finite, so XFinite stays true.
    EXPECT_TRUE(extremes.XFinite());
}

TEST(RangeExtremesTest, ForgottenPointsAreTakenInAnew) {
    std::vector<TChartPoint> points = NoisyLine(100, 2, 0.0);
    TRangeExtremes extremes;
    extremes.Follow(points);
    // These points were already taken in; Forget makes the next Follow read them all again, so the
    // new minimum at 40 and maximum at 61 are found.
    points[40].Y = -100;  // as after an insertion among them
    points[60].X = kNaN;
    points[61].Y = 100;
    extremes.Forget();
    extremes.Follow(points);
    EXPECT_EQ(extremes.Of(points, 0, 100).Lowest, 40u);
    EXPECT_EQ(extremes.Of(points, 0, 100).Highest, 61u);
    // The NaN x at 60 turns XFinite false.
    EXPECT_FALSE(extremes.XFinite());
    // No Forget here: Follow must cope with a shorter vector on its own, and the NaN x at 60 drops
    // out with it.
    points.resize(50);  // a cleared and refilled series
    extremes.Follow(points);
    EXPECT_EQ(extremes.Followed(), 50u);
    EXPECT_TRUE(extremes.XFinite());
}

// What a line draws in each column, found point by point.
struct TColumnByHand {
    // Indices of the first, lowest, highest and last drawable point of one column; equal y values
    // keep the earliest.
    std::size_t First = 0, Lowest = 0, Highest = 0, Last = 0;
};

std::map<double, TColumnByHand> ColumnsByHand(const std::vector<TChartPoint>& points,
                                              const TPixelColumns& columns) {
    std::map<double, TColumnByHand> found;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TChartPoint& p = points[i];
        if (!Drawable(p)) continue;
        // E.g. Left 0, Origin 0, PerUnit 0.5: x = 3.4 gives 1.7, so column 1.
        const double column = std::floor(columns.Left + (p.X - columns.Origin) * columns.PerUnit);
        // A new column seeds all four indices with its first point; later points update Last and
        // any strictly lower or higher y.
        auto [at, fresh] = found.try_emplace(column, TColumnByHand{i, i, i, i});
        TColumnByHand& c = at->second;
        c.Last = i;
        if (p.Y < points[c.Lowest].Y) c.Lowest = i;
        if (p.Y > points[c.Highest].Y) c.Highest = i;
    }
    return found;
}

QList<QPointF> Thin(const std::vector<TChartPoint>& points, const TPixelColumns& columns) {
    TRangeExtremes extremes;
    extremes.Follow(points);
    return ThinToColumns(points, extremes, columns);
}

TEST(ChartThinningTest, KeepsTheFirstPointAndEachColumnsFirstLowestHighestAndLastInOrder) {
    struct TCase {
        const char* Name;
        std::size_t Count;
        double NonFiniteShare;
        TPixelColumns Columns;
    };
    const TCase cases[] = {
        {"many points a column", 20000, 0.0, {0.0, 0.5, 63.7, 300.0}},
        {"about one point a column", 3000, 0.0, {0.0, 1.0, 10.25, 2000.0}},
        {"columns of a fine screen", 5000, 0.0, {-3.0, 2.6, 0.5, 1000.0}},
        {"points that Qt does not draw", 5000, 0.2, {0.0, 0.3, 0.0, 300.0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TChartPoint> points = NoisyLine(c.Count, 3, c.NonFiniteShare);
        // Index 0 is always expected, drawable or not.
        std::vector<std::size_t> expected{0};
        for (const auto& [column, kept] : ColumnsByHand(points, c.Columns)) {
            // std::map walks columns in ascending order, which matches point order since x never
            // falls. Sorting puts a column's four indices in line order, and comparing with the
            // last kept index drops repeats: First = Lowest = 5, Highest = Last = 7 gives 5, 7.
            std::vector<std::size_t> four{kept.First, kept.Lowest, kept.Highest, kept.Last};
            std::sort(four.begin(), four.end());
            for (std::size_t i : four)
                if (i != expected.back()) expected.push_back(i);
        }
        QList<QPointF> expectedPoints;
        for (std::size_t i : expected)
            expectedPoints.append(QPointF(points[i].X, points[i].Y));
        const QList<QPointF> thinned = Thin(points, c.Columns);
        ASSERT_EQ(thinned.size(), expectedPoints.size());
        for (qsizetype i = 0; i < thinned.size(); ++i) {
            // QPointF's == is fuzzy and false for NaN.
            ASSERT_EQ(thinned[i].x(), expectedPoints[i].x()) << i;
            // NaN y cannot be compared, but minus infinity can and is checked.
            if (!std::isnan(expectedPoints[i].y())) {
                ASSERT_EQ(thinned[i].y(), expectedPoints[i].y()) << i;
            }
        }
    }
}

TEST(ChartThinningTest, ALineStartingWithAnUndrawablePointKeepsIt) {
    std::vector<TChartPoint> points = NoisyLine(2000, 4, 0.0);
    points[0].Y = kNaN;
    const QList<QPointF> thinned = Thin(points, {0.0, 0.5, 0.0, 300.0});
    ASSERT_GE(thinned.size(), 2);
    EXPECT_TRUE(std::isnan(thinned[0].y()));
    // Share 0.0 makes every other point drawable, so point 1 is the first drawable one.
    EXPECT_EQ(thinned[1].x(), points[1].X);  // the first drawable point
    EXPECT_EQ(thinned[1].y(), points[1].Y);
}

TEST(ChartThinningTest, ThinnedLinesStayWithinTheMostPointsOfTheirColumns) {
    const TPixelColumns columns{0.0, 0.0, 0.0, 300.0};
    for (const std::size_t count : {10000u, 100000u}) {
        std::vector<TChartPoint> points = NoisyLine(count, 5, 0.0);
        TPixelColumns fitted = columns;
        // PerUnit is chosen so the last x lands at Width, spreading the whole line over the
        // columns; MostPoints is the bound the thinned count must not pass.
        fitted.PerUnit = columns.Width / points.back().X;  // the whole line across the plot
        EXPECT_LE(static_cast<std::size_t>(Thin(points, fitted).size()), fitted.MostPoints());
    }
}

}  // namespace
}  // namespace vexa
