// "Learn EEG" from the window: refused without a model, and a short run that leaves its chart
// pictures as SVG files beside the summaries.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "app/window/MainWindow.h"
#include "runs/EEGLearnRun.h"
#include "runs/LearnRunFixture.h"

namespace vexa {
namespace {

class LearnEEGCommandTest : public testing::Test {
  protected:
    LearnEEGCommandTest() {
        form.SetErrorReporter([this](const QString& message) { messages << message; });
        SetRandomizeSeedForTests(31337);
    }
    ~LearnEEGCommandTest() override { SetRandomizeSeedForTests(std::nullopt); }

    test::TempDir dir;
    TVEXAForm form;
    QStringList messages;
};

TEST_F(LearnEEGCommandTest, RefusedWithoutAModel) {
    form.btLearnEEG->click();
    EXPECT_EQ(messages, QStringList{"VEXA not Created"});
    EXPECT_FALSE(form.State().RunActive());
}

TEST_F(LearnEEGCommandTest, RunWritesChartPicturesAndSummaries) {
    TAppState& state = form.State();
    state.SetOutputDir(dir.Path());
    state.EEGArr = test::OpenRecording(dir, 400);
    state.VEXAMap = test::MakeModel(*state.EEGArr, test::kLinearModel, dir);
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"StepEEG", "1"},
                                                                    {"MaxStepEEG", "1"},
                                                                    {"Num_Cycles", "3"},
                                                                    {"Num_Net", "2"},
                                                                    {"ShagOut", "10"},
                                                                    {"StartSample", "20"},
                                                                    {"L_EEG", "40"},
                                                                    {"L_EEGMax", "40"}})
        form.Params().SetValue(key, value);
    form.show();
    form.btLearnEEG->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();

    const int centers = state.VEXAMap->NumCenters();
    const std::string stamp = RunStamp(form.Host().Now());
    for (int net : {0, 1}) {
        const std::filesystem::path svg =
            dir.Path() / (LearnChartStem(1, net, centers, 4, 3, 40, stamp) + ".svg");
        ASSERT_TRUE(std::filesystem::exists(svg)) << svg;
        EXPECT_NE(dir.Read(svg.filename().string()).find("<svg"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / ReliabilityName(centers, 4, stamp)));
    // The log pane holds its first line "Memo1", the header and eight lines per cycle of each
    // network.
    EXPECT_EQ(form.Log().Count(), 2u + 2 * 3 * 8);
    EXPECT_EQ(form.Chart().SeriesList().size(), 4u);

    // A look at the window after the run, when asked for.
    if (const char* shot = std::getenv("VEXA_SCREENSHOT")) {
        QCoreApplication::processEvents();
        form.grab().save(QString::fromLocal8Bit(shot) + "/learn-eeg.png");
    }
}

}  // namespace
}  // namespace vexa
