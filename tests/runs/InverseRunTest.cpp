/*
 * Tests TInverseRun::Execute on the fixture's model, grid, chart, log and run host. A linear model
 * only gets its chart cleared. Without a model, or with a zero ShagOut or Epoch_LearnInv, the run
 * is refused before the chart, log or stop flag change. A perceptron run logs three header lines,
 * then one line per block of ShagOut steps. It also adds one chart series and saves one
 * NetInp<run>.xml snapshot per repetition. Stopping through the host's event hook, or failing on a
 * save, still leaves the T0 centres as a tanh stage of gain 0.5.
 */
#include "runs/InverseRun.h"

#include <gtest/gtest.h>

#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/ModelRunFixture.h"

namespace vexa::test {
namespace {

// Taken from the class so the counts below follow any change to the number of repetitions.
constexpr int kRuns = TInverseRun::kRepetitions;

class InverseRunTest : public ModelRunTest {
  protected:
    // Repetitions count from 0, so Snapshot(kRuns) names a file that no run should write.
    static std::string Snapshot(int run) { return "NetInp" + std::to_string(run) + ".xml"; }

    // The block lines of the log, after its three header lines.
    std::vector<std::vector<std::string>> BlockLines() const {
        std::vector<std::vector<std::string>> lines;
        const std::vector<std::string> all = log.Lines();
        // Each block line splits into the five fields named by the second header line.
        for (std::size_t i = 3; i < all.size(); ++i)
            lines.push_back(Fields(all[i]));
        return lines;
    }
};

TEST_F(InverseRunTest, LinearModelOnlyHasItsChartCleared) {
    MakeModel(kLinear);
    log.Add("before");
    // A zero that the perceptron path refuses still lets this run succeed, so the linear branch
    // returns before the counts are checked.
    grid.SetValue("ShagOut", "0");  // not used on this path
    const std::size_t files = FileCount();
    EXPECT_TRUE(TInverseRun(Context()).Execute());
    EXPECT_TRUE(chart.SeriesList().empty());
    EXPECT_TRUE(chart.TitleLines().empty());
    EXPECT_TRUE(chart.LeftAxis().Automatic);
    // The log keeps only its earlier line, and no header lines are added.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"before"});
    // The linear path writes no snapshot.
    EXPECT_EQ(FileCount(), files);
}

TEST_F(InverseRunTest, RefusedWithoutAModelOrWithoutPositiveCounts) {
    try {
        // With no model the error comes first, whatever the grid holds.
        TInverseRun(Context()).Execute();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "VEXA not Created");
    }
    MakeModel(kPerceptron);
    const std::pair<const char*, const char*> cases[] = {
        {"ShagOut", "\"CorrelInputOutpur\" needs ShagOut of at least 1, not 0"},
        {"Epoch_LearnInv", "\"CorrelInputOutpur\" needs Epoch_LearnInv of at least 1, not 0"},
    };
    for (const auto& [key, message] : cases) {
        // Both counts go back to a fresh grid's values, so only the key set to 0 below can cause
        // the refusal.
        TParamGrid fresh;
        grid.SetValue("ShagOut", fresh.GetParText("ShagOut"));
        grid.SetValue("Epoch_LearnInv", fresh.GetParText("Epoch_LearnInv"));
        grid.SetValue(key, "0");
        // The refusal must leave the flag as it was set here.
        state.flStop = true;
        try {
            TInverseRun(Context()).Execute();
            ADD_FAILURE() << key;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_TRUE(state.flStop);
        EXPECT_EQ(chart.SeriesList().size(), 1u);  // not cleared
        EXPECT_EQ(chart.TitleLines().size(), 1u);
    }
    // No refusal writes anything to the log.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(InverseRunTest, PerceptronRunLogsBlockMeansAndSavesEveryRepetition) {
    TVEXAMap& model = MakeModel(kPerceptron);
    // ShagOut 2 and Epoch_LearnInv 6 give blocks ending at steps 2, 4 and 6, so three block lines
    // per repetition; MuInp uses a decimal comma.
    SetGrid({{"ShagOut", "2"}, {"Epoch_LearnInv", "6"}, {"MuInp", "0,25"}});
    ASSERT_TRUE(TInverseRun(Context()).Execute());

    const std::vector<std::string> lines = log.Lines();
    // Three header lines plus three block lines for each repetition.
    ASSERT_EQ(lines.size(), 3u + kRuns * 3);
    EXPECT_EQ(lines[0], "Leads=4;Centers=14");
    EXPECT_EQ(lines[1], "Cicle;NumVec;r;Err,Trend,Nu");
    EXPECT_EQ(lines[2], "Learning Inv Matrix");

    // One untitled series per repetition, a point per block at its last step.
    const auto& series = chart.SeriesList();
    ASSERT_EQ(series.size(), std::size_t{kRuns});
    const std::vector<std::vector<std::string>> blocks = BlockLines();
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(Exists(Snapshot(run)));
        const auto& s = *series[static_cast<std::size_t>(run)];
        EXPECT_EQ(s.Title(), "");
        ASSERT_EQ(s.Count(), 3u);
        for (int b = 0; b < 3; ++b) {
            const std::vector<std::string>& f = blocks[static_cast<std::size_t>(run * 3 + b)];
            ASSERT_EQ(f.size(), 5u);
            EXPECT_EQ(f[0], std::to_string(run));
            // The NumVec field is the block's last step: 2, 4, 6 for b = 0, 1, 2.
            EXPECT_EQ(f[1], std::to_string(2 * (b + 1)));
            // With "%7.6f" a value below 10 prints as one digit, a point and six decimals, such as
            // "0.123456" (8 characters), plus one for a minus sign.
            EXPECT_EQ(f[2].size(), 8u + (f[2][0] == '-'));  // "%7.6f"
            const TChartPoint p = s.Points()[static_cast<std::size_t>(b)];
            EXPECT_EQ(p.X, 2 * (b + 1));
            // The chart point holds the same value that the line prints as r.
            EXPECT_EQ(FormatFixed(p.Y, 6, 7), f[2]);
            EXPECT_GE(StrToFloat(f[3]), 0);
            // Trend and Hidden IC's rate, joined by a comma.
            const std::vector<std::string> last = Fields(f[4], ',');
            ASSERT_EQ(last.size(), 2u);
            // The rate prints with four decimals in a width of 5, such as "0.0020".
            EXPECT_EQ(last[1], FormatFixed(model.HiddenIC().Nu(), 4, 5));
        }
    }
    EXPECT_FALSE(Exists(Snapshot(kRuns)));
    // The run globals end on the last repetition's series and its third point.
    EXPECT_EQ(state.Run.CurNumPoint, 3);
    EXPECT_EQ(state.Run.CurRSeries, series.back());

