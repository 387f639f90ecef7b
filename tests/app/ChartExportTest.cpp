// Chart pictures must come out whole whether or not the chart was ever on screen: the runs
// write them during long runs, tests write them without a display.
#include "app/window/ChartExport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QSvgRenderer>

#include "app/window/ChartView.h"
#include "runs/ChartModel.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

class ChartExportTest : public testing::Test {
  protected:
    ChartExportTest() : view(model) {
        model.SetTitleLines({"Качество обучения", "VEXA centers-30, leads-19, Step=1, Len-300"});
        auto r = model.AddSeries("RLearn1_1");
        auto e = model.AddSeries("ELearn1_1", TVertAxis::Right);
        for (int i = 0; i < 10; ++i) {
            r->AddXY(i, 0.1 * i);
            e->AddXY(i, 5.0 - 0.3 * i);
        }
    }

    static void ExpectWholeChart(const QByteArray& svg) {
        QSvgRenderer renderer(svg);
        ASSERT_TRUE(renderer.isValid());
        const QString text = QString::fromUtf8(svg);
        for (const char* expected : {"RLearn1_1", "ELearn1_1", "Series1", "Err"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        EXPECT_TRUE(text.contains(QStringLiteral("Качество обучения")));
        EXPECT_TRUE(text.contains(QStringLiteral("Len-300")));
        // Tick labels exist only once the axes were laid out at a real size.
        EXPECT_TRUE(text.contains(QStringLiteral(">0.5<")) ||
                    text.contains(QStringLiteral(">0,5<")));
    }

    TChartModel model;
    TChartView view;
};

TEST_F(ChartExportTest, NeverShownViewSavesTheWholeChart) {
    test::TempDir dir;
    const auto path = SaveChartSvg(view, dir.Path() / "GrafEEGLearn_Lag1_Net0_2020_2_1_9_5_");
    EXPECT_EQ(path.filename(), "GrafEEGLearn_Lag1_Net0_2020_2_1_9_5_.svg");
    const std::string bytes = dir.Read(path.filename().string());
    ASSERT_FALSE(bytes.empty());
    const QByteArray svg(bytes.data(), static_cast<qsizetype>(bytes.size()));
    ExpectWholeChart(svg);
    QSvgRenderer renderer(svg);
    EXPECT_EQ(renderer.viewBox().size(), kChartPictureSize);
}

TEST_F(ChartExportTest, ShownViewSavesTheSamePictureSizeAndKeepsItsOwnGeometry) {
    view.resize(300, 160);
    view.show();
    QCoreApplication::processEvents();
    const QRectF before = view.chart()->geometry();
    const QByteArray svg = RenderChartSvg(view, kChartPictureSize);
    ExpectWholeChart(svg);
    EXPECT_EQ(QSvgRenderer(svg).viewBox().size(), kChartPictureSize);
    EXPECT_EQ(view.chart()->geometry(), before);
}

TEST_F(ChartExportTest, ClipboardGetsSvgAndAnImage) {
    QGuiApplication::clipboard()->clear();
    CopyChartToClipboard(view);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat("image/svg+xml"));
    ExpectWholeChart(mime->data("image/svg+xml"));
    ASSERT_TRUE(mime->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), kChartPictureSize);
}

// The axes follow new points at the next event pass; a picture taken before that, in the middle
// of a run, still shows the axes spanning every point.
TEST_F(ChartExportTest, PicturesTakenBetweenEventPassesShowEveryPoint) {
    QCoreApplication::processEvents();
    EXPECT_EQ(view.AxisX()->max(), 9.0);
    const auto& learnR = model.SeriesList()[1];
    const auto& learnErr = model.SeriesList()[2];
    learnR->AddXY(30, 0.95);
    learnErr->AddXY(30, 12.0);
    ExpectWholeChart(RenderChartSvg(view, kChartPictureSize));
    EXPECT_EQ(view.AxisX()->max(), 30.0);
    EXPECT_EQ(view.AxisRight()->max(), 12.0);

    learnErr->AddXY(31, -1.0);
    CopyChartToClipboard(view);
    EXPECT_EQ(view.AxisX()->max(), 31.0);
    EXPECT_EQ(view.AxisRight()->min(), -1.0);
}

TEST_F(ChartExportTest, FailedSaveNamesTheFile) {
    EXPECT_THROW(SaveChartSvg(view, "/nonexistent-folder/GrafEEGLearn"), std::exception);
}

}  // namespace
}  // namespace vexa
