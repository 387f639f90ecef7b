#include "runs/EEGLearnRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "neural/Layer.h"
#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/Statistics.h"
#include "runs/LearnRunFixture.h"
#include "runs/LearnStatEvent.h"
#include "runs/RunPreconditions.h"
#include "support/FileSizeLimit.h"

namespace vexa {
namespace {

const std::string kStamp = "2020_2_1_9_5";
const std::string kLogHeader = "LagWnd;L_EEG;NetNum;CurStep;R;Err;StdD;StdY";

std::string Pad(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The fields of a log line up to the pass label, as the run's globals print them.
std::string LinePrefix(int lag, int length, int net) {
    return Pad(lag, 2) + ";" + Pad(length, 6) + ";" + Pad(net, 2) + ";" + Pad(lag + 1, 6) + ";";
}

// Digits, the separator and exactly `decimals` digits, right-aligned in `width` characters.
bool FixedText(const std::string& text, int decimals, std::size_t width) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || text.size() - dot - 1 != static_cast<std::size_t>(decimals))
        return false;
    const std::size_t digits = text.find_first_not_of(' ');
    if (digits == dot || (digits > 0 && text.size() != width)) return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
    return true;
}

// "%6.5f;%4.3f;%5.4f;%5.4f;" of non-negative R, Err, StdD and StdY, then the pass label.
bool ValuesFormatted(const std::string& rest) {
    const TStrings f = expandl(';', rest);
    return f.size() == 5 && FixedText(f[0], 5, 6) && FixedText(f[1], 3, 4) &&
           FixedText(f[2], 4, 5) && FixedText(f[3], 4, 5) && (f[4] == "lr" || f[4] == "ch");
}

// Field k (from 0) of a ';'-separated line, as a number.
double Field(const std::string& line, std::size_t k) {
    const TStrings fields = expandl(';', line);
    return StrToFloat(fields.at(k));
}

// sqrt of the mean over the leads of the sample variance of the vectors at the given rows:
// what StdD of a statistics window over those targets must be.
double RootMeanVariance(TEEGBinArray& eeg, const std::vector<std::int64_t>& rows, int halfWindow) {
    std::vector<TArray1D> vectors;
    for (const std::int64_t row : rows) {
        TArray1D v;
        eeg.GetVectorSmooth(row, halfWindow, v);
        vectors.push_back(v);
    }
    const std::size_t leads = vectors.front().size();
    const double n = static_cast<double>(rows.size());
    double sum = 0;
    for (std::size_t k = 0; k < leads; ++k) {
        double mean = 0;
        for (const TArray1D& v : vectors)
            mean += v[k];
        mean /= n;
        double squares = 0;
        for (const TArray1D& v : vectors)
            squares += (v[k] - mean) * (v[k] - mean);
        sum += squares / (n - 1);
    }
    return std::sqrt(sum / static_cast<double>(leads));
}

std::vector<std::int64_t> Positions(std::int64_t first, std::int64_t step, int count) {
    std::vector<std::int64_t> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(first + i * step);
    return rows;
}

class EEGLearnRunTest : public testing::Test {
  public:
    void SetUp() override {
        SetRandomizeSeedForTests(20200201);
        state.SetOutputDir(dir.Path());
        // A small grid: lags 3 and 4, lengths 30 and 60, two networks of two cycles.
        SetGrid({{"StepEEG", "3"},
                 {"MaxStepEEG", "4"},
                 {"Num_Cycles", "2"},
                 {"Num_Net", "2"},
                 {"ShagOut", "10"},
                 {"StartSample", "20"},
                 {"L_EEG", "30"},
                 {"Step_L_EEG", "30"},
                 {"L_EEGMax", "60"}});
    }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    // The largest row the small grid reads is 20 + 60 x 3 + 60 x 5 + 2.
    void Open(const test::TSampleValue& value = test::Wave) {
        state.EEGArr = test::OpenRecording(dir, 600, value);
    }
    void MakeModel(bool linear) { state.VEXAMap = test::MakeModel(*state.EEGArr, linear, dir); }
    void SetGrid(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [key, value] : values)
            grid.SetValue(key, value);
    }
    void Run() {
        TEEGLearnRun run(TRunContext{state, grid, log, chart, host});
        run.Execute();
    }

    int Centers() const { return state.VEXAMap->NumCenters(); }
    std::vector<std::string> File(const std::string& name) const {
        return test::ReadCrLfLines(dir, name);
    }
    std::string ChartStem(int lag, int net, int epoch, int length) const {
        return LearnChartStem(lag, net, Centers(), 4, epoch, length, kStamp);
    }
    // The centre weights of a snapshot the run wrote.
    TArray1D SnapshotWeights(int lag, int net, int epoch, int length) const {
        const auto name = LearnSnapshotName(lag, net, Centers(), 4, epoch, length, kStamp);
        return TVEXAMap::FromXMLFile(dir.File(name))->GetWeights();
    }
    // The files that wait beside their result names, in the output directory.
    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp") != std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The error the run ends with; none fails the test.
    std::string RunFailure() {
        try {
            Run();
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "the run did not fail";
        return {};
    }
    // Result files of the run in the output directory.
    int ResultFileCount() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            for (const char* prefix :
                 {"GrafEEGLearn", "NetEEGLearn", "CorrReliability", "MatrixRest", "ResEEGLearn"})
                if (name.starts_with(prefix)) ++count;
        }
        return count;
    }

    test::TempDir dir;
    TAppState state;
    TParamGrid grid;
    TMemoryLog log;
    TChartModel chart;
    test::TTestRunHost host{state, chart, log};
};

