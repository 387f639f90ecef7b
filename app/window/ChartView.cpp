#include "app/window/ChartView.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QLegend>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::PenStyle PenStyle(TGridStyle style) {
    switch (style) {
        case TGridStyle::Dot:
            return Qt::DotLine;
        case TGridStyle::Dash:
            return Qt::DashLine;
        case TGridStyle::Solid:
            break;
    }
    return Qt::SolidLine;
}

// The round step nearest above raw: 1, 2 or 5 times a power of ten.
double RoundStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= raw) return factor * power;
    return 10.0 * power;
}

// Sets an axis's range. Qt makes and lays out every tick of the axis's step at once, so a range
// grown far past its step (0 .. 20000 at a step of 0.2, as when one event pass brings a run's
// first many points) would hold the window for minutes before FitTicks spaces the ticks anew:
// the step is widened first.
void SetRange(QValueAxis& axis, double min, double max) {
    constexpr double kMostTicks = 100;
    const double span = max - min;
    if (axis.tickType() == QValueAxis::TicksDynamic && span / axis.tickInterval() > kMostTicks)
        axis.setTickInterval(RoundStep(span / 10));
    axis.setRange(min, max);
}

// The entry of a series in a list of shown series; nullptr when it has none.
template <class TShownList>
auto FindShown(TShownList& list, const TChartSeries& series) -> decltype(&list.front()) {
    for (auto& shown : list)
        if (shown.Model == &series) return &shown;
    return nullptr;
}

QList<QPointF> DrawnPoints(const TChartSeries& series) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(series.Count()));
    for (const TChartPoint& p : series.Points())
        points.append(QPointF(p.X, p.Y));
    return points;
}

}  // namespace

void FitTicks(QChart& chart) {
    // Room per label along each direction, in pixels.
    constexpr double kVerticalSpacing = 30.0;
    constexpr double kHorizontalSpacing = 70.0;
    const QRectF plot = chart.plotArea();
    for (QAbstractAxis* axis : chart.axes()) {
        auto* value = qobject_cast<QValueAxis*>(axis);
        if (!value) continue;
        const bool vertical = value->orientation() == Qt::Vertical;
        const double length = vertical ? plot.height() : plot.width();
        const double span = value->max() - value->min();
        if (!(span > 0) || !std::isfinite(span)) continue;
        const double labels =
            std::max(1.0, std::floor(length / (vertical ? kVerticalSpacing : kHorizontalSpacing)));
        const double step = RoundStep(span / labels);
        value->setTickType(QValueAxis::TicksDynamic);
        if (value->tickAnchor() != 0.0) value->setTickAnchor(0.0);
        if (value->tickInterval() != step) value->setTickInterval(step);
    }
}

TChartView::TExtent::TExtent()
    : Min(std::numeric_limits<double>::infinity()), Max(-std::numeric_limits<double>::infinity()) {}

void TChartView::TExtent::Add(double v) {
    if (!std::isfinite(v)) return;
    Min = std::min(Min, v);
    Max = std::max(Max, v);
}

TChartView::TChartView(TChartModel& model, QWidget* parent)
    // Given its chart at once: a view made without one makes a default chart of its own,
    // which setChart would then leave unowned.
    : QChartView(new QChart, parent),
      model_(model),
      axisX_(new QValueAxis),
      axisLeft_(new QValueAxis),
      axisRight_(new QValueAxis) {
    QChart* chart = this->chart();  // owned by the view
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocalizeNumbers(true);
    // The chart shares a 166-pixel panel with the log: no room to spare around it.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 2, 4, 2));
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisLeft_, Qt::AlignLeft);
    chart->addAxis(axisRight_, Qt::AlignRight);
    // Localised labels need a precision in the format: up to 7 digits for cycle and step
    // counters, 4 for R and errors.
    axisX_->setLabelFormat("%.7g");
    axisLeft_->setLabelFormat("%.4g");
    axisRight_->setLabelFormat("%.4g");
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    // Thinned lines follow the columns of the plot.
    connect(chart, &QChart::plotAreaChanged, this, [this] { FlushLater(); });
    connect(axisX_, &QValueAxis::rangeChanged, this, [this] { FlushLater(); });
    LayoutChanged();
    for (const auto& series : model_.SeriesList())
        SeriesAdded(*series);
    model_.SetObserver(this);
}

TChartView::~TChartView() {
    model_.SetObserver(nullptr);
}

QLineSeries* TChartView::Shown(const TChartSeries& series) const {
    const auto* shown = FindShown(shown_, series);
    return shown ? shown->Drawn : nullptr;
}

void TChartView::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown) OnKeyDown(event->key(), event->modifiers());
    QChartView::keyPressEvent(event);
}

void TChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    FitTicks(*chart());
}

void TChartView::SeriesAdded(const TChartSeries& series) {
    auto* line = new QLineSeries;
    line->setName(Utf8(series.Title()));
    for (const TChartPoint& p : series.Points())
        Extend(series, p);
    chart()->addSeries(line);  // the chart owns it now
    line->attachAxis(axisX_);
    line->attachAxis(series.VertAxis() == TVertAxis::Right ? axisRight_ : axisLeft_);
    shown_.push_back(TShownSeries{&series, line, std::nullopt, {}});
    ApplyRanges();
    Draw(shown_.back(), ThinningOf(shown_.back(), Columns()));
}

void TChartView::AllSeriesRemoved() {
    chart()->removeAllSeries();  // deletes the drawn series; the model keeps its own
    shown_.clear();
    pointsDue_.clear();
    RecountExtents();
}

