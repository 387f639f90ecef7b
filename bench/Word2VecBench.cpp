// Learning the word network: a dictionary of 10,000 words, a text of 100,000 tokens, 30 hidden
// cells, windows of 2 and 2, the output layer reporting its statistics every 30 steps as the
// learning run has it. A pass over the whole text takes minutes, so each iteration learns a
// text of the first kSteps tokens (LearnText, loaded from a file like the run's), and the rate
// is reported as tokens per second.
//
// Each engine benchmark has a twin with the suffix _Reference that does the same arithmetic
// with Eigen on dense matrices: the +1/-1 inputs through tanh, the two dense layers forward,
// the logistic errors, the errors passed back through both layers, the largest relative error
// and the capped rate, and the weight update of both layers with momentum and one draw of the
// same generator per connection. Both are checked to give the same weights before either is
// measured. BM_WActivate, BM_BackPropError and BM_Learn time the forward pass, the backward
// pass and the weight update of one token alone (the statistics paused, as the reference keeps
// none); BM_LearnText keeps them as the run does.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "numerics/Random.h"
#include "numerics/TextFile.h"
#include "tests/support/TempDir.h"
#include "word2vec/Word2Vec.h"

namespace vexa {
namespace {

constexpr int kWords = 10000;
constexpr int kTextTokens = 100000;
constexpr int kSteps = 60;      // tokens learnt per iteration
constexpr int kCheckSteps = 6;  // tokens learnt by both before measuring
constexpr int kWindow = 2;      // forward and backward
constexpr int kStatCount = 30;  // the learning run's statistics period
constexpr double kCoefLearn = 0.1;

// Parameters the network is built with (the reference repeats them).
constexpr double kAlfa = 0.5, kMu = 0.3, kNoise = 0;

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

std::string WriteDictionary(const test::TempDir& files) {
    std::vector<std::string> lines{"Id;Word;Frec"};
    for (int i = 0; i < kWords; ++i)
        lines.push_back(std::to_string(i + 1) + ";word" + std::to_string(i) + ";" +
                        std::to_string(kWords - i));
    const std::string path = files.File("dict.csv");
    WriteTextLines(path, lines);
    return path;
}

// Tokens drawn with frequent words more likely (about Zipf's law), like a real text.
std::vector<int> MakeTokens() {
    RandomGenerator random(17);
    std::vector<int> tokens(kTextTokens);
    for (int& t : tokens)
        t = std::min(kWords - 1, static_cast<int>(std::exp(random.Random() * std::log(kWords))));
    return tokens;
}

std::string WriteText(const test::TempDir& files, const char* name, const std::vector<int>& tokens,
                      int count) {
    std::vector<std::string> lines{"Token;Line;D1;D2;D3;File"};
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(tokens[static_cast<std::size_t>(i)]) + ";" +
                        std::to_string(i / 12 + 1) + "; ;;;corpus.txt");
    const std::string path = files.File(name);
    WriteTextLines(path, lines);
    return path;
}

// The network as dense matrices: W1 (hidden x (words + bias)) and W2 (words x (hidden +
// bias)), each with its momentum terms and last changes, in the engine's connection order.
struct Reference {
    int words, hidden;
    RowMatrix w1, m1, d1, w2, m2, d2;
    double xOn, xOff, xDerOn, xDerOff;
    Eigen::VectorXd x, xDer, s1, h, hDer, s2, a, aDer, d, e, sig2, sig1, sig0, ref;
    Eigen::RowVectorXd draws, change;
    double nu = 0;

    explicit Reference(const TWord2Vec& net)
        : words(net.Layer(TWord2Vec::kInputLayer).NeuronCount()),
          hidden(net.Layer(TWord2Vec::kHiddenLayer).NeuronCount()) {
        const TLayer& hiddenLayer = net.Layer(TWord2Vec::kHiddenLayer);
        const TLayer& outputLayer = net.Layer(TWord2Vec::kOutputLayer);
        w1.resize(hidden, words + 1);
        w2.resize(words, hidden + 1);
        for (int i = 0; i < hidden; ++i)
            w1.row(i) = Eigen::Map<const Eigen::RowVectorXd>(hiddenLayer.Neuron(i).Weights().data(),
                                                             words + 1);
        for (int i = 0; i < words; ++i)
            w2.row(i) = Eigen::Map<const Eigen::RowVectorXd>(outputLayer.Neuron(i).Weights().data(),
                                                             hidden + 1);
        m1 = d1 = RowMatrix::Zero(hidden, words + 1);
        m2 = d2 = RowMatrix::Zero(words, hidden + 1);
        xOn = std::tanh(kAlfa * 1.0 / 2);
        xOff = std::tanh(kAlfa * -1.0 / 2);
        xDerOn = (1 - xOn * xOn) * (kAlfa / 2);
        xDerOff = (1 - xOff * xOff) * (kAlfa / 2);
        x = Eigen::VectorXd::Ones(words + 1);
        xDer.resize(words);
        h = Eigen::VectorXd::Ones(hidden + 1);
        sig0.resize(words + 1);
        draws.resize(words + 1);
        change.resize(words + 1);
    }