TEST_F(EEGLearnRunTest, LinearRunLogsEveryWindowAndWritesEveryFile) {
    Open();
    MakeModel(test::kLinearModel);
    Run();
    const int centers = Centers();

    // The log: its header, then per cycle L / ShagOut learning lines and as many check lines.
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u + 2 * (2 * 2 * (3 + 3) + 2 * 2 * (6 + 6)));
    EXPECT_EQ(lines[0], kLogHeader);
    std::size_t at = 1;
    for (int lag : {3, 4})
        for (int length : {30, 60})
            for (int net : {1, 2})
                for (int cycle = 0; cycle < 2; ++cycle)
                    for (const char* label : {"lr", "ch"})
                        for (int w = 0; w < length / 10; ++w, ++at) {
                            const std::string& line = lines[at];
                            const std::string prefix = LinePrefix(lag, length, net);
                            ASSERT_TRUE(line.starts_with(prefix)) << at << ": " << line;
                            EXPECT_TRUE(line.ends_with(label)) << at << ": " << line;
                            EXPECT_TRUE(ValuesFormatted(line.substr(prefix.size()))) << line;
                        }

    // StdD of the first check window of each lag: the targets 1 .. 10 steps after the check
    // base, which the first lag of the grid places (20 + 30 x 3), smoothed over step div 2.
    EXPECT_NEAR(Field(lines[1 + 3], 6),
                RootMeanVariance(*state.EEGArr, Positions(110 + 4, 4, 10), 2), 6e-5);
    EXPECT_NEAR(Field(lines[1 + 72 + 3], 6),
                RootMeanVariance(*state.EEGArr, Positions(110 + 5, 5, 10), 2), 6e-5);

    // A chart picture per network, each with the network's four series and its setting.
    ASSERT_EQ(host.Pictures.size(), 8u);
    std::size_t picture = 0;
    for (int lag : {3, 4})
        for (int length : {30, 60})
            for (int net : {0, 1}) {
                const test::TPicture& p = host.Pictures[picture++];
                EXPECT_EQ(p.Stem, ChartStem(lag, net, 2, length));
                const std::string suffix = std::to_string(lag) + "_" + std::to_string(net + 1);
                EXPECT_EQ(p.SeriesTitles,
                          (std::vector<std::string>{"RLearn" + suffix, "ELearn" + suffix,
                                                    "RTest" + suffix, "ETest" + suffix}));
                const std::size_t points = 2 * static_cast<std::size_t>(length / 10);
                EXPECT_EQ(p.Points, (std::vector<std::size_t>(4, points)));
                EXPECT_EQ(p.Titles,
                          (std::vector<std::string>{"Качество обучения",
                                                    "VEXA centers-" + std::to_string(centers) +
                                                        ", leads-4, Step=" + std::to_string(lag) +
                                                        ", Len-" + std::to_string(length)}));
            }

    // The chart keeps the last network's series: both passes of a cycle at the cycle's x.
    ASSERT_EQ(chart.SeriesList().size(), 4u);
    EXPECT_EQ(chart.SeriesList()[1]->VertAxis(), TVertAxis::Right);
    EXPECT_EQ(chart.SeriesList()[2]->VertAxis(), TVertAxis::Left);
    EXPECT_EQ(chart.SeriesList()[3]->VertAxis(), TVertAxis::Right);
    for (const auto& series : chart.SeriesList()) {
        ASSERT_EQ(series->Count(), 12u);
        for (std::size_t k = 0; k < 12; ++k)
            EXPECT_EQ(series->Points()[k].X, k < 6 ? 0 : 1);
    }
    EXPECT_EQ(state.Run.CheckRSeries, chart.SeriesList()[2]);
    // The last check line is the last point of the check series.
    EXPECT_NEAR(chart.SeriesList()[2]->Points().back().Y, Field(lines.back(), 4), 6e-6);

    // Weights summary: one line per network and length, each the network's snapshot.
    const std::vector<std::string> weights = File(WeightsSummaryName(centers, 4, "2020_2_1_9_5"));
    const std::vector<std::string> reliability = File(ReliabilityName(centers, 4, kStamp));
    ASSERT_EQ(weights.size(), 1u + 8);
    ASSERT_EQ(reliability.size(), 1u + 4);
    EXPECT_EQ(weights[0], "LagWnd;L_EEG;NetNum;Weights___;");
    EXPECT_EQ(reliability[0], "LagWnd;L_EEG;NetNum;NetNum1;R");
    std::size_t w = 1;
    std::size_t r = 1;
    for (int lag : {3, 4})
        for (int length : {30, 60}) {
            const std::string setting = std::to_string(lag) + ";" + std::to_string(length) + ";";
            const TArray1D first = SnapshotWeights(lag, 0, 2, length);
            const TArray1D second = SnapshotWeights(lag, 1, 2, length);
            ASSERT_EQ(first.size(), static_cast<std::size_t>(centers * centers));
            EXPECT_EQ(reliability[r++],
                      setting + "1;2;" +
                          FormatFixed(Correl(0, 0, centers * centers, first, second), 5, 6) + ";");
            EXPECT_EQ(weights[w++], setting + "1;" + Arr2Csv(first, ';'));
            EXPECT_EQ(weights[w++], setting + "2;" + Arr2Csv(second, ';'));
        }
    // The model is left as the last network trained it.
    EXPECT_EQ(state.VEXAMap->GetWeights(), SnapshotWeights(4, 1, 2, 60));

    // Results summary: the last seven log lines of each network, then the grid.
    const std::vector<std::string> results = File(LearnResultsName(centers, 4, kStamp));
    const std::vector<std::string> gridLines = grid.Lines();
    ASSERT_EQ(results.size(), 1 + 8 * 7 + gridLines.size());
    EXPECT_EQ(results[0], "LagWnd;L_EEG;NetNum;CurStep;R;Err,StdD,StdY");
    for (std::size_t n = 0; n < 8; ++n)
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_EQ(results[1 + 7 * n + k], lines[host.Pictures[n].LogCount - 7 + k]);
    EXPECT_EQ(std::vector<std::string>(
                  results.end() - static_cast<std::ptrdiff_t>(gridLines.size()), results.end()),
              gridLines);
    EXPECT_EQ(gridLines[4], "InitWeight=0,7");

    // What the run leaves behind.
    EXPECT_EQ(state.Run.CurLag, 4);
    EXPECT_EQ(state.Run.CurL, 60);
    EXPECT_EQ(state.Run.CurNet, 2);
    EXPECT_EQ(state.Run.CurStep, 5);
    EXPECT_EQ(state.Run.CurNumPoint, 2);
    EXPECT_TRUE(state.flCheck);
    EXPECT_FALSE(state.flStop);
    const TLayer& output = state.VEXAMap->ElectrodesT1();
    EXPECT_EQ(output.StatCount(), 10);
    EXPECT_TRUE(static_cast<bool>(output.OnCalcLearnStat()));
    EXPECT_EQ(ResultFileCount(), 8 + 3);  // the test host writes no pictures
}

