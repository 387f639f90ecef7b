// The quality chart as the runs see it: line series of (x, y) points drawn against the left
// axis "R" or the right axis "Err", the chart's title lines and its axes. The program's chart
// view observes this model and draws it; runs and tests use it without any display.
//
// Series are shared: the chart's list holds the series it shows, and the runs keep their
// current series in the application state. Taking the series out of the chart (ClearGraph, the
// start of a run) or clearing it completely leaves every series alive for whoever still refers
// to it; points added to a series that is no longer in the chart are kept but not drawn.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

class TChartModel;

enum class TVertAxis { Left, Right };
enum class TGridStyle { Solid, Dot, Dash };

struct TChartPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TChartPoint&, const TChartPoint&) = default;
};

struct TChartAxis {
    std::string Title;
    // An automatic axis spans the data of its series; otherwise Minimum .. Maximum.
    bool Automatic = true;
    double Minimum = 0;
    double Maximum = 0;
    TGridStyle Grid = TGridStyle::Solid;
    friend bool operator==(const TChartAxis&, const TChartAxis&) = default;
};

class TChartSeries {
  public:
    explicit TChartSeries(std::string title = {}, TVertAxis axis = TVertAxis::Left)
        : title_(std::move(title)), axis_(axis) {}
    TChartSeries(const TChartSeries&) = delete;
    TChartSeries& operator=(const TChartSeries&) = delete;
    ~TChartSeries();

    // The legend text.
    const std::string& Title() const { return title_; }
    TVertAxis VertAxis() const { return axis_; }
    // Points stay ordered by ascending x: a point goes after every point whose x is not
    // greater, so points added in x order are simply appended.
    const std::vector<TChartPoint>& Points() const { return points_; }
    std::size_t Count() const { return points_.size(); }

    void AddXY(double x, double y);
    void Clear();

    // The chart that shows the series; nullptr once it was taken out.
    TChartModel* Chart() const { return chart_; }

  private:
    friend class TChartModel;

    std::string title_;
    TVertAxis axis_;
    std::vector<TChartPoint> points_;
    TChartModel* chart_ = nullptr;
};

// What the chart view needs to hear to stay in step with the model.
class TChartObserver {
  public:
    virtual ~TChartObserver() = default;
    virtual void SeriesAdded(const TChartSeries& series) = 0;
    // Every series left the chart's list (RemoveAllSeries, Clear).
    virtual void AllSeriesRemoved() = 0;
    // A point of a series in the chart, inserted at the given position of its points.
    virtual void PointInserted(const TChartSeries& series, std::size_t index) = 0;
    virtual void SeriesCleared(const TChartSeries& series) = 0;
    // Title lines or axis settings changed.
    virtual void LayoutChanged() = 0;
};

class TChartModel {
  public:
    // The chart as the window starts with it: the title "Качество обучения", the left axis
    // "R" fixed to 0 .. 1 with a dotted grid, the right axis "Err" automatic with a dashed grid,
    // and the empty series Series1 in the list.
    TChartModel();
    TChartModel(const TChartModel&) = delete;
    TChartModel& operator=(const TChartModel&) = delete;
    ~TChartModel();

    // At most one observer (the chart view); nullptr detaches it.
    void SetObserver(TChartObserver* observer) { observer_ = observer; }

    const std::vector<std::string>& TitleLines() const { return titleLines_; }
    void SetTitleLines(std::vector<std::string> lines);
    const TChartAxis& LeftAxis() const { return leftAxis_; }
    const TChartAxis& RightAxis() const { return rightAxis_; }
    void SetLeftAxis(TChartAxis axis);
    void SetRightAxis(TChartAxis axis);

    // The series the window was built with; it stays referable after the chart drops it.
    const std::shared_ptr<TChartSeries>& Series1() const { return series1_; }
    // The series shown, in the order they were added.
    const std::vector<std::shared_ptr<TChartSeries>>& SeriesList() const { return series_; }

    // A new, empty line series appended to the chart's list.
    std::shared_ptr<TChartSeries> AddSeries(std::string title = {},
                                            TVertAxis axis = TVertAxis::Left);
    // Takes every series out of the list; the series themselves stay as they are.
    void RemoveAllSeries();
    // The complete clear: every series leaves the list, the title has no lines and both axes
    // return to the defaults (no title, automatic, solid grid), so "R" is no longer fixed.
    void Clear();

  private:
    friend class TChartSeries;
    void Notify(void (TChartObserver::*event)()) const;

    std::vector<std::string> titleLines_;
    TChartAxis leftAxis_;
    TChartAxis rightAxis_;
    std::vector<std::shared_ptr<TChartSeries>> series_;
    std::shared_ptr<TChartSeries> series1_;
    TChartObserver* observer_ = nullptr;
};

}  // namespace vexa