    // One token: the word, its window's words as targets.
    void Step(int word, const int* targets, int targetCount) {
        Forward(word);
        SetTargets(targets, targetCount);
        Backward();
        Update();
    }

    // Inputs +1 on the word and -1 elsewhere through tanh (Alfa 0.5): two values, each worked
    // out once; the bias stays 1. Then both dense layers forward.
    void Forward(int word) {
        x.head(words).setConstant(xOff);
        x(word) = xOn;
        xDer.setConstant(xDerOff);
        xDer(word) = xDerOn;
        s1.noalias() = w1 * x;
        h.head(hidden) = (s1.array() * kAlfa / 2).tanh();
        hDer = (1 - h.head(hidden).array().square()) * (kAlfa / 2);
        s2.noalias() = w2 * h;
        a = 1 / ((-s2.array() * kAlfa).exp() + 1);
        aDer = kAlfa * a.array() * (1 - a.array());
    }

    void SetTargets(const int* targets, int targetCount) {
        d = Eigen::VectorXd::Zero(words);
        for (int k = 0; k < targetCount; ++k)
            d(targets[k]) = 1.0;
    }

    // The logistic errors, passed back through the output layer to the hidden cells and
    // through the hidden layer to the inputs (the bias's errors are not used); then the rate,
    // CoefLearn x min(largest relative error, 1).
    void Backward() {
        e = -d.array() * a.array().log10() + (1 - d.array()) * (1 - a.array()).log10();
        sig2 = e.array() * aDer.array();
        sig1.noalias() = w2.leftCols(hidden).transpose() * sig2;
        sig1.array() *= hDer.array();
        sig0.head(words).noalias() = w1.leftCols(words).transpose() * sig1;
        sig0.head(words).array() *= xDer.array();
        ref = (d.array() == 0).select(Eigen::VectorXd::Constant(words, 1e-5), d);
        const double m = (sig2.array() / ref.array()).abs().maxCoeff();
        nu = m * kCoefLearn >= kCoefLearn ? kCoefLearn : m * kCoefLearn;
    }

    // Weight update, output layer first, one draw per connection in connection order.
    void Update() {
        Learn(w2, m2, d2, h, sig2);
        Learn(w1, m1, d1, x, sig1);
    }