TEST_F(EEGLearnRunTest, PerceptronRunLogsFromTheElectrodeOutputLayer) {
    const ScopedDecimalSeparator comma(',');
    SetGrid({{"MaxStepEEG", "3"}, {"Num_Net", "1"}, {"ShagOut", "30"}, {"L_EEGMax", "30"}});
    Open();
    MakeModel(test::kPerceptronModel);
    Run();

    // One window per pass. The learning window holds the targets of every shuffled vector,
    // 20 + 4 (p + 1); the check window those of 110 + 4 (i + 1).
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    const double learnStdD = RootMeanVariance(*state.EEGArr, Positions(24, 4, 30), 2);
    const double checkStdD = RootMeanVariance(*state.EEGArr, Positions(114, 4, 30), 2);
    for (std::size_t k = 1; k < 5; ++k) {
        const bool check = k % 2 == 0;
        EXPECT_TRUE(lines[k].starts_with(LinePrefix(3, 30, 1))) << lines[k];
        EXPECT_TRUE(lines[k].ends_with(check ? "ch" : "lr")) << lines[k];
        EXPECT_NE(lines[k].find(','), std::string::npos) << lines[k];
        EXPECT_NEAR(Field(lines[k], 6), check ? checkStdD : learnStdD, 6e-5) << lines[k];
    }
    ASSERT_EQ(chart.SeriesList().size(), 4u);
    for (const auto& series : chart.SeriesList()) {
        ASSERT_EQ(series->Count(), 2u);
        EXPECT_EQ(series->Points()[0].X, 0);
        EXPECT_EQ(series->Points()[1].X, 1);
    }
    ASSERT_EQ(host.Pictures.size(), 1u);
    EXPECT_EQ(host.Pictures[0].Stem, ChartStem(3, 0, 2, 30));
}

TEST(LearnEarlyStopTest, OnlyLateCyclesWhoseCheckErrorIsNotAboveTheLearningError) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int cycle, cycles;
        double learn, check;
        bool stops;
    };
    const Case cases[] = {
        {10, 40, 0.5, 0.4, false},  // too early, however good
        {30, 40, 0.5, 0.5, false},  // the bound itself: 40 div 2 + 40 div 4
        {31, 40, 0.5, 0.5, true},   // equal errors stop
        {31, 40, 0.5, 0.4, true},  {39, 40, 0.5, 0.5000001, false},
        {31, 40, nan, 0.5, true},                           // unordered comparisons stop too
        {31, 40, 0.5, nan, true},  {2, 3, 0.5, 0.5, true},  // 3 div 2 + 3 div 4 = 1
        {1, 3, 0.5, 0.5, false},   {0, 1, 0.5, 0.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LearnEarlyStop(c.cycle, c.cycles, c.learn, c.check), c.stops)
            << c.cycle << " of " << c.cycles << ": " << c.learn << " / " << c.check;
}

TEST_F(EEGLearnRunTest, NetworkStopsInTheFirstLateCycleWithoutCheckErrorAboveLearningError) {
    // Flat recordings and a model that does not learn: both passes err alike in every cycle.
    SetGrid({{"MaxStepEEG", "3"},
             {"Num_Net", "1"},
             {"Num_Cycles", "40"},
             {"ShagOut", "0"},
             {"L_EEGMax", "30"}});
    Open([](std::size_t, std::size_t) { return 0.0f; });
    MakeModel(test::kLinearModel);
    state.VEXAMap->SetCoefLearn(0);
    Run();
    ASSERT_EQ(host.Pictures.size(), 1u);
    EXPECT_EQ(host.Pictures[0].Stem, ChartStem(3, 0, 31, 30));
    EXPECT_TRUE(
        std::filesystem::exists(dir.File(LearnSnapshotName(3, 0, Centers(), 4, 31, 30, kStamp))));
    EXPECT_EQ(state.Run.CurNumPoint, 32);
    EXPECT_EQ(host.EventRuns, 32 * 2 * 30);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kLogHeader});  // ShagOut 0: no statistics
}

TEST_F(EEGLearnRunTest, StopInTheFirstNetworkLeavesNothingToCorrelate) {
    SetGrid({{"Num_Net", "3"}});
    Open();
    MakeModel(test::kLinearModel);
    host.StopAtEvent = 60 + 10;  // cycle 1, learning vector 10
    Run();
    const int centers = Centers();

    ASSERT_EQ(host.Pictures.size(), 1u);
    EXPECT_EQ(host.Pictures[0].Stem, ChartStem(3, 0, 1, 30));
    EXPECT_EQ(state.VEXAMap->GetWeights(), SnapshotWeights(3, 0, 1, 30));
    EXPECT_TRUE(state.flStop);
    EXPECT_EQ(state.Run.CurNumPoint, 1);

    // Only the network that ran at this length is summed up; the two that never ran are not
    // correlated with it.
    EXPECT_EQ(File(ReliabilityName(centers, 4, kStamp)),
              (std::vector<std::string>{"LagWnd;L_EEG;NetNum;NetNum1;R"}));
    EXPECT_EQ(File(WeightsSummaryName(centers, 4, kStamp)),
              (std::vector<std::string>{"LagWnd;L_EEG;NetNum;Weights___;",
                                        "3;30;1;" + Arr2Csv(state.VEXAMap->GetWeights(), ';')}));
    const std::vector<std::string> results = File(LearnResultsName(centers, 4, kStamp));
    ASSERT_EQ(results.size(), 1 + 7 + grid.Lines().size());
    EXPECT_EQ(results[7], log.Lines()[host.Pictures[0].LogCount - 1]);
}

