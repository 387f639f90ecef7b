#include "runs/EEGGenerateRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/ModelRunFixture.h"
#include "runs/RunPreconditions.h"

namespace vexa::test {
namespace {

constexpr int kL = 12;
constexpr int kSequences = 2;
constexpr int kCycles = 3;
constexpr int kShagOut = 4;
constexpr int kCentres = 14;  // lobe centres
// Learning steps per network, and the output lines they give: after step S + 1, then every S.
constexpr int kSteps = kCycles * kSequences * (kL - 2);
constexpr int kOutputLines = (kSteps - 1) / kShagOut;

const std::string kNames = "Fp1;Fp2;Cz;Pz;";

class EEGGenerateRunTest : public ModelRunTest {
  protected:
    // Two networks of two sequences of twelve rows, three cycles; weights large enough that
    // no channel of these seeds dies out.
    void SmallGrid() {
        SetGrid({{"Num_Net", "2"},
                 {"EEG_Count", "2"},
                 {"L_EEG", "12"},
                 {"ShagOut", "4"},
                 {"Num_Cycles", "3"},
                 {"InitWeight", "4"}});
    }

    bool Run() {
        TEEGGenerateRun run(Context());
        const bool done = run.Execute();
        sequences = run.Sequences();
        return done;
    }

    // Row r of the last generated sequences.
    TArray1D Row(std::size_t r) const {
        const auto first = sequences.begin() + static_cast<std::ptrdiff_t>(r * kRunSites.size());
        return {first, first + static_cast<std::ptrdiff_t>(kRunSites.size())};
    }

    static std::string NetFile(int net, const char* extension) {
        return "NetGen" + std::to_string(net) + "_" + kStamp + extension;
    }

    std::vector<double> sequences;
};

const std::string kSummary = std::string("ResAll") + kStamp + ".csv";

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(EEGGenerateRunTest, WithoutAModelTheRunIsRefused) {
    state.flStop = true;
    try {
        TEEGGenerateRun(Context()).Execute();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "VEXA not Created");
    }
    EXPECT_TRUE(state.flStop);
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(EEGGenerateRunTest, GridValuesAreCheckedBeforeAnythingChanges) {
    const std::string kShagOutWhy =
        ": an output line comes every ShagOut steps and correlates the steps since the line "
        "before, and a correlation over a single step has no spread";
    struct Case {
        const char* key;
        const char* value;
        std::string message;
    };
    const Case cases[] = {
        {"EEG_Count", "0", "\"Генерация ЭЭГ\" needs EEG_Count of at least 1, not 0"},
        {"L_EEG", "5", "\"Генерация ЭЭГ\" needs L_EEG of at least 6, not 5"},
        {"ShagOut", "0", "\"Генерация ЭЭГ\" needs ShagOut of at least 2, not 0" + kShagOutWhy},
        {"ShagOut", "1", "\"Генерация ЭЭГ\" needs ShagOut of at least 2, not 1" + kShagOutWhy},
        {"Num_Net", "-1", "\"Генерация ЭЭГ\" needs Num_Net of at least 1, not -1"},
        {"Num_Cycles", "0", "\"Генерация ЭЭГ\" needs Num_Cycles of at least 1, not 0"},
        // 2147483647 x 12 rows of four leads: some 768 GB.
        {"EEG_Count", "2147483647",
         "\"Генерация ЭЭГ\": EEG_Count = 2147483647 and L_EEG = 12 cannot be used: the generated "
         "sequences (EEG_Count x L_EEG rows of 4 leads) would need " +
             MemoryText(2147483647.0L * 12 * 4 * sizeof(double)) +
             " of memory, but this machine has " + MemoryText(MachineMemory())},
        {"Min_Err", "small", "'small' is not a valid floating point value (parameter \"Min_Err\")"},
    };
    TVEXAMap& model = MakeModel(kLinear);
    const double nu = model.CentersT1().Nu();
    const TArray1D weights = model.GetWeights();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SmallGrid();
        grid.SetValue(c.key, c.value);
        state.flStop = true;
        try {
            TEEGGenerateRun(Context()).Execute();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_TRUE(state.flStop);
        EXPECT_EQ(model.CentersT1().Nu(), nu);
        EXPECT_EQ(model.GetWeights(), weights);
        EXPECT_EQ(chart.SeriesList().size(), 1u);  // Series1
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST_F(EEGGenerateRunTest, LinearRunWritesEachNetworksFilesAndTheSummary) {
    TVEXAMap& model = MakeModel(kLinear);
    SmallGrid();
    ASSERT_TRUE(Run());

    // Each network's log went to its file; the pane keeps only the last line.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"End All Learning"});
    for (int net = 0; net < 2; ++net) {
        SCOPED_TRACE(net);
        ASSERT_TRUE(Exists(NetFile(net, ".xml")));
        const std::vector<std::string> lines = FileLines(NetFile(net, ".csv"));
        ASSERT_EQ(lines.size(), 1u + kSequences * 4 + 3 + kOutputLines + 3);
        std::size_t at = 0;
        EXPECT_EQ(lines[at++], "Learning Network №" + std::to_string(net + 1));
        for (int s = 0; s < kSequences; ++s) {
            EXPECT_EQ(lines[at++], kNames);
            // Predictions at t = 4 and 8, then the spread of each channel's last third.
            EXPECT_EQ(Fields(lines[at++]).size(), 4u);
            EXPECT_EQ(Fields(lines[at++]).size(), 4u);
            const std::vector<std::string> spreads = Fields(lines[at++]);
            ASSERT_EQ(spreads.size(), 4u);
            for (const std::string& sd : spreads)
                EXPECT_GE(StrToFloat(sd), 0.001);
        }
        EXPECT_EQ(lines[at++], "Leads=4;Centers=14");
        EXPECT_EQ(lines[at++], "Learning Centers");
        EXPECT_EQ(lines[at++], "Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R;TimeLearn");

        // Output lines, and the chart's points (x the line count, y the weight correlation).
        const auto& series = chart.SeriesList()[static_cast<std::size_t>(net)];
        EXPECT_EQ(series->Title(), "Net" + std::to_string(net + 1));
        ASSERT_EQ(series->Count(), static_cast<std::size_t>(kOutputLines));
        EXPECT_EQ(lines[at].substr(0, 18), "    0;    0;    4;");
        for (int k = 0; k < kOutputLines; ++k) {
            const std::vector<std::string> f = Fields(lines[at++]);
            ASSERT_EQ(f.size(), 8u);
            for (const int field : {0, 1, 2, 3})
                EXPECT_EQ(f[static_cast<std::size_t>(field)].size(), 5u);
            EXPECT_EQ(f[4].size(), 7u);
            EXPECT_EQ(f[5], FormatFixed(series->Points()[static_cast<std::size_t>(k)].Y, 6, 7));
            EXPECT_EQ(series->Points()[static_cast<std::size_t>(k)].X, k);
            const double r = StrToFloat(f[7]);
            EXPECT_TRUE(r >= 0 && r <= 1) << f[7];
        }
        const std::vector<std::string> truth = Fields(lines[at++]);
        const std::vector<std::string> learned = Fields(lines[at++]);
        EXPECT_EQ(truth.size(), std::size_t{kCentres * kCentres});
        EXPECT_EQ(learned.size(), std::size_t{kCentres * kCentres});
        EXPECT_NE(truth, learned);
        EXPECT_EQ(lines[at++], "End Learning Net");
    }
    EXPECT_EQ(chart.SeriesList().size(), 2u);

    // The summary: one line per network with its last step, then the grid.
    const std::vector<std::string> summary = FileLines(kSummary);
    const std::vector<std::string> gridLines = grid.Lines();
    ASSERT_EQ(summary.size(), 3 + gridLines.size());
    EXPECT_EQ(summary[0], "Net;Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R");
    for (int net = 0; net < 2; ++net) {
        const std::string& line = summary[static_cast<std::size_t>(net) + 1];
        EXPECT_EQ(line.substr(0, 20), std::to_string(net) + ";    2;    1;    9;");
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(f[7], NetFile(net, ""));
    }
    EXPECT_TRUE(std::equal(gridLines.begin(), gridLines.end(), summary.begin() + 3));

    // The snapshot holds the weights the model learned last.
    const auto saved = TVEXAMap::FromXMLFile(dir.File(NetFile(1, ".xml")));
    EXPECT_EQ(saved->GetWeights(), model.GetWeights());

    // The centre layers as the run left them: a tanh and a linear stage.
    EXPECT_EQ(model.CentersT0().ActivationFunction(), TActivationFunctionType::afHtanh);
    EXPECT_EQ(model.CentersT0().Mu(), 0);
    EXPECT_EQ(model.CentersT1().ActivationFunction(), TActivationFunctionType::afLinear);
    EXPECT_DOUBLE_EQ(model.CentersT1().Mu(), 0.3);
    EXPECT_FALSE(model.BrainMap().Repainting());
}

TEST_F(EEGGenerateRunTest, PerceptronRunReadsTheElectrodeStatisticsAndCompletes) {
    MakeModel(kPerceptron);
    SmallGrid();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Exists(kSummary));
    const std::vector<std::string> lines = FileLines(NetFile(1, ".csv"));
    const auto header = std::find(lines.begin(), lines.end(),
                                  "Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R;TimeLearn");
    ASSERT_NE(header, lines.end());
    const std::vector<std::string> first = Fields(*(header + 1));
    ASSERT_EQ(first.size(), 8u);
    const double r = StrToFloat(first[7]);
    EXPECT_TRUE(r > 0 && r <= 1) << first[7];
}

TEST_F(EEGGenerateRunTest, EverySequenceStartsFromAReseededRandomVector) {
    MakeModel(kLinear);
    SmallGrid();
    grid.SetValue("Num_Net", "1");
    SetRandomizeSeedForTests(777);
    ASSERT_TRUE(Run());
    ASSERT_EQ(CountOf(FileLines(NetFile(0, ".csv")), "Model is simle"), 0u);
    for (int s = 0; s < kSequences; ++s) {
        RandomGenerator seeded(777 + static_cast<std::uint64_t>(s));
        TArray1D start(kRunSites.size());
        for (double& v : start)
            v = static_cast<float>(seeded.Random() - 0.5);
        EXPECT_EQ(Row(static_cast<std::size_t>(s) * kL), start) << s;
    }
}

TEST_F(EEGGenerateRunTest, OnlyTheExactTextActivateFeedsThePredictionBack) {
    std::vector<std::vector<double>> runs;
    for (const char* mode : {"Activate", "activate"}) {
        SetRandomizeSeedForTests(4242);
        MakeModel(kLinear);
        SmallGrid();
        grid.SetValue("Num_Net", "1");
        grid.SetValue("Generate", mode);
        ASSERT_TRUE(Run());
        runs.push_back(sequences);
    }
    const std::size_t rowSize = kRunSites.size();
    // Same start, other dynamics.
    EXPECT_TRUE(std::equal(runs[0].begin(), runs[0].begin() + rowSize, runs[1].begin()));
    EXPECT_FALSE(std::equal(runs[0].begin() + rowSize, runs[0].begin() + kL * rowSize,
                            runs[1].begin() + rowSize));
}

TEST_F(EEGGenerateRunTest, WeightsThatLetAChannelDieOutAreDrawnAgain) {
    MakeModel(kLinear);
    SmallGrid();
    grid.SetValue("Num_Net", "1");
    // Zero weights silence every channel; the grid is edited during the first attempt, and
    // the next attempt reads the new scale.
    grid.SetValue("InitWeight", "0");
    host.OnEvents = [this](int run) {
        if (run == 1) grid.SetValue("InitWeight", "4");
    };
    SetRandomizeSeedForTests(900);
    ASSERT_TRUE(Run());

    const std::vector<std::string> lines = FileLines(NetFile(0, ".csv"));
    ASSERT_GT(lines.size(), 2u * 8);
    std::size_t at = 1;
    for (int s = 0; s < kSequences; ++s) {
        EXPECT_EQ(lines[at], kNames);
        at += 3;
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(lines[at++], "Model is simle");
        EXPECT_EQ(lines[at++], "0;0;0;0;");
    }
    EXPECT_EQ(lines[at], kNames);
    EXPECT_EQ(CountOf(lines, "Model is simle"), 8u);
    // The sequences kept are the second attempt's, seeded after the first attempt's two.
    RandomGenerator seeded(900 + kSequences);
    TArray1D start(kRunSites.size());
    for (double& v : start)
        v = static_cast<float>(seeded.Random() - 0.5);
    EXPECT_EQ(Row(0), start);
}

TEST_F(EEGGenerateRunTest, RejectionIsLeftThroughTheStopButtonWithTheSummary) {
    MakeModel(kLinear);
    SmallGrid();
    grid.SetValue("InitWeight", "0");
    host.OnEvents = [this](int run) {
        if (run == 50) state.flStop = true;
    };
    EXPECT_FALSE(Run());
    EXPECT_EQ(host.EventRuns, 50);  // the stop is taken at the row it came after
    EXPECT_GE(CountOf(log.Lines(), "Model is simle"), 8u);
    EXPECT_FALSE(Exists(NetFile(0, ".xml")));
    // No network finished: the summary holds its header and the grid.
    const std::vector<std::string> summary = FileLines(kSummary);
    ASSERT_EQ(summary.size(), 1 + grid.Lines().size());
    EXPECT_EQ(summary[0], "Net;Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R");
}

TEST_F(EEGGenerateRunTest, RejectionEndsTheRunAfterItsLastAttempt) {
    MakeModel(kLinear);
    SmallGrid();
    SetGrid({{"EEG_Count", "1"}, {"L_EEG", "6"}, {"InitWeight", "0"}});
    constexpr int kAttempts = TEEGGenerateRun::kMaxGenerationAttempts;
    // Each attempt yields after its five generated rows; a stop well after the last attempt
    // only ends a run that would go on without end.
    host.OnEvents = [this](int run) {
        if (run == 5 * kAttempts + 100) state.flStop = true;
    };
    try {
        Run();
        ADD_FAILURE() << "the run did not end at its last attempt";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     ("\"Генерация ЭЭГ\": " + std::to_string(kAttempts) +
                      " attempts in a row let a generated channel die out (\"Model is simle\"); "
                      "try a larger InitWeight or another model")
                         .c_str());
    }
    EXPECT_EQ(host.EventRuns, 5 * kAttempts);
    EXPECT_EQ(CountOf(log.Lines(), "Model is simle"), 4u * kAttempts);
    EXPECT_FALSE(state.flStop);
    EXPECT_EQ(FileLines(kSummary).size(), 1 + grid.Lines().size());
}

TEST_F(EEGGenerateRunTest, StopDuringTheSecondNetworkKeepsTheFirstNetworksFilesAndSummary) {
    MakeModel(kLinear);
    SmallGrid();
    host.OnEvents = [this](int) {
        const std::vector<std::string> lines = log.Lines();
        if (!lines.empty() && lines[0] == "Learning Network №2" &&
            CountOf(lines, "Learning Centers") == 1)
            state.flStop = true;
    };
    EXPECT_FALSE(Run());
    EXPECT_TRUE(Exists(NetFile(0, ".xml")));
    EXPECT_TRUE(Exists(NetFile(0, ".csv")));
    EXPECT_FALSE(Exists(NetFile(1, ".xml")));
    EXPECT_FALSE(Exists(NetFile(1, ".csv")));
    // The run ended at the step at which the stop was handled, the network's first.
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(lines.back(), "Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R;TimeLearn");
    // The summary names the network that finished, then the grid.
    const std::vector<std::string> summary = FileLines(kSummary);
    const std::vector<std::string> gridLines = grid.Lines();
    ASSERT_EQ(summary.size(), 2 + gridLines.size());
    EXPECT_EQ(Fields(summary[1]).back(), NetFile(0, ""));
    EXPECT_TRUE(std::equal(gridLines.begin(), gridLines.end(), summary.begin() + 2));
}

// The summary cannot be written (its name is a link into a folder that is gone): its lines go to
// the log after a line naming the file, so that Save Text can keep them, and the run ends with the
// error; the networks' files are written as ever.
TEST_F(EEGGenerateRunTest, ASummaryThatCannotBeWrittenLeavesItsLinesInTheLog) {
    MakeModel(kLinear);
    SmallGrid();
    std::filesystem::create_symlink(dir.Path() / "gone" / kSummary, dir.Path() / kSummary);
    const std::string cannot =
        "Cannot create file " + dir.File(kSummary) + ": No such file or directory";
    try {
        Run();
        ADD_FAILURE() << "the run did not fail";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  cannot + "; its lines are in the log, where Save Text can keep them");
    }
    const std::vector<std::string> lines = log.Lines();
    const std::vector<std::string> gridLines = grid.Lines();
    ASSERT_EQ(lines.size(), 2 + 3 + gridLines.size());
    EXPECT_EQ(lines[0], "End All Learning");
    EXPECT_EQ(lines[1], cannot + "; its lines follow");
    EXPECT_EQ(lines[2], "Net;Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R");
    for (int net = 0; net < 2; ++net) {
        const std::string& line = lines[static_cast<std::size_t>(net) + 3];
        EXPECT_EQ(line.substr(0, 20), std::to_string(net) + ";    2;    1;    9;");
        EXPECT_EQ(Fields(line).back(), NetFile(net, ""));
        EXPECT_TRUE(Exists(NetFile(net, ".xml")));
        EXPECT_TRUE(Exists(NetFile(net, ".csv")));
    }
    EXPECT_TRUE(std::equal(gridLines.begin(), gridLines.end(), lines.begin() + 5));
}

// However long the statistics period, the learning phase offers the window every step, and a
// stop request ends the run at the step it came after.
TEST_F(EEGGenerateRunTest, TheLearningPhaseYieldsAfterEveryStepWhateverTheShagOut) {
    MakeModel(kLinear);
    SmallGrid();
    grid.SetValue("ShagOut", "1000");  // no output line
    int learningEvents = 0;
    int stopAt = 0;
    host.OnEvents = [&](int) {
        if (CountOf(log.Lines(), "Learning Centers") == 1 && ++learningEvents == stopAt)
            state.flStop = true;
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(learningEvents, 2 * kSteps);

    const TempDir other;  // no names of the first run's files to step aside from
    state.SetOutputDir(other.Path());
    log.Clear();
    learningEvents = 0;
    stopAt = 10;
    EXPECT_FALSE(Run());
    EXPECT_EQ(learningEvents, 10);
    EXPECT_EQ(log.Lines().back(), "Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R;TimeLearn");
}

TEST_F(EEGGenerateRunTest, ASecondRunInTheSameMinuteKeepsTheFirstRunsFiles) {
    MakeModel(kLinear);
    SmallGrid();
    ASSERT_TRUE(Run());
    const std::vector<std::string> names = {NetFile(0, ".xml"), NetFile(0, ".csv"),
                                            NetFile(1, ".xml"), NetFile(1, ".csv"), kSummary};
    std::vector<std::string> before;
    for (const std::string& name : names)
        before.push_back(dir.Read(name));

    log.Clear();
    ASSERT_TRUE(Run());
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(dir.Read(names[k]), before[k]) << names[k];

    // Each network's pair of files moves to one new name, which the summary gives.
    const std::vector<std::string> summary = FileLines(std::string("ResAll") + kStamp + "_2.csv");
    for (int net = 0; net < 2; ++net) {
        SCOPED_TRACE(net);
        const std::string stem = NetFile(net, "");
        EXPECT_EQ(Fields(summary[static_cast<std::size_t>(net) + 1]).back(), stem + "_2");
        EXPECT_TRUE(Exists(stem + "_2.xml"));
        // The network's log says so before it ends.
        const std::vector<std::string> lines = FileLines(stem + "_2.csv");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.end()[-3], "File " + stem + ".xml exists: written as " + stem + "_2.xml");
        EXPECT_EQ(lines.end()[-2], "File " + stem + ".csv exists: written as " + stem + "_2.csv");
        EXPECT_EQ(lines.back(), "End Learning Net");
    }
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "End All Learning",
                  "File " + kSummary + " exists: written as ResAll" + kStamp + "_2.csv"}));
}

TEST_F(EEGGenerateRunTest, TwoStepsAheadAreLearnedBelowMinErrAfterAFifthOfTheCycles) {
    // Min_Err 1000 takes every step below it; whether that changes what is learned depends on
    // whether a cycle after Num_Cycles div 5 ran.
    auto learned = [this](const char* cycles, const char* minErr) {
        SetRandomizeSeedForTests(31);
        TVEXAMap& model = MakeModel(kLinear);
        SmallGrid();
        grid.SetValue("Num_Net", "1");
        grid.SetValue("Num_Cycles", cycles);
        grid.SetValue("Min_Err", minErr);
        EXPECT_TRUE(Run());
        return model.GetWeights();
    };
    EXPECT_EQ(learned("1", "1000"), learned("1", "0"));
    EXPECT_NE(learned("2", "1000"), learned("2", "0"));
}

}  // namespace
}  // namespace vexa::test
