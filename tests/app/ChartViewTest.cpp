// The chart on screen draws a few points per pixel column of its plot however many a run adds,
// and they draw what every point would draw; pictures and copies still carry every point.
#include "app/window/ChartView.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <cmath>
#include <map>

#include "app/window/ChartExport.h"
#include "runs/ChartModel.h"

namespace vexa {
namespace {

class ChartViewTest : public testing::Test {
  protected:
    ChartViewTest() : view(model) {
        model.RemoveAllSeries();
        view.resize(420, 166);  // as in the window's bottom panel
        view.show();
        QCoreApplication::processEvents();
    }

    // Values that jump from point to point, several points to an x, as statistics lines do.
    static void AddPoints(TChartSeries& series, int count, double fromX, double perPoint) {
        for (int i = 0; i < count; ++i)
            series.AddXY(fromX + std::floor(i * perPoint),
                         0.5 + 0.4 * std::sin(i * 0.37) * std::sin(i * 0.0011));
    }

    void EventPass() {
        view.Flush();
        QCoreApplication::processEvents();
    }

    QList<QPointF> Drawn(const TChartSeries& series) const { return view.Shown(series)->points(); }

    // The most points a series may draw: four to a device pixel column, and its first point.
    std::size_t MostDrawn() const {
        return 4 * (static_cast<std::size_t>(
                        std::ceil(view.chart()->plotArea().width() * view.devicePixelRatioF())) +
                    1) +
               1;
    }

    // Every drawn point is a point of the series, in order, and each device pixel column of
    // the plot as it is now has the series' first, lowest, highest and last point drawn.
    void ExpectDrawnLooksTheSame(const TChartSeries& series) const {
        const QList<QPointF> drawn = Drawn(series);
        const std::vector<TChartPoint>& points = series.Points();
        qsizetype next = 0;
        for (const TChartPoint& p : points)
            if (next < drawn.size() && drawn[next].x() == p.X && drawn[next].y() == p.Y) ++next;
        ASSERT_EQ(next, drawn.size()) << "a drawn point out of order or not in the series";

        const QRectF plot = view.chart()->plotArea();
        const double ratio = view.devicePixelRatioF();
        const double origin = view.AxisX()->min();
        const double perUnit = plot.width() * ratio / (view.AxisX()->max() - origin);
        struct TColumn {
            double First, Lowest, Highest, Last;
        };
        const auto columnsOf = [&](const auto& list, auto x, auto y) {
            std::map<double, TColumn> columns;
            for (const auto& p : list) {
                const double column = std::floor(plot.left() * ratio + (x(p) - origin) * perUnit);
                auto [at, fresh] = columns.try_emplace(column, TColumn{y(p), y(p), y(p), y(p)});
                at->second.Lowest = std::min(at->second.Lowest, y(p));
                at->second.Highest = std::max(at->second.Highest, y(p));
                at->second.Last = y(p);
            }
            return columns;
        };
        const auto expected = columnsOf(
            points, [](const TChartPoint& p) { return p.X; },
            [](const TChartPoint& p) { return p.Y; });
        const auto found = columnsOf(
            drawn, [](const QPointF& p) { return p.x(); }, [](const QPointF& p) { return p.y(); });
        ASSERT_EQ(found.size(), expected.size());
        for (const auto& [column, e] : expected) {
            const TColumn& f = found.at(column);
            EXPECT_EQ(f.First, e.First) << column;
            EXPECT_EQ(f.Lowest, e.Lowest) << column;
            EXPECT_EQ(f.Highest, e.Highest) << column;
            EXPECT_EQ(f.Last, e.Last) << column;
        }
    }

    TChartModel model;
    TChartView view;
};

TEST_F(ChartViewTest, ManyPointsAreDrawnAFewToAPixelColumnLookingTheSame) {
    const auto r = model.AddSeries("RLearn1_1");
    const auto err = model.AddSeries("ELearn1_1", TVertAxis::Right);
    AddPoints(*r, 200000, 0, 0.01);
    AddPoints(*err, 200000, 0, 0.002);
    EventPass();
    for (const auto* series : {r.get(), err.get()}) {
        SCOPED_TRACE(series->Title());
        EXPECT_LE(static_cast<std::size_t>(Drawn(*series).size()), MostDrawn());
        ExpectDrawnLooksTheSame(*series);
    }
}

TEST_F(ChartViewTest, ThinningFollowsThePlotsWidthAndTheXRange) {
    const auto r = model.AddSeries("RLearn1_1");
    AddPoints(*r, 50000, 0, 0.01);
    EventPass();
    const qsizetype narrow = Drawn(*r).size();

    view.resize(900, 300);  // the window's own events take the new width in
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    EXPECT_GT(Drawn(*r).size(), narrow);
    ExpectDrawnLooksTheSame(*r);

    AddPoints(*r, 1000, 2000, 0.5);  // the x axis grows fourfold
    EventPass();
    ExpectDrawnLooksTheSame(*r);
    EXPECT_LE(static_cast<std::size_t>(Drawn(*r).size()), MostDrawn());

    r->AddXY(250.5, 7.0);  // among the points already taken in
    r->AddXY(1200.5, -3.0);
    EventPass();
    ExpectDrawnLooksTheSame(*r);
    EXPECT_TRUE(Drawn(*r).contains(QPointF(250.5, 7.0)));
}

TEST_F(ChartViewTest, FewPointsAreDrawnAsTheyAre) {
    const auto r = model.AddSeries("RLearn1_1");
    AddPoints(*r, 1000, 0, 1.0);
    ASSERT_LT(r->Count(), MostDrawn());
    EventPass();
    const QList<QPointF> drawn = Drawn(*r);
    ASSERT_EQ(drawn.size(), 1000);
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].x(), r->Points()[i].X);
        EXPECT_EQ(drawn[i].y(), r->Points()[i].Y);
    }
}

// Qt makes every tick of an axis's step as soon as its range is set: a range grown a thousand
// times past its step in one pass must not make thousands of ticks, each a label and a line.
TEST_F(ChartViewTest, ARangeGrownFarInOnePassMakesNoThousandsOfTicks) {
    const auto r = model.AddSeries("RLearn1_1");
    r->AddXY(0, 0.5);
    r->AddXY(1, 0.5);
    EventPass();  // ticks spaced for 0 .. 1
    const qsizetype items = view.scene()->items().size();
    r->AddXY(2000, 0.5);
    view.Flush();
    EXPECT_LT(view.scene()->items().size(), items + 200);
}

// Qt writes a line series to SVG as one polyline per segment, in the series' colour.
int SegmentsOfColour(const QByteArray& svg, const QColor& colour) {
    const QString text = QString::fromUtf8(svg);
    const QString group = QStringLiteral("stroke=\"%1\"").arg(colour.name());
    int segments = 0;
    for (qsizetype at = text.indexOf(group); at >= 0; at = text.indexOf(group, at + 1)) {
        const qsizetype end = text.indexOf(QStringLiteral("</g>"), at);
        segments += static_cast<int>(text.mid(at, end - at).count(QStringLiteral("<polyline")));
    }
    return segments;
}

TEST_F(ChartViewTest, PicturesAndCopiesCarryEveryPointWhileTheScreenShowsFewer) {
    const auto r = model.AddSeries("RLearn1_1");
    AddPoints(*r, 20000, 0, 0.05);
    EventPass();
    const QColor colour = view.Shown(*r)->pen().color();
    ASSERT_LT(static_cast<std::size_t>(Drawn(*r).size()), MostDrawn());

    EXPECT_EQ(SegmentsOfColour(RenderChartSvg(view, kChartPictureSize), colour), 20000 - 1);
    EXPECT_LE(static_cast<std::size_t>(Drawn(*r).size()), MostDrawn());

    QGuiApplication::clipboard()->clear();
    CopyChartToClipboard(view);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(SegmentsOfColour(mime->data("image/svg+xml"), colour), 20000 - 1);
    EXPECT_LE(static_cast<std::size_t>(Drawn(*r).size()), MostDrawn());
    ExpectDrawnLooksTheSame(*r);
}

}  // namespace
}  // namespace vexa