TEST_F(EEGLearnRunTest, StopInALaterLengthCorrelatesOnlyTheNetworksFinishedAtThatLength) {
    SetGrid({{"Num_Net", "3"}});
    Open();
    MakeModel(test::kLinearModel);
    // Length 30 takes 3 networks x 2 cycles x 60 vectors; then length 60: network 1 takes
    // 2 x 120, and network 2 stops at its 10th check vector of cycle 0.
    host.StopAtEvent = 3 * 2 * 60 + 2 * 120 + 60 + 10;
    Run();
    const int centers = Centers();

    ASSERT_EQ(host.Pictures.size(), 5u);
    EXPECT_EQ(host.Pictures[2].Stem, ChartStem(3, 2, 2, 30));
    EXPECT_EQ(host.Pictures[3].Stem, ChartStem(3, 0, 2, 60));
    EXPECT_EQ(host.Pictures[4].Stem, ChartStem(3, 1, 0, 60));
    // Lag 4 never ran.
    EXPECT_EQ(state.Run.CurLag, 3);
    EXPECT_EQ(log.Count(), 1u + 3 * 2 * (3 + 3) + 2 * (6 + 6) + 6 + 1);

    const TArray1D first = SnapshotWeights(3, 0, 2, 60);
    const TArray1D second = SnapshotWeights(3, 1, 0, 60);
    const std::vector<std::string> weights = File(WeightsSummaryName(centers, 4, kStamp));
    ASSERT_EQ(weights.size(), 1u + 3 + 2);
    EXPECT_EQ(weights[4], "3;60;1;" + Arr2Csv(first, ';'));
    EXPECT_EQ(weights[5], "3;60;2;" + Arr2Csv(second, ';'));
    const std::vector<std::string> reliability = File(ReliabilityName(centers, 4, kStamp));
    ASSERT_EQ(reliability.size(), 1u + 3 + 1);
    EXPECT_EQ(
        reliability[4],
        "3;60;1;2;" + FormatFixed(Correl(0, 0, centers * centers, first, second), 5, 6) + ";");
    const std::vector<std::string> results = File(LearnResultsName(centers, 4, kStamp));
    EXPECT_EQ(results.size(), 1 + 5 * 7 + grid.Lines().size());
}

// The summaries' lines go to the disk as each length is finished, not held until the run ends:
// when a length starts, what waits on the disk beside each summary is its header and the lines of
// every length before, which the finished summary then opens with.
TEST_F(EEGLearnRunTest, TheSummariesReachTheDiskAsEachLengthIsFinished) {
    Open();
    MakeModel(test::kLinearModel);
    const int centers = Centers();
    const std::vector<std::string> names = {ReliabilityName(centers, 4, kStamp),
                                            WeightsSummaryName(centers, 4, kStamp),
                                            LearnResultsName(centers, 4, kStamp)};
    // The lines on the disk beside each summary, by summary.
    const auto waiting = [&] {
        std::vector<std::vector<std::string>> lines(names.size());
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string file = entry.path().filename().string();
            for (std::size_t k = 0; k < names.size(); ++k)
                if (file.starts_with(names[k] + ".tmp")) lines[k] = File(file);
        }
        return lines;
    };
    // Each length takes 2 networks x 2 cycles x 2 passes x its vectors: the second length of lag
    // 3 starts at event run 241, lag 4 at 721.
    std::vector<std::vector<std::string>> atSecondLength, atSecondLag;
    host.OnEvents = [&](int run) {
        if (run == 241) atSecondLength = waiting();
        if (run == 721) atSecondLag = waiting();
    };
    Run();

    // Per length: one pair of networks, two weight rows, seven lines of each network.
    const std::size_t perLength[] = {1, 2, 14};
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        const std::vector<std::string> finished = File(names[k]);
        for (const auto& [lines, lengths] : {std::pair{atSecondLength, 1}, {atSecondLag, 2}}) {
            const std::size_t count = 1 + perLength[k] * lengths;
            ASSERT_EQ(lines[k].size(), count);
            EXPECT_TRUE(std::equal(lines[k].begin(), lines[k].end(), finished.begin()));
        }
    }
    // Nothing waits beside them any more.
    EXPECT_EQ(waiting(), std::vector<std::vector<std::string>>(names.size()));
}

TEST_F(EEGLearnRunTest, AFailureMidRunStillWritesTheSummaries) {
    SetGrid({{"MaxStepEEG", "3"}, {"L_EEGMax", "30"}});
    Open();
    MakeModel(test::kLinearModel);
    // The second network reads a scale that is no number.
    host.OnEvents = [this](int run) {
        if (run == 1) SetGrid({{"InitWeight", "big"}});
    };
    try {
        Run();
        ADD_FAILURE() << "the run did not fail";
    } catch (const Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("'big' is not a valid floating point value"))
            << e.what();
    }
    const int centers = Centers();
    ASSERT_EQ(host.Pictures.size(), 1u);
    EXPECT_EQ(File(ReliabilityName(centers, 4, kStamp)),
              (std::vector<std::string>{"LagWnd;L_EEG;NetNum;NetNum1;R"}));
    EXPECT_EQ(File(WeightsSummaryName(centers, 4, kStamp)),
              (std::vector<std::string>{"LagWnd;L_EEG;NetNum;Weights___;",
                                        "3;30;1;" + Arr2Csv(SnapshotWeights(3, 0, 2, 30), ';')}));
    const std::vector<std::string> results = File(LearnResultsName(centers, 4, kStamp));
    const std::vector<std::string> gridLines = grid.Lines();
    ASSERT_EQ(results.size(), 1 + 7 + gridLines.size());
    EXPECT_EQ(results[1], log.Lines()[host.Pictures[0].LogCount - 7]);
    EXPECT_EQ(results.back(), gridLines.back());
}