    // The input side kept MuInp; the T0 centres end as a tanh stage of gain 0.5.
    EXPECT_EQ(model.HiddenIC().Mu(), 0.25);
    // MuInp reaches the T0 centres as well as the hidden input layer.
    EXPECT_EQ(model.CentersT0().Mu(), 0.25);
    EXPECT_EQ(model.CentersT0().ActivationFunction(), TActivationFunctionType::afHtanh);
    EXPECT_EQ(model.CentersT0().Alfa(), 0.5);
    EXPECT_EQ(model.CentersT0().Neuron(0).Alfa(), 0.5);
}

TEST_F(InverseRunTest, TrendIsThePreviousLinesErrorMinusTheCurrentOne) {
    MakeModel(kPerceptron);
    // Blocks of one step: the block's mean error is the error after its step.
    SetGrid({{"ShagOut", "1"}, {"Epoch_LearnInv", "4"}});
    ASSERT_TRUE(TInverseRun(Context()).Execute());
    const std::vector<std::vector<std::string>> blocks = BlockLines();
    ASSERT_EQ(blocks.size(), std::size_t{kRuns * 4});
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // The first line of each repetition is compared with 0, so the trend starts again with
        // every repetition.
        const double previous = k % 4 == 0 ? 0.0 : StrToFloat(blocks[k - 1][3]);
        const double trend = StrToFloat(Fields(blocks[k][4], ',')[0]);
        // The tolerance covers the rounding of the printed figures that are subtracted.
        EXPECT_NEAR(trend, previous - StrToFloat(blocks[k][3]), 0.0005 + 1e-8) << k;
    }
}

TEST_F(InverseRunTest, FewerStepsThanABlockWriteNoLineButEverySnapshot) {
    MakeModel(kPerceptron);
    // Blocks of 5 steps never end within 4 steps, so the log holds only its three header lines.
    SetGrid({{"ShagOut", "5"}, {"Epoch_LearnInv", "4"}});
    ASSERT_TRUE(TInverseRun(Context()).Execute());
    EXPECT_EQ(log.Count(), 3u);
    for (int run = 0; run < kRuns; ++run)
        EXPECT_TRUE(Exists(Snapshot(run))) << run;
    EXPECT_EQ(chart.SeriesList().size(), std::size_t{kRuns});
}

