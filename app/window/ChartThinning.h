// A line of many points as a screen can show it. Within one device pixel column a line draws a
// vertical stroke from its lowest to its highest point there, entered at the column's first point
// and left at its last, so those four points per column draw what all of them draw. The quality
// chart thins its lines so on screen: Qt Charts lays a changed line out whole, at a cost per
// point, and a run's lines can hold hundreds of thousands.
#pragma once

#include <QList>
#include <QPointF>
#include <cstddef>
#include <limits>
#include <vector>

#include "runs/ChartModel.h"

namespace vexa {

// Where x values fall on a plot: in device pixel column floor(Left + (x - Origin) * PerUnit).
struct TPixelColumns {
    double Origin = 0;   // x at the plot's left edge
    double PerUnit = 0;  // device pixels per unit of x
    double Left = 0;     // the plot's left edge, in device pixels
    double Width = 0;    // the plot's width, in device pixels

    // The most points a line thinned to these columns holds: four for every column the plot
    // touches, and the line's first point.
    std::size_t MostPoints() const;
    friend bool operator==(const TPixelColumns&, const TPixelColumns&) = default;
};

// The lowest and the highest point of any index range of a growing line, found in time
// logarithmic in its length, so that thinning costs the same however long the line has grown.
// Only points with finite coordinates count: Qt draws no line to the others. Of equal values
// the earlier point counts.
class TRangeExtremes {
  public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    struct TExtremes {
        std::size_t Lowest = kNone;
        std::size_t Highest = kNone;
    };

    // Takes in the points after those taken in before; earlier points must be as they were
    // (Forget otherwise).
    void Follow(const std::vector<TChartPoint>& points);
    // Points changed among those taken in: the next Follow takes in all of them again.
    void Forget();
    std::size_t Followed() const { return followed_; }
    // Every x taken in is finite, so the points are in ascending x.
    bool XFinite() const { return xFinite_; }
    // Of points [begin, end), taken in already; kNone for both when none counts.
    TExtremes Of(const std::vector<TChartPoint>& points, std::size_t begin, std::size_t end) const;

  private:
    // A binary tree over blocks of points, leaves last: node k covers nodes 2k and 2k + 1.
    std::vector<TExtremes> nodes_;
    std::size_t leaves_ = 0;
    std::size_t followed_ = 0;
    bool xFinite_ = true;
};

// Of points in ascending x with finite x values, taken in by extremes: the line's first point,
// then in every column the first, the lowest, the highest and the last point with finite
// coordinates, in their order. The first point stays even when its y is not finite, because Qt
// then starts the line from the plot's corner.
QList<QPointF> ThinToColumns(const std::vector<TChartPoint>& points, const TRangeExtremes& extremes,
                             const TPixelColumns& columns);

}  // namespace vexa