// The disk takes no more of the weights summary (here a limit on file size that the model
// snapshots stay below): that summary is written no further and keeps the lines of the lengths
// before where it waits, the run ends with the error at the end of the length, and the other
// summaries take their names, holding that length too.
TEST_F(EEGLearnRunTest, ASummaryThatCanNoLongerBeWrittenKeepsItsFinishedLengths) {
    // 55 centres and five networks: the weights of a length take some 280 kB, a trained
    // snapshot some 670 kB, an untrained one 540 kB. Under a limit of 1.4 untrained snapshots
    // the weights summary passes it in the third length.
    SetGrid({{"MaxStepEEG", "3"}, {"Num_Net", "5"}, {"L_EEGMax", "90"}});
    state.EEGArr = test::OpenRecording(dir, 1000);
    state.VEXAMap =
        test::MakeModel(*state.EEGArr, test::kLinearModel, dir, TCenterType::ctCluster, 55);
    const int centers = Centers();
    ASSERT_EQ(centers, 55);
    const std::string sample = dir.File("sample.xml");
    state.VEXAMap->SaveToXML(sample);
    const std::uintmax_t snapshot = std::filesystem::file_size(sample);
    std::filesystem::remove(sample);

    std::string failure;
    {
        const test::FileSizeLimit full(snapshot * 14 / 10);
        failure = RunFailure();
    }
    // Lengths 30, 60 and 90 ran.
    ASSERT_EQ(host.Pictures.size(), 15u);
    EXPECT_EQ(host.Pictures.back().Stem, ChartStem(3, 4, 2, 90));

    const std::string weightsName = WeightsSummaryName(centers, 4, kStamp);
    const std::vector<std::string> work = WorkFiles();
    ASSERT_EQ(work.size(), 1u);
    EXPECT_TRUE(work[0].starts_with(weightsName + ".tmp")) << work[0];
    EXPECT_EQ(failure, "Cannot write file " + dir.File(weightsName) +
                           ": File too large; the summary is written no further, and its lines "
                           "of every finished length are kept in " +
                           dir.File(work[0]));
    std::vector<std::string> kept = {"LagWnd;L_EEG;NetNum;Weights___;"};
    for (const int length : {30, 60})
        for (int net = 0; net < 5; ++net)
            kept.push_back("3;" + std::to_string(length) + ";" + std::to_string(net + 1) + ";" +
                           Arr2Csv(SnapshotWeights(3, net, 2, length), ';'));
    EXPECT_TRUE(File(work[0]) == kept);
    EXPECT_FALSE(std::filesystem::exists(dir.File(weightsName)));

    EXPECT_EQ(File(ReliabilityName(centers, 4, kStamp)).size(), 1u + 3 * 10);
    const std::vector<std::string> results = File(LearnResultsName(centers, 4, kStamp));
    ASSERT_EQ(results.size(), 1 + 15 * 7 + grid.Lines().size());
    EXPECT_EQ(results.back(), grid.Lines().back());
}

// A summary that cannot take its name (its name has become a link into a folder that is gone)
// keeps its lines where they wait, and the error says where; the summaries after it still take
// theirs.
TEST_F(EEGLearnRunTest, ASummaryThatCannotTakeItsNameKeepsItsLines) {
    SetGrid({{"MaxStepEEG", "3"}, {"L_EEGMax", "30"}});
    Open();
    MakeModel(test::kLinearModel);
    const int centers = Centers();
    const std::string reliability = ReliabilityName(centers, 4, kStamp);
    host.OnEvents = [&](int run) {
        if (run == 1)
            std::filesystem::create_symlink(dir.Path() / "gone" / reliability,
                                            dir.Path() / reliability);
    };
    const std::string failure = RunFailure();

    const std::vector<std::string> work = WorkFiles();
    ASSERT_EQ(work.size(), 1u);
    EXPECT_TRUE(work[0].starts_with(reliability + ".tmp")) << work[0];
    EXPECT_EQ(failure, "Cannot write file " + dir.File(reliability) +
                           ": No such file or directory; its lines are kept in " +
                           dir.File(work[0]));
    const TArray1D first = SnapshotWeights(3, 0, 2, 30);
    const TArray1D second = SnapshotWeights(3, 1, 2, 30);
    EXPECT_EQ(File(work[0]),
              (std::vector<std::string>{
                  "LagWnd;L_EEG;NetNum;NetNum1;R",
                  "3;30;1;2;" + FormatFixed(Correl(0, 0, centers * centers, first, second), 5, 6) +
                      ";"}));
    EXPECT_EQ(File(WeightsSummaryName(centers, 4, kStamp)).size(), 1u + 2);
    EXPECT_EQ(File(LearnResultsName(centers, 4, kStamp)).size(), 1 + 2 * 7 + grid.Lines().size());
}

