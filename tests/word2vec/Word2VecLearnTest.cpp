#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "numerics/Random.h"
#include "support/TempDir.h"
#include "word2vec/W2vFiles.h"
#include "word2vec/Word2Vec.h"

namespace vexa {
namespace {

using test::DictContent;
using test::TempDir;
using test::TextContent;

// One learning step as the output layer's statistics event sees it: the word being learnt and
// the output cells whose target is 1.
struct Step {
    int word;
    std::vector<int> targets;
    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    os << "word " << s.word << ": {";
    for (const int t : s.targets)
        os << " " << t;
    return os << " }";
}

struct WindowCase {
    const char* name;
    std::vector<int> tokens;
    int forward, backward;
    std::vector<std::vector<int>> targets;  // per step, ascending
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class Windows : public ::testing::TestWithParam<WindowCase> {};

// The statistics event fires inside every step's back-propagation (StatCount 1), after the
// targets are set: it records the step.
TEST_P(Windows, EachStepLearnsTheWordsAroundIt) {
    const WindowCase& c = GetParam();
    TempDir dir;
    SetRandomizeSeedForTests(9);
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(6)), 3);
    SetRandomizeSeedForTests(std::nullopt);
    net.InitWeights();
    net.LoadText(dir.Write("text.csv", TextContent(c.tokens)));
    std::vector<Step> steps;
    TLayer& out = net.Layer(TWord2Vec::kOutputLayer);
    out.SetStatCount(1);
    out.SetOnCalcLearnStat([&](TLayer& layer, std::int64_t) {
        Step s{net.CurWord(), {}};
        for (const auto& cell : layer.Neurons()) {
            if (cell->D() == 1.0)
                s.targets.push_back(cell->Index());
            else
                EXPECT_EQ(cell->D(), 0.0);
        }
        steps.push_back(s);
    });
    int passes = 0;
    net.SetOnPassEnd([&](TWord2Vec& n) {
        EXPECT_EQ(&n, &net);
        EXPECT_EQ(n.CurWord(), static_cast<int>(c.tokens.size()));
        ++passes;
    });
    const std::vector<double> before(out.Neuron(0).Weights().begin(),
                                     out.Neuron(0).Weights().end());
    net.LearnText(c.forward, c.backward);

