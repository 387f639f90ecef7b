/*
 * These tests check the statistics that output cells keep and the windows in which a layer gathers
 * them. A net of one input cell and a few linear output cells is stepped by activating and then
 * passing back. The tests check when windows close and call their handlers, including handlers
 * that throw. They also check the values one window yields and how fresh, constant or paused
 * statistics fail or read NaN. Finally they check how a layer averages over the cells that keep
 * statistics. Build must run before any step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "neural/NeuronalNet.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TParamType;
using enum TStatType;

// A fresh window's Max reads minus this value, and a plain cell's MaxAbs reads this value itself.
constexpr double kMaxDouble = std::numeric_limits<double>::max();

// An input cell feeding `cells` linear output cells through weight 1: each step sets the
// input, activates, sets the targets and passes the output layer back, as a learning run
// does.
class WindowTest : public ::testing::Test {
  protected:
    // With weight 1 on the single connection, each output cell's net input equals the value set on
    // the input cell.
    void Build(int cells) {
        input = &net.AddLayer(InputL);
        input->CreateNeuron();
        out = &net.AddLayer(OutputL);
        out->CreateNeurons(cells);
        out->ConnectToLayer(*input);
        for (const auto& cell : out->Neurons())
            cell->Weights()[0] = 1;
        TSubnet& s = net.AddSubnet();
        s.AddLayer(*input);
        s.AddLayer(*out);
    }
    void Activate(double y) {
        input->Neuron(0).SetInput(y);
        net.Activate();
    }
    // Every output cell gets the same target d before the layer's sigmas are initialised and sent
    // back. Learning cases are counted in this pass.
    void BackPropagate(double d) {
        for (const auto& cell : out->Neurons())
            cell->SetD(d);
        out->InitSigma();
        out->SendBackSigma();
    }
    void Step(double y, double d) {
        Activate(y);
        BackPropagate(d);
    }
    // The result of OutputStat is dereferenced unchecked, so cell i must be an output cell that
    // has an output statistic.
    const TOutputStat& Stat(int i) const { return *out->Neuron(i).OutputStat(); }

    TNeuronalNet net;
    TLayer* input = nullptr;
    TLayer* out = nullptr;
};

// With a window of 30, the activation count reaches 30 on step 30's Activate. The window stays
// open until that step's pass back, so the learning handler sees full windows of both halves. Only
// after that pass are both counters 0. Ninety steps give three reports from each handler.
TEST_F(WindowTest, WindowsCloseTogetherWhenEachStepActivatesAndPassesBack) {
    Build(2);
    out->SetStatCount(30);
    out->SetStatActOn();
    out->SetStatLearnOn();
    std::vector<std::int64_t> actReports, learnReports;
    out->SetOnCalcActStat([&](TLayer& layer, std::int64_t n) {
        EXPECT_EQ(&layer, out);
        actReports.push_back(n);
    });
    out->SetOnCalcLearnStat([&](TLayer&, std::int64_t n) {
        learnReports.push_back(n);
        // The handler reads the full window of both halves.
        EXPECT_EQ(Stat(0).GetStat(ptErr, stCountCases), 30);
        EXPECT_EQ(Stat(0).GetStat(ptY, stCountCases), 30);
    });
    for (int step = 1; step <= 90; ++step) {
        Activate(0.01 * step);
        if (step % 30 == 0) {
            EXPECT_EQ(out->NumStatAct(), 30);  // kept for the pass that closes the step
            EXPECT_EQ(Stat(1).fNumCasesAct, 30);
        }
        BackPropagate(0.5);
        if (step % 30 == 0) {
            EXPECT_EQ(out->NumStatAct(), 0);
            EXPECT_EQ(out->NumStatLearn(), 0);
            EXPECT_EQ(Stat(1).fNumCasesAct, 0);
            EXPECT_EQ(Stat(1).fNumCasesLearn, 0);
        }
    }
    EXPECT_EQ(actReports, (std::vector<std::int64_t>{30, 30, 30}));
    EXPECT_EQ(learnReports, (std::vector<std::int64_t>{30, 30, 30}));
}

// The stat count is never set here. No window ever closes, so the cases accumulate to 1000.
TEST_F(WindowTest, StatCountZeroNeverReports) {
    Build(1);
    out->SetStatActOn();
    out->SetStatLearnOn();
    int reports = 0;
    out->SetOnCalcActStat([&](TLayer&, std::int64_t) { ++reports; });
    out->SetOnCalcLearnStat([&](TLayer&, std::int64_t) { ++reports; });
    for (int step = 0; step < 1000; ++step)
        Step(0.5, 1);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(Stat(0).GetStat(ptErr, stCountCases), 1000);
    EXPECT_EQ(out->NumStatLearn(), 1000);
}

// The third pass back closes the 3-case window, and the first handler call throws. The counters
// and statistics are reset anyway. The next three steps close a second window, which reports 3
// again.
TEST_F(WindowTest, ThrowingHandlerStillRestartsTheWindow) {
    Build(1);
    out->SetStatCount(3);
    out->SetStatActOn();
    out->SetStatLearnOn();
    std::vector<std::int64_t> reports;
    out->SetOnCalcLearnStat([&](TLayer&, std::int64_t n) {
        reports.push_back(n);
        if (reports.size() == 1) throw std::runtime_error("handler failed");
    });
    Step(0.1, 1);
    Step(0.2, 1);
    Activate(0.3);
    EXPECT_THROW(BackPropagate(1), std::runtime_error);
    EXPECT_EQ(out->NumStatLearn(), 0);
    EXPECT_EQ(out->NumStatAct(), 0);
    EXPECT_EQ(Stat(0).GetStat(ptErr, stCountCases), 0);
    for (int step = 0; step < 3; ++step)
        Step(0.5, 1);
    EXPECT_EQ(reports, (std::vector<std::int64_t>{3, 3}));
}

// Only activation statistics are on, with a window of 2. The second Activate closes the window and
// throws, yet the count is reset. Activating with 0.3 and 0.4 then closes another window, which is
// the second report.
TEST_F(WindowTest, ThrowingActivationHandlerStillRestartsTheWindow) {
    Build(1);
    out->SetStatCount(2);
    out->SetStatActOn();
    int reports = 0;
    out->SetOnCalcActStat([&](TLayer&, std::int64_t) {
        if (++reports == 1) throw std::runtime_error("handler failed");
    });
    Activate(0.1);
    EXPECT_THROW(Activate(0.2), std::runtime_error);
    EXPECT_EQ(out->NumStatAct(), 0);
    EXPECT_EQ(Stat(0).fNumCasesAct, 0);
    Activate(0.3);
    Activate(0.4);
    EXPECT_EQ(reports, 2);
}

// In this window D is 0, 1, 0, 1: mean 0.5, and squared deviations summing to 1 over n - 1 = 3
// give the variance 1/3. The deviations of D (±0.5) against those of Y (-0.4, 0.4, -0.3, 0.3) give
// a correlation of 0.7 / sqrt(1 × 0.5) ≈ 0.99.
TEST_F(WindowTest, StatisticsOfOneWindow) {
    Build(1);
    out->SetStatActOn();
    out->SetStatLearnOn();
    const double targets[] = {0, 1, 0, 1};
    const double activations[] = {0.1, 0.9, 0.2, 0.8};
    for (int i = 0; i < 4; ++i)
        Step(activations[i], targets[i]);
    const TOutputStat& s = Stat(0);
    EXPECT_NEAR(s.GetStat(ptD, stR), 2.8 / (std::sqrt(2.0) * 2), 1e-14);  // about 0.99
    EXPECT_DOUBLE_EQ(s.GetStat(ptD, stMean), 0.5);
    EXPECT_DOUBLE_EQ(s.GetStat(ptD, stVariance), 1.0 / 3);
    EXPECT_EQ(s.GetStat(ptD, stMax), 1);
    EXPECT_EQ(s.GetStat(ptD, stCountCases), 4);
    // Errors D - Y with derivative 1: -0.1, 0.1, -0.2, 0.2.
    EXPECT_NEAR(s.GetStat(ptErr, stMean), 0, 1e-16);
    EXPECT_DOUBLE_EQ(s.GetStat(ptErr, stMax), 0.2);
    EXPECT_DOUBLE_EQ(s.GetStat(ptErr, stMin), -0.2);
    EXPECT_DOUBLE_EQ(s.GetStat(ptErr, stMinAbs), 0.1);
    EXPECT_DOUBLE_EQ(s.GetStat(ptErr, stMaxAbs), 0.2);
    EXPECT_DOUBLE_EQ(s.GetStat(ptY, stMean), 0.5);
    EXPECT_DOUBLE_EQ(s.GetStat(ptS, stMin), 0.1);
    // The minimum absolute value of S and the correlation of Y read NaN here.
    EXPECT_TRUE(std::isnan(s.GetStat(ptS, stMinAbs)));
    EXPECT_TRUE(std::isnan(s.GetStat(ptY, stR)));
}

// The hidden layer is added after Build and is not connected. Its cell therefore keeps a plain
// statistic that no step feeds.
TEST_F(WindowTest, FailingStatisticsOfAFreshWindow) {
    Build(1);
    TLayer& hidden = net.AddLayer(HiddenL);
    hidden.CreateNeuron();
    out->SetStatLearnOn();
    hidden.SetStatLearnOn();
    const TOutputStat& s = Stat(0);
    try {
        s.GetStat(ptErr, stMean);
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Math Error calculating statistics");
    }
    EXPECT_EQ(s.GetStat(ptErr, stCountCases), 0);
    // Before any case, Max stands at minus the largest double, so the first value always replaces
    // it.
    EXPECT_EQ(s.GetStat(ptErr, stMax), -kMaxDouble);
    // A plain cell's statistics are never fed; their failures pass as they are.
    const TNeuroStat& plain = *hidden.Neuron(0).Stat();
    // The plain statistic's MathError reaches the caller unwrapped, unlike the output statistic's
    // Error above.
    EXPECT_THROW(plain.GetStat(ptY, stMean), MathError);
    EXPECT_EQ(plain.GetStat(ptY, stMaxAbs), kMaxDouble);
    EXPECT_TRUE(std::isnan(plain.GetStat(ptErr, stR)));
    try {
        plain.GetStat(ptD, stMean);
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Statistics type not Found for hidden neuron");
    }
    // A target that stays 0 has no spread: the correlation fails.
    Step(0.2, 0);
    Step(0.4, 0);
    EXPECT_THROW(s.GetStat(ptD, stR), Error);
    Step(0.4, 1);
    EXPECT_NO_THROW(s.GetStat(ptD, stVariance));
}

// The step taken while paused is not counted: every query reads NaN, and so does the layer's
// average.
TEST_F(WindowTest, PausedStatisticsReportNaNAndTakeNoCases) {
    Build(2);
    out->SetStatActOn();
    out->SetStatLearnOn();
    Step(0.5, 1);
    out->SetStatPause();
    Step(0.7, 1);
    for (const TParamType p : {ptErr, ptS, ptY, ptD})
        for (const TStatType t : {stVariance, stMean, stMax, stCountCases})
            EXPECT_TRUE(std::isnan(Stat(0).GetStat(p, t)));
    EXPECT_TRUE(std::isnan(out->GetAvgResStat(ptY, stMax)));
    out->SetStatContinue();
    // After Continue the count is still 1, because the step with 0.7 was not taken. The step with
    // 0.9 makes it 2, with Y's mean (0.5 + 0.9) / 2 = 0.7.
    EXPECT_EQ(Stat(1).GetStat(ptY, stCountCases), 1);
    Step(0.9, 1);
    EXPECT_EQ(Stat(1).GetStat(ptY, stCountCases), 2);
    EXPECT_DOUBLE_EQ(Stat(1).GetStat(ptY, stMean), 0.7);
    // One object paused on its own.
    out->Neuron(0).OutputStat()->Pause();
    // Pausing a single cell's statistic is enough to make the layer average NaN.
    EXPECT_TRUE(std::isnan(out->GetAvgResStat(ptY, stMean)));
    out->Neuron(0).OutputStat()->Continue();
    EXPECT_DOUBLE_EQ(out->GetAvgResStat(ptY, stMean), 0.7);
}

TEST_F(WindowTest, LayerAveragesOverCellsThatKeepStatistics) {
    Build(4);
    out->SetStatLearnOn();
    out->Neuron(3).SetIsOutputStat(false);
    const double targets[] = {0.2, -0.4, 0.3, 9};
    for (int i = 0; i < 4; ++i)
        out->Neuron(i).SetD(targets[i]);
    // The sigmas are passed back without an activation, which still counts one learning case per
    // cell.
    out->SendBackSigma();
    // Cell 3 and its target of 9 are left out, so three cells are averaged.
    EXPECT_EQ(out->CountStat(), 3);
    const TArray1D means = out->GetResStat(ptD, stMean);
    ASSERT_EQ(means.size(), 3u);
    EXPECT_DOUBLE_EQ(means[1], -0.4);
    // The expected 0.3 equals the mean of the absolute means, (0.2 + 0.4 + 0.3) / 3. The signed
    // mean of those three would be 0.1 / 3.
    EXPECT_DOUBLE_EQ(out->GetAvgResStat(ptD, stMean), 0.3);
    TLayer& bare = net.AddLayer(OutputL);
    bare.CreateNeuron();
    // The bare layer's only cell keeps a plain statistic, so the layer finds no cell to average
    // and raises the error.
    bare.Neuron(0).SetIsStat(true);  // an output cell is read through its TOutputStat only
    try {
        bare.GetAvgResStat(ptD, stMean);
        ADD_FAILURE() << "no raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Not found neuron with stat object");
    }
}

}  // namespace
}  // namespace vexa