// The T0 centres as a finished run leaves them: a tanh stage of gain 0.5.
void ExpectCentresT0Restored(const TVEXAMap& model) {
    const TLayer& centres = model.CentersT0();
    EXPECT_EQ(centres.ActivationFunction(), TActivationFunctionType::afHtanh);
    EXPECT_EQ(centres.Alfa(), 0.5);
    for (const auto& cell : centres.Neurons()) {
        EXPECT_EQ(cell->ActivationFunction(), TActivationFunctionType::afHtanh);
        EXPECT_EQ(cell->Alfa(), 0.5);
    }
}

TEST_F(InverseRunTest, StopEndsTheRunAtTheStepItCameAfterAndRestoresTheCentres) {
    TVEXAMap& model = MakeModel(kPerceptron);
    SetGrid({{"ShagOut", "2"}, {"Epoch_LearnInv", "6"}});
    // Event runs count from 1, and six steps per repetition make run 9 step 3 of repetition 1 (6 +
    // 3).
    host.OnEvents = [this](int run) {
        if (run == 9) state.flStop = true;  // the third step of the second repetition
    };
    // A stopped run returns false.
    EXPECT_FALSE(TInverseRun(Context()).Execute());
    // No event runs after the stop.
    EXPECT_EQ(host.EventRuns, 9);
    EXPECT_EQ(Fields(log.Lines().back())[0], "1");
    // The last line is block 1 of repetition 1 (step 2); step 3 stopped the run before block 2
    // ended.
    EXPECT_EQ(Fields(log.Lines().back())[1], "2");
    EXPECT_TRUE(Exists(Snapshot(0)));
    // Only the finished repetition 0 saved its snapshot.
    EXPECT_FALSE(Exists(Snapshot(1)));
    ExpectCentresT0Restored(model);
}

TEST_F(InverseRunTest, TheWindowIsLetInBetweenBlockLinesToo) {
    // Blocks longer than a repetition: no block line ever comes.
    MakeModel(kPerceptron);
    SetGrid({{"ShagOut", "5"}, {"Epoch_LearnInv", "4"}});
    host.OnEvents = [this](int run) {
        // Run 3 falls inside repetition 0, so events run on every step even when no block line is
        // written.
        if (run == 3) state.flStop = true;
    };
    EXPECT_FALSE(TInverseRun(Context()).Execute());
    EXPECT_EQ(host.EventRuns, 3);
    EXPECT_FALSE(Exists(Snapshot(0)));
}

TEST_F(InverseRunTest, AFailureRestoresTheCentresToo) {
    TVEXAMap& model = MakeModel(kPerceptron);
    SetGrid({{"ShagOut", "2"}, {"Epoch_LearnInv", "2"}});
    // Saving the first snapshot into a folder that does not exist throws.
    state.SetOutputDir(dir.Path() / "missing-folder");
    EXPECT_THROW(TInverseRun(Context()).Execute(), Error);
    ExpectCentresT0Restored(model);
}

TEST_F(InverseRunTest, ASecondRunKeepsTheFirstRunsSnapshots) {
    MakeModel(kPerceptron);
    // Blocks of 5 steps within 4 write no block lines, so the second run's log holds only headers
    // and one line per renamed file.
    SetGrid({{"ShagOut", "5"}, {"Epoch_LearnInv", "4"}});
    ASSERT_TRUE(TInverseRun(Context()).Execute());
    std::vector<std::string> before;
    for (int run = 0; run < kRuns; ++run)
        before.push_back(dir.Read(Snapshot(run)));

    // Clearing the log leaves only the second run's lines to count.
    log.Clear();
    ASSERT_TRUE(TInverseRun(Context()).Execute());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u + kRuns);
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(dir.Read(Snapshot(run)), before[static_cast<std::size_t>(run)]);
        const std::string second = "NetInp" + std::to_string(run) + "_2.xml";
        EXPECT_TRUE(Exists(second));
        // Each clash adds one line after the headers, naming both the existing file and the new
        // one.
        EXPECT_EQ(lines[3 + static_cast<std::size_t>(run)],
                  "File " + Snapshot(run) + " exists: written as " + second);
    }
}

}  // namespace
}  // namespace vexa::test