    std::vector<Step> expected;
    for (std::size_t i = 0; i < c.targets.size(); ++i)
        expected.push_back({static_cast<int>(i), c.targets[i]});
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(net.CurWord(), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(out.LastNumTrain(), static_cast<int>(c.tokens.size()));
    const std::vector<double> after(out.Neuron(0).Weights().begin(), out.Neuron(0).Weights().end());
    EXPECT_EQ(before == after, c.tokens.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Windows,
    ::testing::Values(
        // Words 3, 1, 4: the first word learns its two successors, the last its two
        // predecessors.
        WindowCase{"ThreeTokens", {3, 1, 4}, 2, 2, {{1, 4}, {3, 4}, {1, 3}}},
        WindowCase{"SixTokens",
                   {0, 1, 2, 3, 4, 5},
                   2,
                   2,
                   {{1, 2}, {0, 2, 3}, {0, 1, 3, 4}, {1, 2, 4, 5}, {2, 3, 5}, {3, 4}}},
        WindowCase{"OneForwardThreeBack", {5, 4, 3, 2}, 1, 3, {{4}, {3, 5}, {2, 4, 5}, {3, 4, 5}}},
        // A word met twice in the window, or equal to the current word, is simply a target.
        WindowCase{"RepeatedWords", {2, 2, 5, 2}, 2, 2, {{2, 5}, {2, 5}, {2}, {2, 5}}},
        WindowCase{"NoWindow", {0, 1, 2}, 0, 0, {{}, {}, {}}},
        WindowCase{"NegativeWindow", {0, 1, 2}, -1, -2, {{}, {}, {}}},
        WindowCase{"OneToken", {2}, 2, 2, {{}}}, WindowCase{"EmptyText", {}, 2, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The error of an output cell after the back-propagation: logistic error times the sigmoid's
// derivative (Alfa 0.5).
double OutputSigma(double d, double a) {
    return (-d * std::log10(a) + (1 - d) * std::log10(1 - a)) * (0.5 * a * (1 - a));
}

struct NuCase {
    const char* name;
    int words;
    std::vector<int> tokens;
    int forward;
    double biasWeight;  // of output cell 0; all other weights 0
    double low, high;   // where the largest relative error lies
};

void PrintTo(const NuCase& c, std::ostream* os) {
    *os << c.name;
}

class NuCap : public ::testing::TestWithParam<NuCase> {};

// One step at the first word with CoefLearn 0.002: the rate is 0.002 x min(m, 1), m being the
// largest relative error of the outputs (a zero target counting as 1e-5), and it reaches
// every layer and cell. With all weights 0 but the output bias, only the output biases learn,
// by rate x error.
TEST_P(NuCap, RateIsCoefLearnTimesTheLargestRelativeErrorCappedAtOne) {
    const NuCase& c = GetParam();
    TempDir dir;
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(c.words)), 2);
    net.LoadText(dir.Write("text.csv", TextContent(c.tokens)));
    net.SetCoefLearn(0.002);
    TLayer& out = net.Layer(TWord2Vec::kOutputLayer);
    out.Neuron(0).Weights()[2] = c.biasWeight;
    net.WActivate(0);
    net.StepLearn(c.forward, 0);

    double m = 0;
    std::vector<double> sigmas;
    for (const auto& cell : out.Neurons()) {
        const double d = cell->D();
        const double a = 1 / (std::exp(-0.5 * cell->S()) + 1);
        const double sigma = OutputSigma(d, a);
        sigmas.push_back(sigma);
        m = std::max(m, std::fabs(sigma / (d == 0 ? 1e-5 : d)));
    }
    EXPECT_GT(m, c.low);
    EXPECT_LT(m, c.high);
    const double nu = 0.002 * std::min(m, 1.0);
    EXPECT_NEAR(net.Nu(), nu, nu * 1e-12);
    for (const auto& layer : net.Layers()) {
        EXPECT_EQ(layer->Nu(), net.Nu());
        for (const auto& cell : layer->Neurons())
            EXPECT_EQ(cell->Nu(), net.Nu());
    }
    for (int i = 0; i < out.NeuronCount(); ++i) {
        SCOPED_TRACE(i);
        const auto w = out.Neuron(i).Weights();
        EXPECT_EQ(w[0], 0);
        EXPECT_EQ(w[1], 0);
        const double bias = i == 0 ? c.biasWeight : 0;
        EXPECT_NEAR(w[2], bias + nu * sigmas[static_cast<std::size_t>(i)], 1e-15);
    }
    for (const auto& cell : net.Layer(TWord2Vec::kHiddenLayer).Neurons())
        for (const double w : cell->Weights())
            EXPECT_EQ(w, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NuCap,
    ::testing::Values(
        // One word that is its own successor: target 1, output 0.5, m = log10(2) / 8.
        NuCase{"AllTargetsOne", 1, {0, 0}, 1, 0, 0.0376, 0.0377},
        // A zero target with output 0.5: m is about 3763, the rate is CoefLearn.
        NuCase{"ZeroTargetCapped", 2, {0, 0}, 1, 0, 3000, 4000},
        // A one-word text: every target 0; the bias sets how small the output is.
        NuCase{"ErrorAboutHalf", 1, {0}, 0, -10.66, 0.4, 0.6},
        NuCase{"ErrorAboutThree", 1, {0}, 0, -8.86, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct PassCase {
    int tokens;
    std::vector<std::int64_t> reportsAfterPass;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.tokens << " tokens";
}

class StatReports : public ::testing::TestWithParam<PassCase> {};

// The run's loop: the text is loaded before each of four passes, the output layer reports
// every 30 learning steps, and its window runs on across passes and loads.
TEST_P(StatReports, EveryThirtyStepsAcrossPasses) {
    const PassCase& c = GetParam();
    TempDir dir;
    SetRandomizeSeedForTests(21);
    TWord2Vec net(nullptr, dir.Write("dict.csv", DictContent(5)), 4);
    SetRandomizeSeedForTests(std::nullopt);
    net.InitWeights();
    TLayer& out = net.Layer(TWord2Vec::kOutputLayer);
    out.SetStatActOn();
    out.SetStatLearnOn();
    out.SetStatCount(30);
    std::vector<std::int32_t> reportedAt;
    out.SetOnCalcLearnStat([&](TLayer& layer, std::int64_t n) {
        EXPECT_EQ(n, 30);
        reportedAt.push_back(layer.LastNumTrain());
        const double err = layer.GetAvgResStat(TParamType::ptErr, TStatType::stMean);
        EXPECT_TRUE(std::isfinite(err));
        EXPECT_GT(err, 0);
        EXPECT_TRUE(std::isfinite(layer.GetSigma()));
    });
    std::vector<std::int64_t> reportsAfterPass;
    net.SetOnPassEnd([&](TWord2Vec&) {
        reportsAfterPass.push_back(static_cast<std::int64_t>(reportedAt.size()));
    });
    std::vector<int> tokens;
    for (int i = 0; i < c.tokens; ++i)
        tokens.push_back((i * 3) % 5);
    const std::string text = dir.Write("text.csv", TextContent(tokens));
    for (int pass = 0; pass < 4; ++pass) {
        net.LoadText(text);
        net.LearnText(2, 2);
    }
    EXPECT_EQ(reportsAfterPass, c.reportsAfterPass);
    std::vector<std::int32_t> expectedAt;
    for (std::int32_t step = 30; step <= 4 * c.tokens; step += 30)
        expectedAt.push_back(step);
    EXPECT_EQ(reportedAt, expectedAt);
    EXPECT_EQ(out.NumStatLearn(), (4 * c.tokens) % 30);
}

INSTANTIATE_TEST_SUITE_P(Texts, StatReports,
                         ::testing::Values(PassCase{29, {0, 1, 2, 3}}, PassCase{30, {1, 2, 3, 4}},
                                           PassCase{7, {0, 0, 0, 0}}, PassCase{45, {1, 3, 4, 6}}),
                         [](const auto& info) {
                             return "Tokens" + std::to_string(info.param.tokens);
                         });

}  // namespace
}  // namespace vexa