// The output folder chosen during the run is gone when it ends: the network's snapshot fails,
// and every summary, unable to take its name there, keeps its lines where they wait; the error
// lists each with where its lines are.
TEST_F(EEGLearnRunTest, WhenTheChosenFolderIsGoneEverySummaryKeepsItsLines) {
    SetGrid({{"MaxStepEEG", "3"}, {"Num_Net", "1"}, {"L_EEGMax", "30"}});
    Open();
    MakeModel(test::kLinearModel);
    const int centers = Centers();
    const std::filesystem::path chosen = dir.Path() / "chosen";
    // 2 cycles x 2 passes x 30 vectors: the folder goes after the last.
    host.OnEvents = [&](int run) {
        if (run == 1) {
            std::filesystem::create_directory(chosen);
            state.SetOutputDir(chosen);
        }
        if (run == 120) std::filesystem::remove_all(chosen);
    };
    const std::string failure = RunFailure();

    const std::vector<std::string> names = {ReliabilityName(centers, 4, kStamp),
                                            WeightsSummaryName(centers, 4, kStamp),
                                            LearnResultsName(centers, 4, kStamp)};
    const std::vector<std::string> work = WorkFiles();
    ASSERT_EQ(work.size(), 3u);
    std::string expected = "Cannot create file " +
                           (chosen / LearnSnapshotName(3, 0, centers, 4, 2, 30, kStamp)).string() +
                           ": No such file or directory; afterwards: ";
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_TRUE(work[k].starts_with(names[k] + ".tmp")) << work[k];
        if (k > 0) expected += "\n";
        expected += "Cannot write file " + (chosen / names[k]).string() +
                    ": No such file or directory; its lines are kept in " + dir.File(work[k]);
    }
    EXPECT_EQ(failure, expected);
    EXPECT_EQ(File(work[0]), std::vector<std::string>{"LagWnd;L_EEG;NetNum;NetNum1;R"});
    EXPECT_EQ(File(work[1]), std::vector<std::string>{"LagWnd;L_EEG;NetNum;Weights___;"});
    // The network's lines follow its snapshot, which failed; the settings close the summary.
    std::vector<std::string> results = {"LagWnd;L_EEG;NetNum;CurStep;R;Err,StdD,StdY"};
    for (const std::string& line : grid.Lines())
        results.push_back(line);
    EXPECT_EQ(File(work[2]), results);
}

TEST_F(EEGLearnRunTest, WindowsWithoutSpreadAreLoggedWithNaNAndTheRunGoesOn) {
    // Lead 3 is flat: its targets never vary, so no window has a correlation for it.
    SetGrid({{"MaxStepEEG", "3"}, {"Num_Net", "1"}, {"L_EEGMax", "30"}});
    Open([](std::size_t row, std::size_t channel) {
        return channel == 2 ? 7.0f : test::Wave(row, channel);
    });
    MakeModel(test::kLinearModel);
    Run();

    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u + 2 * (3 + 3));
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string prefix = LinePrefix(3, 30, 1);
        ASSERT_TRUE(lines[k].starts_with(prefix)) << lines[k];
        const TStrings f = expandl(';', lines[k].substr(prefix.size()));
        ASSERT_EQ(f.size(), 5u) << lines[k];
        EXPECT_EQ(f[0], "   NAN");
        EXPECT_TRUE(FixedText(f[1], 3, 4) && FixedText(f[2], 4, 5) && FixedText(f[3], 4, 5))
            << lines[k];
    }
    // No R point can be drawn; the errors are.
    ASSERT_EQ(chart.SeriesList().size(), 4u);
    EXPECT_EQ(chart.SeriesList()[0]->Count(), 0u);
    EXPECT_EQ(chart.SeriesList()[1]->Count(), 6u);
    EXPECT_EQ(chart.SeriesList()[2]->Count(), 0u);
    EXPECT_EQ(chart.SeriesList()[3]->Count(), 6u);
    ASSERT_EQ(host.Pictures.size(), 1u);
    const std::vector<std::string> results = File(LearnResultsName(Centers(), 4, kStamp));
    EXPECT_EQ(results[7], lines.back());
}

// name with "_2" before its extension.
std::string SecondName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "_2" + name.substr(dot);
}

TEST_F(EEGLearnRunTest, ASecondRunInTheSameMinuteKeepsTheFirstRunsFiles) {
    SetGrid({{"MaxStepEEG", "3"}, {"Num_Net", "1"}, {"L_EEGMax", "30"}});
    Open();
    MakeModel(test::kLinearModel);
    Run();
    const int centers = Centers();
    const std::string picture = ChartStem(3, 0, 2, 30);
    const std::vector<std::string> names = {
        LearnSnapshotName(3, 0, centers, 4, 2, 30, kStamp), ReliabilityName(centers, 4, kStamp),
        WeightsSummaryName(centers, 4, kStamp), LearnResultsName(centers, 4, kStamp)};
    std::vector<std::string> before;
    for (const std::string& name : names)
        before.push_back(dir.Read(name));
    // The test host draws no pictures; the first run's would be here.
    dir.Write(picture + ".svg", "<svg/>");

    log.Clear();
    host.Pictures.clear();
    Run();
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(dir.Read(names[k]), before[k]) << names[k];
    EXPECT_EQ(dir.Read(picture + ".svg"), "<svg/>");

    // The second run's files carry "_2" before the extension, and the log says so.
    ASSERT_EQ(host.Pictures.size(), 1u);
    EXPECT_EQ(host.Pictures[0].Stem, picture + "_2");
    const std::vector<std::string> lines = log.Lines();
    const auto logged = [&lines](const std::string& name) {
        const std::string notice = "File " + name + " exists: written as " + SecondName(name);
        return std::find(lines.begin(), lines.end(), notice) != lines.end();
    };
    EXPECT_TRUE(logged(picture + ".svg"));
    for (const std::string& name : names) {
        EXPECT_TRUE(std::filesystem::exists(dir.File(SecondName(name)))) << SecondName(name);
        EXPECT_TRUE(logged(name)) << name;
    }
    // The network's entry in the results summary is its statistics lines, not the notices.
    const std::vector<std::string> results = File(SecondName(LearnResultsName(centers, 4, kStamp)));
    ASSERT_GT(results.size(), 7u);
    for (std::size_t k = 1; k <= 7; ++k)
        EXPECT_TRUE(results[k].ends_with("lr") || results[k].ends_with("ch")) << results[k];
}