void TChartView::PointInserted(const TChartSeries& series, std::size_t index) {
    auto* shown = FindShown(shown_, series);
    if (!shown) return;
    // A point among those the extremes took in moves them all.
    if (index < shown->Extremes.Followed()) shown->Extremes.Forget();
    Extend(series, series.Points()[index]);
    PointsDue(series);
}

void TChartView::SeriesCleared(const TChartSeries& series) {
    if (auto* shown = FindShown(shown_, series)) {
        shown->Drawn->clear();
        shown->ThinnedTo.reset();
        shown->Extremes.Forget();
    }
    std::erase(pointsDue_, &series);
    RecountExtents();
}

void TChartView::ApplyAxis(QValueAxis* axis, const TChartAxis& settings) {
    axis->setTitleText(Utf8(settings.Title));
    QPen grid = axis->gridLinePen();
    grid.setStyle(PenStyle(settings.Grid));
    axis->setGridLinePen(grid);
    if (!settings.Automatic) SetRange(*axis, settings.Minimum, settings.Maximum);
}

void TChartView::LayoutChanged() {
    QStringList lines;
    for (const std::string& line : model_.TitleLines())
        lines << Utf8(line).toHtmlEscaped();
    chart()->setTitle(lines.join("<br>"));
    ApplyAxis(axisLeft_, model_.LeftAxis());
    ApplyAxis(axisRight_, model_.RightAxis());
    ApplyRanges();
}

void TChartView::Extend(const TChartSeries& series, const TChartPoint& point) {
    x_.Add(point.X);
    (series.VertAxis() == TVertAxis::Right ? right_ : left_).Add(point.Y);
}

void TChartView::RecountExtents() {
    x_ = left_ = right_ = TExtent();
    for (const TShownSeries& shown : shown_)
        for (const TChartPoint& p : shown.Model->Points())
            Extend(*shown.Model, p);
    ApplyRanges();
}

void TChartView::PointsDue(const TChartSeries& series) {
    if (std::find(pointsDue_.begin(), pointsDue_.end(), &series) == pointsDue_.end())
        pointsDue_.push_back(&series);
    FlushLater();
}

void TChartView::FlushLater() {
    if (flushDue_) return;
    flushDue_ = true;
    QMetaObject::invokeMethod(this, &TChartView::Flush, Qt::QueuedConnection);
}

void TChartView::Flush() {
    if (!flushDue_) return;
    ApplyRanges();  // first: the thinning follows the x axis's range
    flushDue_ = false;
    Redraw();
}

std::optional<TPixelColumns> TChartView::Columns() const {
    const QRectF plot = chart()->plotArea();
    const double span = axisX_->max() - axisX_->min();
    if (!(plot.width() >= 1.0) || !(span > 0.0) || !std::isfinite(span)) return std::nullopt;
    const double ratio = devicePixelRatioF();
    return TPixelColumns{axisX_->min(), plot.width() * ratio / span, plot.left() * ratio,
                         plot.width() * ratio};
}

std::optional<TPixelColumns> TChartView::ThinningOf(TShownSeries& shown,
                                                    const std::optional<TPixelColumns>& columns) {
    if (everyPointHolders_ > 0 || !columns || shown.Model->Count() <= columns->MostPoints())
        return std::nullopt;
    shown.Extremes.Follow(shown.Model->Points());
    // An x that is not finite leaves the points' order by x unsure: drawn as they are.
    if (!shown.Extremes.XFinite()) return std::nullopt;
    return columns;
}

void TChartView::Redraw() {
    const std::optional<TPixelColumns> columns = Columns();
    for (TShownSeries& shown : shown_) {
        const std::optional<TPixelColumns> thinning = ThinningOf(shown, columns);
        const bool pointsDue =
            std::find(pointsDue_.begin(), pointsDue_.end(), shown.Model) != pointsDue_.end();
        if (pointsDue || thinning != shown.ThinnedTo) Draw(shown, thinning);
    }
    pointsDue_.clear();
}

// One replacement per series: a drawn series lays its whole line out for every change.
void TChartView::Draw(TShownSeries& shown, const std::optional<TPixelColumns>& thinning) {
    shown.Drawn->replace(thinning ? ThinToColumns(shown.Model->Points(), shown.Extremes, *thinning)
                                  : DrawnPoints(*shown.Model));
    shown.ThinnedTo = thinning;
}

TChartView::TEveryPoint::TEveryPoint(TChartView& view) : view_(view) {
    view_.Flush();
    if (++view_.everyPointHolders_ == 1) view_.Redraw();
}

TChartView::TEveryPoint::~TEveryPoint() {
    if (--view_.everyPointHolders_ == 0) view_.Redraw();
}

void TChartView::ApplyRanges() {
    const auto apply = [](QValueAxis* axis, const TExtent& extent) {
        // No data shows 0 .. 1; a single value, a unit around it.
        double min = 0.0, max = 1.0;
        if (extent.Min < extent.Max) {
            min = extent.Min;
            max = extent.Max;
        } else if (extent.Min == extent.Max) {
            min = extent.Min - 0.5;
            max = extent.Max + 0.5;
        }
        if (axis->min() != min || axis->max() != max) SetRange(*axis, min, max);
    };
    apply(axisX_, x_);
    if (model_.LeftAxis().Automatic) apply(axisLeft_, left_);
    if (model_.RightAxis().Automatic) apply(axisRight_, right_);
    FitTicks(*chart());
}

}  // namespace vexa
