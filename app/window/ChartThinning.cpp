/*
 * Reduces a chart line to the few points that draw the same pixels, column by device column.
 * TRangeExtremes keeps a segment tree over blocks of kBlock points holding the indices of the
 * lowest and highest drawable point. Follow extends the tree as points are appended, and Of
 * answers a range from partial blocks plus tree nodes. ThinToColumns walks the points one column
 * at a time, finds each column's end by a galloping search, and asks Of for that column's
 * extremes.
 */
#include "app/window/ChartThinning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace vexa {

namespace {

// Points per leaf of the extremes' tree: a range's partial leaves are read point by point.
constexpr std::size_t kBlock = 16;

// Points failing this are skipped as extremes and as a column's first or last point.
bool Drawable(const TChartPoint& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

using TExtremes = TRangeExtremes::TExtremes;
constexpr std::size_t kNone = TRangeExtremes::kNone;

// kNone loses to any index; on equal y the smaller index wins, so the earlier point counts.
std::size_t Lower(const std::vector<TChartPoint>& points, std::size_t a, std::size_t b) {
    if (a == kNone) return b;
    if (b == kNone) return a;
    const double ya = points[a].Y, yb = points[b].Y;
    return ya < yb || (ya == yb && a < b) ? a : b;
}

std::size_t Higher(const std::vector<TChartPoint>& points, std::size_t a, std::size_t b) {
    if (a == kNone) return b;
    if (b == kNone) return a;
    const double ya = points[a].Y, yb = points[b].Y;
    return ya > yb || (ya == yb && a < b) ? a : b;
}

TExtremes Merge(const std::vector<TChartPoint>& points, const TExtremes& a, const TExtremes& b) {
    return {Lower(points, a.Lowest, b.Lowest), Higher(points, a.Highest, b.Highest)};
}

// A point that is not drawable gives kNone for both, which Merge then ignores.
TExtremes Single(const std::vector<TChartPoint>& points, std::size_t i) {
    return Drawable(points[i]) ? TExtremes{i, i} : TExtremes{};
}

}  // namespace

std::size_t TPixelColumns::MostPoints() const {
    // ceil(Width) + 1 also covers a plot that starts part-way into a pixel: Width 100.5 gives 4 *
    // 102 + 1 = 409.
    return 4 * (static_cast<std::size_t>(std::ceil(Width)) + 1) + 1;
}

void TRangeExtremes::Forget() {
    nodes_.clear();
    leaves_ = 0;
    followed_ = 0;
    xFinite_ = true;
}

void TRangeExtremes::Follow(const std::vector<TChartPoint>& points) {
    // Fewer points than were taken in means the line was cut, so the tree starts over.
    if (followed_ > points.size()) Forget();
    if (followed_ == points.size()) return;
    const std::size_t blocks = (points.size() + kBlock - 1) / kBlock;
    // Leaves are rounded up to a power of two: 40 points make 3 blocks and 4 leaves, with nodes
    // 1..3 above leaves 4..7 and node 0 unused.
    if (blocks > leaves_) {  // a tree twice the size, built anew
        const std::size_t leaves = std::bit_ceil(blocks);
        Forget();
        leaves_ = leaves;
        nodes_.assign(2 * leaves_, TExtremes{});
    }
    const std::size_t from = followed_;
    for (std::size_t i = from; i < points.size(); ++i) {
        xFinite_ = xFinite_ && std::isfinite(points[i].X);
        TExtremes& leaf = nodes_[leaves_ + i / kBlock];
        leaf = Merge(points, leaf, Single(points, i));
    }
    // The changed leaves' ancestors, level by level.
    for (std::size_t low = (leaves_ + from / kBlock) / 2, high = (leaves_ + blocks - 1) / 2;
         low >= 1; low /= 2, high /= 2)
        for (std::size_t k = low; k <= high; ++k)
            nodes_[k] = Merge(points, nodes_[2 * k], nodes_[2 * k + 1]);
    followed_ = points.size();
}

TExtremes TRangeExtremes::Of(const std::vector<TChartPoint>& points, std::size_t begin,
                             std::size_t end) const {
    TExtremes result;
    std::size_t i = begin;
    for (; i < end && i % kBlock != 0; ++i)
        result = Merge(points, result, Single(points, i));
    if (i >= end) return result;
    // Whole blocks up to the one end falls in, from the tree's nodes that cover them.
    for (std::size_t low = leaves_ + i / kBlock, high = leaves_ + end / kBlock; low < high;
         low /= 2, high /= 2) {
        if (low % 2 == 1) result = Merge(points, result, nodes_[low++]);
        if (high % 2 == 1) result = Merge(points, result, nodes_[--high]);
    }
    // The tail runs from the start of end's block, point by point.
    for (i = std::max(i, end / kBlock * kBlock); i < end; ++i)
        result = Merge(points, result, Single(points, i));
    return result;
}

QList<QPointF> ThinToColumns(const std::vector<TChartPoint>& points, const TRangeExtremes& extremes,
                             const TPixelColumns& columns) {
    QList<QPointF> thinned;
    // Empty input yields an empty list; otherwise index 0 always goes first, drawable or not.
    if (points.empty()) return thinned;
    thinned.reserve(static_cast<qsizetype>(std::min(points.size(), columns.MostPoints())));
    const auto append = [&](std::size_t i) { thinned.append(QPointF(points[i].X, points[i].Y)); };
    append(0);
    const auto columnOf = [&](const TChartPoint& p) {
        return std::floor(columns.Left + (p.X - columns.Origin) * columns.PerUnit);
    };
    // Each pass handles one column [begin, end); ascending x makes every column a contiguous run.
    for (std::size_t begin = 0; begin < points.size();) {
        const double column = columnOf(points[begin]);
        const auto inColumn = [&](const TChartPoint& p) { return columnOf(p) <= column; };
        // The column ends where x leaves it: found by doubling steps, then halving them, so a
        // column costs the logarithm of its points.
        std::size_t low = begin + 1, high = low;
        // Probes begin + 1, 3, 6, 11, ... until a point leaves the column; the last gap [low,
        // high) then holds the boundary for partition_point.
        for (std::size_t step = 1; high < points.size() && inColumn(points[high]); step *= 2) {
            low = high + 1;
            high = low + step;
        }
        high = std::min(high, points.size());
        const auto endAt =
            std::partition_point(points.begin() + static_cast<std::ptrdiff_t>(low),
                                 points.begin() + static_cast<std::ptrdiff_t>(high), inColumn);
        // end is at least begin + 1, so each pass makes progress.
        const auto end = static_cast<std::size_t>(endAt - points.begin());

        // When no point in the column is drawable, first reaches end and the column adds nothing.
        std::size_t first = begin, last = end - 1;
        while (first < end && !Drawable(points[first]))
            ++first;
        while (last > first && !Drawable(points[last]))
            --last;
        if (first < end) {
            const TExtremes extreme = extremes.Of(points, begin, end);
            std::array<std::size_t, 4> kept{first, extreme.Lowest, extreme.Highest, last};
            // Sorting restores line order, and unique drops a point holding several roles: a
            // column with one drawable point adds just that point.
            std::sort(kept.begin(), kept.end());
            const auto keptEnd = std::unique(kept.begin(), kept.end());
            for (auto i = kept.begin(); i != keptEnd; ++i)
                if (*i != 0) append(*i);  // the line's first point is in already
        }
        begin = end;
    }
    return thinned;
}

}  // namespace vexa