// A network's entry in the results summary is its own statistics lines, the last seven of them
// at most, whatever else the log holds: here a run before it in the same minute left its lines in
// the log, and its files make this run's names collide, so notices come between the networks.
TEST_F(EEGLearnRunTest, EachNetworksEntryInTheResultsIsItsOwnStatisticsLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> grid;
        std::size_t ownLines;  // per network
    };
    const Case cases[] = {
        {"no statistics", {{"ShagOut", "0"}}, 0},
        {"a statistics period longer than the length", {{"ShagOut", "40"}}, 0},
        {"fewer than seven lines", {{"Num_Cycles", "1"}}, 6},
        {"more than seven lines", {}, 12},
    };
    Open();
    MakeModel(test::kLinearModel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const test::TempDir caseDir;
        state.SetOutputDir(caseDir.Path());
        SetGrid({{"MaxStepEEG", "3"}, {"L_EEGMax", "30"}});
        log.Clear();
        Run();
        SetGrid(c.grid);
        const std::size_t first = log.Count();
        Run();

        const std::vector<std::string> lines = log.Lines();
        std::vector<std::string> expected{"LagWnd;L_EEG;NetNum;CurStep;R;Err,StdD,StdY"};
        for (int net : {1, 2}) {
            std::vector<std::string> own;
            for (std::size_t k = first; k < lines.size(); ++k)
                if (lines[k].starts_with(LinePrefix(3, 30, net))) own.push_back(lines[k]);
            ASSERT_EQ(own.size(), c.ownLines);
            expected.insert(
                expected.end(),
                own.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(7, own.size())),
                own.end());
        }
        const std::vector<std::string> gridLines = grid.Lines();
        expected.insert(expected.end(), gridLines.begin(), gridLines.end());
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(),
                                [](const std::string& line) { return line.starts_with("File "); }));
        EXPECT_EQ(test::ReadCrLfLines(caseDir, SecondName(LearnResultsName(Centers(), 4, kStamp))),
                  expected);
    }
}

// A grid without lags or lengths is refused (RefusesBeforeAnythingChanges); with one network
// there is no pair to correlate.
TEST_F(EEGLearnRunTest, OneNetworkWritesHeaderOnlyCorrelationSummaries) {
    SetGrid({{"Num_Net", "1"}});
    Open();
    MakeModel(test::kLinearModel);
    Run();
    const int centers = Centers();
    EXPECT_EQ(host.Pictures.size(), 4u);
    EXPECT_EQ(log.Lines()[0], kLogHeader);
    EXPECT_EQ(test::ReadCrLfLines(dir, ReliabilityName(centers, 4, kStamp)),
              std::vector<std::string>{"LagWnd;L_EEG;NetNum;NetNum1;R"});
    EXPECT_EQ(test::ReadCrLfLines(dir, WeightsSummaryName(centers, 4, kStamp)),
              std::vector<std::string>{"LagWnd;L_EEG;NetNum;Weights___;"});
    EXPECT_EQ(test::ReadCrLfLines(dir, LearnResultsName(centers, 4, kStamp)).size(),
              1 + 7 * 4 + grid.Lines().size());
}

struct RefusalCase {
    const char* name;
    std::function<void(EEGLearnRunTest&)> setup;
    std::string message;  // the start of the error's message
};

TEST_F(EEGLearnRunTest, RefusesBeforeAnythingChanges) {
    const auto gridValue = [](const char* key, const char* value) {
        return [key, value](EEGLearnRunTest& t) { t.SetGrid({{key, value}}); };
    };
    const RefusalCase cases[] = {
        {"no model", [](EEGLearnRunTest& t) { t.state.VEXAMap.reset(); }, "VEXA not Created"},
        {"no recording", [](EEGLearnRunTest& t) { t.state.EEGArr.reset(); },
         "EEG not opened: open the recordings with \"OpenEEG\" before \"Learn EEG\""},
        {"lead not in use",
         [](EEGLearnRunTest& t) { t.state.EEGArr->EEGLeads()[2].SetUsed(false); },
         "Learn EEG: the model has 4 leads, but 3 leads of the opened recordings are in use"},
        {"more leads in use than the model has",
         [](EEGLearnRunTest& t) {
             const TArrayLeads three{TLeads::Fp1, TLeads::Fp2, TLeads::Cz};
             t.state.VEXAMap = std::make_shared<TVEXAMap>(nullptr, three, TCenterType::ctLobe, 0,
                                                          true, t.dir.Path().string());
         },
         "Learn EEG: the model has 3 leads, but 4 leads of the opened recordings are in use"},
        // The largest row the small grid reads is 20 + 60 x 3 + 60 x 5 + 2 = 502 of 600.
        {"past the last row, smoothed", gridValue("StartSample", "118"),
         "Learn EEG: the run would read row 600 of the recordings, which hold 600 rows"},
        {"past the last row, unsmoothed",
         [](EEGLearnRunTest& t) {
             t.SetGrid({{"StepEEG", "0"}, {"MaxStepEEG", "1"}, {"L_EEGMax", "300"}});
         },
         "Learn EEG: the run would read row 620 of the recordings, which hold 600 rows"},
        {"length 0", gridValue("L_EEG", "0"),
         "Learn EEG: L_EEG = 0 cannot be used: the training length must be at least 1"},
        {"length step 0", gridValue("Step_L_EEG", "0"), "Learn EEG: Step_L_EEG = 0 cannot be used"},
        {"negative lag", gridValue("StepEEG", "-2"), "Learn EEG: StepEEG = -2 cannot be used"},
        {"negative start", gridValue("StartSample", "-1"),
         "Learn EEG: StartSample = -1 cannot be used"},
        // At lag 4 the first vector is smoothed over +-2 rows.
        {"before the first row, smoothed", gridValue("StartSample", "1"),
         "Learn EEG: the run would read row -1, before the first row of the recordings; raise "
         "StartSample or lower MaxStepEEG"},
        {"no lag", gridValue("MaxStepEEG", "0"),
         "Learn EEG: MaxStepEEG = 0 cannot be used: it is below StepEEG = 3, so no lag would "
         "run"},
        {"negative last lag", gridValue("MaxStepEEG", "-5"),
         "Learn EEG: MaxStepEEG = -5 cannot be used"},
        {"a first lag beyond every last", gridValue("StepEEG", "2147483647"),
         "Learn EEG: MaxStepEEG = 4 cannot be used: it is below StepEEG = 2147483647"},
        {"no length",
         [](EEGLearnRunTest& t) {
             t.SetGrid({{"L_EEG", "90"}, {"L_EEGMax", "60"}});
         },
         "Learn EEG: L_EEGMax = 60 cannot be used: it is below L_EEG = 90, so no training length "
         "would run"},
        {"no cycle", gridValue("Num_Cycles", "0"),
         "Learn EEG: Num_Cycles = 0 cannot be used: the number of cycles must be at least 1"},
        {"negative cycles", gridValue("Num_Cycles", "-3"),
         "Learn EEG: Num_Cycles = -3 cannot be used"},
        {"no network", gridValue("Num_Net", "0"),
         "Learn EEG: Num_Net = 0 cannot be used: the number of networks must be at least 1"},
        {"negative networks", gridValue("Num_Net", "-1"), "Learn EEG: Num_Net = -1 cannot be used"},
        // 2147483647 rows of 14 x 14 weights and their vectors: some 2.9 TB.
        {"networks beyond the memory", gridValue("Num_Net", "2147483647"),
         "Learn EEG: Num_Net = 2147483647 cannot be used: the weight table of 2147483647 networks "
         "x 196 centre weights would need " +
             MemoryText(2147483647.0L * (196 * sizeof(double) + sizeof(TArray1D))) +
             " of memory, but this machine has " + MemoryText(MachineMemory())},
        {"one-vector window", gridValue("ShagOut", "1"), "Learn EEG: ShagOut = 1 cannot be used"},
        {"not an integer", gridValue("Num_Cycles", "2,5"), "'2,5' is not a valid integer value"},
        {"weight scale", gridValue("InitWeight", "big"),
         "'big' is not a valid floating point value"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Open();
        MakeModel(test::kLinearModel);
        c.setup(*this);
        state.flStop = true;
        chart.Series1()->AddXY(1, 0.5);
        try {
            Run();
            ADD_FAILURE() << "the run was not refused";
        } catch (const Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(ResultFileCount(), 0);
        EXPECT_TRUE(state.flStop);
        EXPECT_EQ(chart.Series1()->Count(), 1u);
        EXPECT_EQ(chart.SeriesList().size(), 1u);
        if (state.VEXAMap) {
            EXPECT_EQ(state.VEXAMap->ElectrodesT1().StatCount(), 0);
            EXPECT_FALSE(static_cast<bool>(state.VEXAMap->ElectrodesT1().OnCalcLearnStat()));
        }
        chart.Series1()->Clear();
    }
}

// The first row is the window's start of the first learning vector at the last lag, the last
// the window's end of the last check target of the longest length at the last lag.
TEST(EEGLearnSettingsTest, RowsRunFromTheFirstVectorToTheLastCheckTarget) {
    struct Case {
        const char* name;
        TEEGLearnSettings settings;
        std::optional<TRowSpan> rows;
    };
    // StepEEG, MaxStepEEG, Num_Cycles, Num_Net, ShagOut, StartSample, L_EEG, Step_L_EEG,
    // L_EEGMax.
    const Case cases[] = {
        // The defaults: 1000 + 3000 x 1 + 3000 x 21, smoothed over +-10 rows.
        {"defaults", {1, 20, 40, 7, 300, 1000, 300, 300, 3000}, TRowSpan{990, 67010}},
        // Steps 1 and 2 are not smoothed: half-windows 0 and 1 read the row itself.
        {"lag 0", {0, 0, 1, 1, 0, 5, 10, 10, 10}, TRowSpan{5, 5 + 0 + 10}},
        {"lag 1", {1, 1, 1, 1, 0, 5, 10, 10, 10}, TRowSpan{5, 5 + 10 + 20}},
        {"lag 3", {1, 3, 1, 1, 0, 5, 10, 10, 10}, TRowSpan{5 - 2, 5 + 10 + 40 + 2}},
        // The longest length the steps reach, not L_EEGMax.
        {"length steps", {1, 1, 1, 1, 0, 0, 10, 30, 65}, TRowSpan{0, 40 + 80}},
        {"no lag", {3, 2, 1, 1, 0, 0, 10, 10, 10}, std::nullopt},
        {"no length", {1, 1, 1, 1, 0, 0, 20, 10, 10}, std::nullopt},
        {"no network", {1, 1, 1, 0, 0, 0, 10, 10, 10}, std::nullopt},
        {"no cycle", {1, 1, 0, 1, 0, 0, 10, 10, 10}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.settings.Rows(), c.rows) << c.name;
}

TEST_F(EEGLearnRunTest, ARunThatReadsUpToTheLastRowIsNotRefused) {
    // Lag 4, length 60: 117 + 60 x 3 + 60 x 5 + 2 = 599, the last row of 600.
    SetGrid({{"Num_Net", "1"}, {"Num_Cycles", "1"}, {"L_EEG", "60"}, {"StartSample", "117"}});
    Open();
    MakeModel(test::kLinearModel);
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(host.Pictures.size(), 2u);
}

TEST_F(EEGLearnRunTest, StatisticsHandlerStaysWithTheModelAfterTheRun) {
    SetGrid({{"MaxStepEEG", "3"}, {"Num_Net", "1"}, {"Num_Cycles", "1"}, {"L_EEGMax", "30"}});
    Open();
    MakeModel(test::kLinearModel);
    Run();
    const std::size_t before = log.Count();
    const std::size_t points = state.Run.CheckRSeries->Count();
    // Ten more checks fill one more window of the electrode output layer.
    TArray1D v;
    for (int i = 0; i < 10; ++i) {
        state.EEGArr->GetVectorSmooth(200 + i, 2, v);
        state.VEXAMap->Activate(v);
        state.VEXAMap->Check(v);
    }
    ASSERT_EQ(log.Count(), before + 1);
    EXPECT_TRUE(log.Lines().back().starts_with(LinePrefix(3, 30, 1))) << log.Lines().back();
    EXPECT_TRUE(log.Lines().back().ends_with("ch"));
    EXPECT_EQ(state.Run.CheckRSeries->Count(), points + 1);
}

}  // namespace
}  // namespace vexa