    void Learn(RowMatrix& w, RowMatrix& m, RowMatrix& dw, const Eigen::VectorXd& src,
               const Eigen::VectorXd& sigma) {
        const Eigen::Index n = w.cols();
        auto r = draws.head(n);
        auto c = change.head(n);
        RandomGenerator& random = GlobalRandom();
        for (Eigen::Index i = 0; i < w.rows(); ++i) {
            RandomGenerator local = random;
            for (Eigen::Index t = 0; t < n; ++t)
                r(t) = local.Random();
            random = local;
            const double nuE = nu * sigma(i);
            c.array() = src.transpose().array() * nuE + m.row(i).array() * kMu +
                        (2 * r.array() - 1) * kNoise;
            w.row(i) += c;
            dw.row(i) = c;
            m.row(i) = c;
        }
    }
};

// Statistics as the run reads them at each report.
void InstallStatistics(TWord2Vec& net, double& sink) {
    TLayer& out = net.Layer(TWord2Vec::kOutputLayer);
    out.SetStatActOn();
    out.SetStatLearnOn();
    out.SetStatCount(kStatCount);
    out.SetOnCalcLearnStat([&sink](TLayer& layer, std::int64_t) {
        sink += layer.GetSigma() + layer.GetAvgResStat(TParamType::ptErr, TStatType::stMean);
    });
}

// The windows LearnText takes for every token of the text, cut at both ends.
struct Windows {
    std::vector<int> words, targets, first;
    explicit Windows(const std::vector<int>& tokens, int count) {
        for (int p = 0; p < count; ++p) {
            words.push_back(tokens[static_cast<std::size_t>(p)]);
            first.push_back(static_cast<int>(targets.size()));
            for (int k = 1; k <= std::min(p, kWindow); ++k)
                targets.push_back(tokens[static_cast<std::size_t>(p - k)]);
            for (int k = 1; k <= std::min(kWindow, count - 1 - p); ++k)
                targets.push_back(tokens[static_cast<std::size_t>(p + k)]);
        }
        first.push_back(static_cast<int>(targets.size()));
    }
    void Learn(Reference& r) const {
        for (std::size_t p = 0; p + 1 < first.size(); ++p)
            r.Step(words[p], targets.data() + first[p], first[p + 1] - first[p]);
    }
};

double WeightGap(const TWord2Vec& net, const Reference& r) {
    double gap = 0;
    for (int i = 0; i < r.hidden; ++i) {
        const auto w = net.Layer(TWord2Vec::kHiddenLayer).Neuron(i).Weights();
        for (std::size_t k = 0; k < w.size(); ++k)
            gap = std::max(gap, std::abs(w[k] - r.w1(i, static_cast<Eigen::Index>(k))));
    }
    for (int i = 0; i < r.words; ++i) {
        const auto w = net.Layer(TWord2Vec::kOutputLayer).Neuron(i).Weights();
        for (std::size_t k = 0; k < w.size(); ++k)
            gap = std::max(gap, std::abs(w[k] - r.w2(i, static_cast<Eigen::Index>(k))));
    }
    return gap;
}

struct LearnSetup {
    test::TempDir files;
    std::unique_ptr<TWord2Vec> net;
    std::unique_ptr<Reference> reference;
    std::unique_ptr<Windows> windows;
    double gapAfterCheck = 0;
    double nuGap = 0;
    double statSink = 0;

