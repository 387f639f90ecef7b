// Closing the main window while a run works: the run is asked to stop and ends the way a
// StopLearn ends it, so what it has done is written and the model is left as a run leaves it.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "runs/LearnRunFixture.h"

namespace vexa {
namespace {

class ClosingDuringARunTest : public testing::Test {
  protected:
    ClosingDuringARunTest() {
        form.SetErrorReporter([this](const QString& message) { messages << message; });
        form.State().SetOutputDir(dir.Path());
        SetRandomizeSeedForTests(4711);
        form.show();
        form.SetButtons(true);
    }
    ~ClosingDuringARunTest() override { SetRandomizeSeedForTests(std::nullopt); }

    // The window is closed at the first event run of the run the button starts.
    void CloseDuring(QPushButton* button) {
        QTimer::singleShot(0, &form, [this] { form.close(); });
        button->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
        EXPECT_TRUE(form.State().flStop);
        EXPECT_FALSE(form.State().RunActive());
    }

    // Whether the output folder holds a file whose name starts so (the stamps are the clock's).
    bool HasFile(const std::string& prefix) const {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with(prefix)) return true;
        return false;
    }

    test::TempDir dir;
    TVEXAForm form;
    QStringList messages;
};

TEST_F(ClosingDuringARunTest, LearnEEGWritesItsSummaries) {
    TAppState& state = form.State();
    state.EEGArr = test::OpenRecording(dir, 400);
    state.VEXAMap = test::MakeModel(*state.EEGArr, test::kLinearModel, dir);
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"MaxStepEEG", "1"}, {"StartSample", "20"}, {"L_EEG", "40"}, {"L_EEGMax", "40"}})
        form.Params().SetValue(key, value);
    CloseDuring(form.btLearnEEG);
    // The network that was stopped, and the three summaries.
    EXPECT_TRUE(HasFile("GrafEEGLearn_Lag1_Net0_"));
    EXPECT_TRUE(HasFile("NetEEGLearn_Lag1_Net0_"));
    EXPECT_FALSE(HasFile("NetEEGLearn_Lag1_Net1_"));
    EXPECT_TRUE(HasFile("CorrReliability_"));
    EXPECT_TRUE(HasFile("MatrixRest_"));
    EXPECT_TRUE(HasFile("ResEEGLearn_"));
}

TEST_F(ClosingDuringARunTest, GenerationWritesItsSummary) {
    form.State().VEXAMap = test::MakeModel(*test::OpenRecording(dir, 400), test::kLinearModel, dir);
    CloseDuring(form.btGenerateEEG);
    EXPECT_TRUE(HasFile("ResAll"));
}

TEST_F(ClosingDuringARunTest, InverseLearningRestoresTheCentres) {
    TVEXAMap& model = *(form.State().VEXAMap = test::MakeModel(*test::OpenRecording(dir, 400),
                                                               test::kPerceptronModel, dir));
    CloseDuring(form.btCorInpOutp);
    EXPECT_EQ(model.CentersT0().ActivationFunction(), TActivationFunctionType::afHtanh);
    EXPECT_EQ(model.CentersT0().Alfa(), 0.5);
}

}  // namespace
}  // namespace vexa
