// The quality chart on screen: draws the chart model (its title lines, the left "R" and right
// "Err" axes and the series in its list) and follows every change of it. Series leave the
// view when they leave the model's list; the model keeps their points.
#pragma once

#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <functional>
#include <optional>
#include <vector>

#include "app/window/ChartThinning.h"
#include "runs/ChartModel.h"

namespace vexa {

// Spaces the ticks of every value axis of the chart at round steps (1, 2 or 5 times a power of
// ten) as dense as its plot area lets the labels stand apart. Called whenever a range or the
// plot size changes.
void FitTicks(QChart& chart);

class TChartView : public QChartView, private TChartObserver {
    Q_OBJECT
  public:
    TChartView(TChartModel& model, QWidget* parent = nullptr);
    ~TChartView() override;

    TChartModel& Model() const { return model_; }
    QValueAxis* AxisX() const { return axisX_; }
    QValueAxis* AxisLeft() const { return axisLeft_; }
    QValueAxis* AxisRight() const { return axisRight_; }
    // The drawn counterpart of a series in the model's list; nullptr for any other. It holds
    // every point of the series, or, when the series has more points than the plot has room
    // for, the points that draw the same line at the plot's width (ThinToColumns).
    QLineSeries* Shown(const TChartSeries& series) const;

    // Points added to the model reach the drawn series, and the automatic axes take their
    // ranges, at the next event pass, or now: laying the chart out again after every point
    // would cost a run more than its learning. The run host flushes the chart before each event
    // pass, and pictures of the chart flush it before they are drawn. Thinned series are
    // thinned anew here when the plot's width or the x axis's range changed.
    void Flush();

    // While one lives, the drawn series hold every point, as the chart's pictures must; the
    // chart is flushed first. The screen's thinned lines come back when the last one ends.
    class TEveryPoint {
      public:
        explicit TEveryPoint(TChartView& view);
        ~TEveryPoint();
        TEveryPoint(const TEveryPoint&) = delete;
        TEveryPoint& operator=(const TEveryPoint&) = delete;

      private:
        TChartView& view_;
    };

    // Called with every key pressed while the chart has the focus.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void SeriesAdded(const TChartSeries& series) override;
    void AllSeriesRemoved() override;
    void PointInserted(const TChartSeries& series, std::size_t index) override;
    void SeriesCleared(const TChartSeries& series) override;
    void LayoutChanged() override;

    // The smallest and largest finite value seen.
    struct TExtent {
        double Min;
        double Max;
        TExtent();
        void Add(double v);
    };

    struct TShownSeries {
        const TChartSeries* Model;
        QLineSeries* Drawn;
        // The columns the drawn points were thinned to; none while they are every point.
        std::optional<TPixelColumns> ThinnedTo;
        TRangeExtremes Extremes;
    };

    void ApplyAxis(QValueAxis* axis, const TChartAxis& settings);
    // Automatic axes span the data of the series drawn against them: the extents grow with
    // each point and are recounted only when series leave or are emptied.
    void Extend(const TChartSeries& series, const TChartPoint& point);
    void RecountExtents();
    void ApplyRanges();
    // The series has points its drawn counterpart lacks: the chart is flushed at the next
    // event pass unless before.
    void PointsDue(const TChartSeries& series);
    void FlushLater();
    // The plot's device pixel columns along x; none before the plot has a width and a range.
    std::optional<TPixelColumns> Columns() const;
    // The columns a series is to be thinned to; none when it is drawn with every point.
    std::optional<TPixelColumns> ThinningOf(TShownSeries& shown,
                                            const std::optional<TPixelColumns>& columns);
    // Draws anew the series with points due and those whose thinning no longer fits.
    void Redraw();
    void Draw(TShownSeries& shown, const std::optional<TPixelColumns>& thinning);

    TChartModel& model_;
    QValueAxis* axisX_;
    QValueAxis* axisLeft_;
    QValueAxis* axisRight_;
    std::vector<TShownSeries> shown_;
    TExtent x_, left_, right_;
    std::vector<const TChartSeries*> pointsDue_;
    bool flushDue_ = false;
    int everyPointHolders_ = 0;
};

}  // namespace vexa
