/*
 * Keeps the chart's series, title and axes, and reports each change to the single attached
 * observer. Points are placed by binary search so that they stay in x order. Each series carries a
 * back pointer to the chart that lists it, and the chart nulls those pointers whenever it drops
 * series. Points added after that are stored but reach no observer.
 */
#include "runs/ChartModel.h"

#include <algorithm>
#include <utility>

namespace vexa {

TChartSeries::~TChartSeries() = default;

void TChartSeries::AddXY(double x, double y) {
    // upper_bound with this value-first comparator finds the first point with a larger x. For
    // example, adding x = 2 to the xs 1, 2, 3 inserts at index 2, after the equal x.
    const auto at =
        std::upper_bound(points_.begin(), points_.end(), x,
                         [](double value, const TChartPoint& p) { return value < p.X; });
    // The index is taken before insert, which invalidates at.
    const std::size_t index = static_cast<std::size_t>(at - points_.begin());
    points_.insert(at, TChartPoint{x, y});
    // Only a series that is still in a chart with an observer reports its points.
    if (chart_ && chart_->observer_) chart_->observer_->PointInserted(*this, index);
}

void TChartSeries::Clear() {
    points_.clear();
    if (chart_ && chart_->observer_) chart_->observer_->SeriesCleared(*this);
}

TChartModel::TChartModel()
    : titleLines_{"Качество обучения"},
      leftAxis_{"R", false, 0.0, 1.0, TGridStyle::Dot},
      rightAxis_{"Err", true, 0.0, 0.0, TGridStyle::Dash},
      series1_(std::make_shared<TChartSeries>("Series1")) {
    // Series1 is linked without SeriesAdded, since no observer can be attached while the
    // constructor runs.
    series1_->chart_ = this;
    series_.push_back(series1_);
}

TChartModel::~TChartModel() {
    // Series outlive the chart when the application state still holds them.
    for (const auto& series : series_)
        series->chart_ = nullptr;
}

// Takes an argument-less observer member, so the layout and removal events share a single null
// check.
void TChartModel::Notify(void (TChartObserver::*event)()) const {
    if (observer_) (observer_->*event)();
}

void TChartModel::SetTitleLines(std::vector<std::string> lines) {
    titleLines_ = std::move(lines);
    Notify(&TChartObserver::LayoutChanged);
}

void TChartModel::SetLeftAxis(TChartAxis axis) {
    leftAxis_ = std::move(axis);
    Notify(&TChartObserver::LayoutChanged);
}

void TChartModel::SetRightAxis(TChartAxis axis) {
    rightAxis_ = std::move(axis);
    Notify(&TChartObserver::LayoutChanged);
}

std::shared_ptr<TChartSeries> TChartModel::AddSeries(std::string title, TVertAxis axis) {
    auto series = std::make_shared<TChartSeries>(std::move(title), axis);
    series->chart_ = this;
    series_.push_back(series);
    if (observer_) observer_->SeriesAdded(*series);
    return series;
}

void TChartModel::RemoveAllSeries() {
    // Back pointers are nulled first, so series still held elsewhere stop notifying this chart.
    for (const auto& series : series_)
        series->chart_ = nullptr;
    series_.clear();
    Notify(&TChartObserver::AllSeriesRemoved);
}

void TChartModel::Clear() {
    RemoveAllSeries();
    titleLines_.clear();
    // A default axis has no title, is automatic, spans 0 to 0 and uses a solid grid.
    leftAxis_ = TChartAxis{};
    rightAxis_ = TChartAxis{};
    Notify(&TChartObserver::LayoutChanged);
}

}  // namespace vexa