    explicit LearnSetup(int hidden) {
        const std::vector<int> tokens = MakeTokens();
        SetRandomizeSeedForTests(23);
        net = std::make_unique<TWord2Vec>(nullptr, WriteDictionary(files), hidden);
        SetRandomizeSeedForTests(std::nullopt);
        net->InitWeights();
        net->SetCoefLearn(kCoefLearn);
        // The whole text loads (and is checked against the dictionary) as the run's would.
        net->LoadText(WriteText(files, "text.csv", tokens, kTextTokens));
        InstallStatistics(*net, statSink);
        reference = std::make_unique<Reference>(*net);

        const RandomGenerator start = GlobalRandom();
        net->LoadText(WriteText(files, "check.csv", tokens, kCheckSteps));
        net->LearnText(kWindow, kWindow);
        GlobalRandom() = start;
        Windows(tokens, kCheckSteps).Learn(*reference);
        gapAfterCheck = WeightGap(*net, *reference);
        nuGap = std::abs(net->Nu() - reference->nu);

        net->LoadText(WriteText(files, "steps.csv", tokens, kSteps));
        windows = std::make_unique<Windows>(tokens, kSteps);
    }
};

LearnSetup& Setup(int hidden) {
    static std::map<int, std::unique_ptr<LearnSetup>> setups;
    auto& s = setups[hidden];
    if (!s) s = std::make_unique<LearnSetup>(hidden);
    return *s;
}

bool Agrees(benchmark::State& state, const LearnSetup& s) {
    state.counters["WeightGap"] = s.gapAfterCheck;
    if (s.gapAfterCheck <= 1e-12 && s.nuGap <= 1e-15) return true;
    state.SkipWithError("engine and reference disagree");
    return false;
}

void Report(benchmark::State& state) {
    const auto tokens = static_cast<double>(state.iterations()) * kSteps;
    state.SetItemsProcessed(static_cast<std::int64_t>(tokens));
    state.counters["tokens/s"] = benchmark::Counter(tokens, benchmark::Counter::kIsRate);
    // Seconds for one pass over the whole text at this rate.
    state.counters["pass_s"] = benchmark::Counter(
        tokens / kTextTokens, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Bytes of weights a pass reads (forward, backward) or reads and writes (weights, momentum
// terms and last changes of the update), for the rate against memory bandwidth.
double WeightBytes(const Reference& r) {
    return static_cast<double>(r.w1.size() + r.w2.size()) * sizeof(double);
}

void ReportBytes(benchmark::State& state, double bytesPerIteration) {
    state.SetBytesProcessed(
        static_cast<std::int64_t>(bytesPerIteration * static_cast<double>(state.iterations())));
}

// The passes alone, as the reference has them: the output layer's statistics stop taking
// cases meanwhile. Closing a window restarts the statistics, so no window closes either.
struct PausedStatistics {
    TLayer& out;
    std::int64_t statCount, numStatAct, numStatLearn;
    explicit PausedStatistics(TWord2Vec& net)
        : out(net.Layer(TWord2Vec::kOutputLayer)),
          statCount(out.StatCount()),
          numStatAct(out.NumStatAct()),
          numStatLearn(out.NumStatLearn()) {
        out.SetStatPause();
        out.SetStatCount(0);
    }
    ~PausedStatistics() {
        out.SetStatCount(statCount);
        out.SetNumStatAct(numStatAct);
        out.SetNumStatLearn(numStatLearn);
        out.SetStatContinue();
    }
};

// The state before the back-propagation of the token at text position p: its forward pass
// and its window's targets, in both.
void PrepareStep(LearnSetup& s, int p) {
    const Windows& w = *s.windows;
    const auto at = static_cast<std::size_t>(p);
    s.net->WActivate(p);
    TLayer& out = s.net->Layer(TWord2Vec::kOutputLayer);
    for (const auto& cell : out.Neurons())
        cell->SetD(0.0);
    for (int k = w.first[at]; k < w.first[at + 1]; ++k)
        out.Neuron(w.targets[static_cast<std::size_t>(k)]).SetD(1.0);
    s.reference->Forward(w.words[at]);
    s.reference->SetTargets(w.targets.data() + w.first[at], w.first[at + 1] - w.first[at]);
}

void BM_LearnText(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    for (auto _ : state) {
        s.net->LearnText(kWindow, kWindow);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.statSink);
    Report(state);
}

void BM_LearnText_Reference(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    for (auto _ : state) {
        s.windows->Learn(*s.reference);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The forward pass of one token: the inputs and both dense layers.
void BM_WActivate(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    PausedStatistics paused(*s.net);
    int p = 0;
    for (auto _ : state) {
        s.net->WActivate(p);
        p = (p + 1) % kSteps;
        benchmark::ClobberMemory();
    }
    ReportBytes(state, WeightBytes(*s.reference));
}

void BM_WActivate_Reference(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    std::size_t p = 0;
    for (auto _ : state) {
        s.reference->Forward(s.windows->words[p]);
        p = (p + 1) % kSteps;
        benchmark::ClobberMemory();
    }
    ReportBytes(state, WeightBytes(*s.reference));
}

// The backward pass of one token: errors through both dense layers and the rate (the engine's
// largest relative error of the outputs included).
void BM_BackPropError(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    PausedStatistics paused(*s.net);
    PrepareStep(s, kSteps / 2);
    TLayer& out = s.net->Layer(TWord2Vec::kOutputLayer);
    double m = 0;
    for (auto _ : state) {
        s.net->BackPropError();
        m += out.GetMaxVarErr();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(m);
    ReportBytes(state, WeightBytes(*s.reference));
}

void BM_BackPropError_Reference(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    PrepareStep(s, kSteps / 2);
    for (auto _ : state) {
        s.reference->Backward();
        benchmark::ClobberMemory();
    }
    ReportBytes(state, WeightBytes(*s.reference));
}

// The weight update of one token: both layers, momentum, one draw per connection.
void BM_Learn(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    PausedStatistics paused(*s.net);
    PrepareStep(s, kSteps / 2);
    s.net->StepLearn(0, 0);  // the errors and the rate of a step
    for (auto _ : state) {
        s.net->Learn();
        benchmark::ClobberMemory();
    }
    ReportBytes(state, 6 * WeightBytes(*s.reference));
}

void BM_Learn_Reference(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    PrepareStep(s, kSteps / 2);
    s.reference->Backward();
    for (auto _ : state) {
        s.reference->Update();
        benchmark::ClobberMemory();
    }
    ReportBytes(state, 6 * WeightBytes(*s.reference));
}

BENCHMARK(BM_LearnText)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LearnText_Reference)->Arg(30)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WActivate)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WActivate_Reference)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackPropError)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackPropError_Reference)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Learn)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Learn_Reference)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexa
