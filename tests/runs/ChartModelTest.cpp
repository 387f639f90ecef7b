/*
 * Tests of the chart model behind the learning-quality chart: its starting title, axes and single
 * series, how series keep points ordered by x, and what an observer set with SetObserver is told.
 * They also cover how series detach from a chart that removes, clears or outlives them. The
 * recording observer turns each notification into a text line, so a test can compare the whole
 * sequence of events at once.
 */
#include "runs/ChartModel.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Records what a chart view would be told.
class RecordingObserver : public TChartObserver {
  public:
    // Each callback appends one line to events; the order of lines is the order of notifications.
    void SeriesAdded(const TChartSeries& s) override { events.push_back("add " + s.Title()); }
    void AllSeriesRemoved() override { events.push_back("remove all"); }
    void PointInserted(const TChartSeries& s, std::size_t index) override {
        events.push_back("point " + s.Title() + " " + std::to_string(index));
    }
    void SeriesCleared(const TChartSeries& s) override { events.push_back("clear " + s.Title()); }
    void LayoutChanged() override { events.push_back("layout"); }
    std::vector<std::string> events;
};

TEST(ChartModelTest, StartsAsTheWindowShowsIt) {
    TChartModel chart;
    // Cyrillic title text is compared byte for byte, so the source file's encoding matters.
    EXPECT_EQ(chart.TitleLines(), std::vector<std::string>{"Качество обучения"});
    EXPECT_EQ(chart.LeftAxis(), (TChartAxis{"R", false, 0.0, 1.0, TGridStyle::Dot}));
    EXPECT_EQ(chart.RightAxis().Title, "Err");
    EXPECT_TRUE(chart.RightAxis().Automatic);
    EXPECT_EQ(chart.RightAxis().Grid, TGridStyle::Dash);
    ASSERT_EQ(chart.SeriesList().size(), 1u);
    EXPECT_EQ(chart.SeriesList()[0], chart.Series1());
    EXPECT_EQ(chart.Series1()->Title(), "Series1");
    EXPECT_EQ(chart.Series1()->Chart(), &chart);
}

TEST(ChartModelTest, SeriesKeepPointsInAscendingX) {
    TChartModel chart;
    RecordingObserver observer;
    chart.SetObserver(&observer);
    auto err = chart.AddSeries("ELearn1_1", TVertAxis::Right);
    EXPECT_EQ(err->VertAxis(), TVertAxis::Right);
    err->AddXY(0, 0.5);
    err->AddXY(2, 0.3);
    err->AddXY(1, 0.4);  // goes between
    err->AddXY(2, 0.2);  // after the equal x
    EXPECT_EQ(err->Points(), (std::vector<TChartPoint>{{0, 0.5}, {1, 0.4}, {2, 0.3}, {2, 0.2}}));
    // Indexes are insert positions: x=1 lands between 0 and 2 at index 1, and the second x=2 goes
    // after the equal x, at index 3 of {0, 1, 2, 2}.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"add ELearn1_1", "point ELearn1_1 0", "point ELearn1_1 1",
                                        "point ELearn1_1 1", "point ELearn1_1 3"}));
}

TEST(ChartModelTest, RemovingAllSeriesKeepsThemAliveAndLaterPointsUnshown) {
    TChartModel chart;
    RecordingObserver observer;
    chart.SetObserver(&observer);
    auto r = chart.AddSeries("RLearn1_1");
    r->AddXY(0, 0.9);
    chart.RemoveAllSeries();
    EXPECT_TRUE(chart.SeriesList().empty());
    EXPECT_EQ(r->Chart(), nullptr);
    EXPECT_EQ(chart.Series1()->Chart(), nullptr);
    observer.events.clear();
    // A detached series still takes points and clears, but tells no observer, since it no longer
    // has a chart.
    r->AddXY(1, 0.8);  // the run keeps writing
    r->Clear();
    EXPECT_TRUE(observer.events.empty());
    r->AddXY(2, 0.7);
    // Only the point added after Clear remains.
    EXPECT_EQ(r->Points(), (std::vector<TChartPoint>{{2, 0.7}}));
    // The chart's title and axes are untouched.
    EXPECT_FALSE(chart.LeftAxis().Automatic);
    EXPECT_EQ(chart.TitleLines().size(), 1u);
}

TEST(ChartModelTest, CompleteClearResetsTitlesAndAxesButNotHeldSeries) {
    TChartModel chart;
    auto held = chart.AddSeries("Net1");
    held->AddXY(0, 0.1);
    chart.SetTitleLines({"Качество обучения", "VEXA centers-30, leads-19, Step=1, Len-300"});
    // Clear resets the axes to a default TChartAxis, which is automatic, but series held elsewhere
    // keep their points.
    chart.Clear();
    EXPECT_TRUE(chart.SeriesList().empty());
    EXPECT_TRUE(chart.TitleLines().empty());
    EXPECT_EQ(chart.LeftAxis(), TChartAxis{});
    EXPECT_TRUE(chart.LeftAxis().Automatic);
    EXPECT_EQ(chart.RightAxis(), TChartAxis{});
    EXPECT_EQ(held->Count(), 1u);
    // AddSeries with no title attaches the new series to the cleared chart.
    auto next = chart.AddSeries();
    EXPECT_EQ(chart.SeriesList().size(), 1u);
    EXPECT_EQ(next->Chart(), &chart);
}

TEST(ChartModelTest, SeriesOutliveTheirChart) {
    std::shared_ptr<TChartSeries> kept;
    {
        TChartModel chart;
        RecordingObserver observer;
        chart.SetObserver(&observer);
        kept = chart.AddSeries("kept");
    }
    // The chart is destroyed at the end of the block, and the shared series it left behind reports
    // no chart.
    EXPECT_EQ(kept->Chart(), nullptr);
    kept->AddXY(1, 1);  // no chart to tell
    EXPECT_EQ(kept->Count(), 1u);
}

}  // namespace
}  // namespace vexa
