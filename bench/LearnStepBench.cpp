// One learning step of the linear brain-centre model: a bias cell, 19 electrodes in, N centres
// at T0 fed from the electrodes, N centres at T1 fed from those and the bias, 19 electrodes out
// fed from the T1 centres. The step is the forward pass, the targets, the errors of the output
// electrodes and of the T1 centres passed back, and the weight update of the T1 centres, with
// the output layer's statistics window counting as in every run. BM_LearnStep_Reference does
// the same arithmetic (one draw of the same generator per connection included) with Eigen.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

constexpr int kChannels = 19;
constexpr int kPatterns = 16;  // input and target vectors taken in turn
constexpr double kNu = 1e-5, kMu = 0.3, kNoise = 1e-5;

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

struct Model {
    std::unique_ptr<TNeuronalNet> net;
    TLayer* electrodesT0 = nullptr;
    TLayer* centersT0 = nullptr;
    TLayer* centersT1 = nullptr;
    TLayer* electrodesT1 = nullptr;
};

Model BuildModel(int centres) {
    Model m;
    m.net = std::make_unique<TNeuronalNet>();
    TNeuronalNet& net = *m.net;
    TLayer& manager = net.AddLayer(TLayerType::ManageL);
    manager.CreateNeuron();
    m.electrodesT0 = &net.AddLayer(TLayerType::InputL);
    m.electrodesT0->CreateNeurons(kChannels);
    m.centersT0 = &net.AddLayer(TLayerType::OutputL);
    m.centersT0->SetActivationFunction(TActivationFunctionType::afHtanh);
    m.centersT0->CreateNeurons(centres);
    m.centersT0->ConnectToLayer(*m.electrodesT0);
    m.centersT0->SetInWeight(0.5);
    m.centersT0->SetAllNeurons({TSettingItem::sAFType, TSettingItem::sInWeight});
    m.centersT1 = &net.AddLayer(TLayerType::HiddenL);
    m.centersT1->CreateNeurons(centres);
    m.centersT1->ConnectToLayer(*m.centersT0);
    m.centersT1->ConnectToLayer(manager);
    m.centersT1->SetNu(kNu);
    m.centersT1->SetMu(kMu);
    m.centersT1->SetNoise(kNoise);
    m.centersT1->SetInWeight(0.78);
    m.centersT1->SetAllNeurons(
        {TSettingItem::sNu, TSettingItem::sMu, TSettingItem::sNoise, TSettingItem::sInWeight});
    m.electrodesT1 = &net.AddLayer(TLayerType::OutputL);
    m.electrodesT1->CreateNeurons(kChannels);
    m.electrodesT1->ConnectToLayer(*m.centersT1);
    m.electrodesT1->SetInWeight(0.1);
    m.electrodesT1->InitWeights();
    TSubnet& inputs = net.AddSubnet();
    for (int i = 0; i < net.LayerCount(); ++i)
        inputs.AddLayer(net.Layer(i));
    return m;
}

// The same model as dense matrices: W0 electrodes -> T0 centres, W1 (T0 centres, bias) -> T1
// centres with its momentum terms and last changes, W2 T1 centres -> electrodes.
struct Reference {
    Eigen::MatrixXd w0, w2;
    RowMatrix w1, m1, d1;
    Eigen::VectorXd x, s0, a0, der0, src1, s1, a1, der1, out, der2, d, sig2, sig1, sig0;
    Eigen::RowVectorXd draws, change;

    explicit Reference(const Model& m) {
        const int n = m.centersT0->NeuronCount();
        w0.resize(n, kChannels);
        w1.resize(n, n + 1);
        w2.resize(kChannels, n);
        for (int i = 0; i < n; ++i) {
            const auto a = m.centersT0->Neuron(i).Weights();
            for (int k = 0; k < kChannels; ++k)
                w0(i, k) = a[static_cast<std::size_t>(k)];
            const auto b = m.centersT1->Neuron(i).Weights();
            for (int k = 0; k <= n; ++k)
                w1(i, k) = b[static_cast<std::size_t>(k)];
        }
        for (int i = 0; i < kChannels; ++i) {
            const auto c = m.electrodesT1->Neuron(i).Weights();
            for (int k = 0; k < n; ++k)
                w2(i, k) = c[static_cast<std::size_t>(k)];
        }
        m1 = RowMatrix::Zero(n, n + 1);
        d1 = RowMatrix::Zero(n, n + 1);
        s0.resize(n);
        a0.resize(n);
        der0.resize(n);
        src1.resize(n + 1);
        s1.resize(n);
        a1.resize(n);
        der1 = Eigen::VectorXd::Ones(n);
        der2 = Eigen::VectorXd::Ones(kChannels);
        out.resize(kChannels);
        sig2.resize(kChannels);
        sig1.resize(n);
        sig0 = Eigen::VectorXd::Zero(n + 1);
        draws.resize(n + 1);
        change.resize(n + 1);
    }

    void Step(const TArray1D& input, const TArray1D& target) {
        const int n = static_cast<int>(s1.size());
        x = Eigen::Map<const Eigen::VectorXd>(input.data(), kChannels);
        d = Eigen::Map<const Eigen::VectorXd>(target.data(), kChannels);
        // Forward: htanh (Alfa 1) into the T0 centres, linear (Alfa 1, derivative 1) onwards.
        s0.noalias() = w0 * x;
        a0 = (s0.array() / 2).tanh();
        der0 = (1 - a0.array() * a0.array()) * 0.5;
        src1.head(n) = a0;
        src1(n) = 1;
        s1.noalias() = w1 * src1;
        a1 = s1;
        out.noalias() = w2 * a1;
        // Errors: linear error function times the derivative, passed back to the T1 centres,
        // then from them to the T0 centres and the bias (whose errors are never cleared).
        sig2 = (d - out).array() * der2.array();
        sig1.noalias() = w2.transpose() * sig2;
        sig1.array() *= der1.array();
        sig0.noalias() += w1.transpose() * sig1;
        // Weight update of the T1 centres, one draw per connection.
        RandomGenerator& random = GlobalRandom();
        for (int i = 0; i < n; ++i) {
            const double nuE = kNu * sig1(i);
            RandomGenerator local = random;
            for (int t = 0; t <= n; ++t)
                draws(t) = local.Random();
            random = local;
            change.array() = src1.transpose().array() * nuE + m1.row(i).array() * kMu +
                             (2 * draws.array() - 1) * kNoise;
            w1.row(i) += change;
            d1.row(i) = change;
            m1.row(i) = change;
        }
    }
};

// Input and target vectors, taken in turn, so that the statistics see varying targets.
struct Patterns {
    std::vector<TArray1D> inputs, targets;
    Patterns() {
        RandomGenerator values(7);
        for (int p = 0; p < kPatterns; ++p) {
            TArray1D in(kChannels), out(kChannels);
            for (int i = 0; i < kChannels; ++i) {
                in[static_cast<std::size_t>(i)] = 2 * values.Random() - 1;
                out[static_cast<std::size_t>(i)] = 2 * values.Random() - 1;
            }
            inputs.push_back(std::move(in));
            targets.push_back(std::move(out));
        }
    }
};

void EngineStep(Model& m, const TArray1D& input, const TArray1D& target) {
    for (int i = 0; i < kChannels; ++i)
        m.electrodesT0->Neuron(i).SetInput(input[static_cast<std::size_t>(i)]);
    m.net->Activate();
    m.electrodesT1->InitSigma();
    m.centersT1->InitSigma();
    m.net->SetTarget(*m.electrodesT1, target);
    m.electrodesT1->SendBackSigma();
    m.centersT1->SendBackSigma();
    m.centersT1->Learn();
}

// Largest difference between the engine's T1 centre weights and the reference's.
double WeightGap(const Model& m, const Reference& r) {
    double gap = 0;
    for (int i = 0; i < m.centersT1->NeuronCount(); ++i) {
        const auto w = m.centersT1->Neuron(i).Weights();
        for (std::size_t k = 0; k < w.size(); ++k)
            gap = std::max(gap, std::abs(w[k] - r.w1(i, static_cast<Eigen::Index>(k))));
    }
    return gap;
}

// One model and its dense twin per size, checked to agree after a few steps from the same
// generator state before either is measured.
struct LearnSetup {
    Model model;
    std::unique_ptr<Reference> reference;
    Patterns patterns;
    double gapAfterCheck = 0;
    double statSink = 0;
    std::int64_t reports = 0;

    explicit LearnSetup(int centres) {
        SetRandomizeSeedForTests(11);
        model = BuildModel(centres);
        reference = std::make_unique<Reference>(model);
        TLayer& out = *model.electrodesT1;
        out.SetStatCount(300);  // the statistics period of the learning run by default
        out.SetOnCalcLearnStat([this](TLayer& layer, std::int64_t) {
            statSink += layer.GetAvgResStat(TParamType::ptD, TStatType::stR) +
                        layer.GetAvgResStat(TParamType::ptErr, TStatType::stMean);
            ++reports;
        });
        out.SetStatActOn();
        out.SetStatLearnOn();
        const RandomGenerator start = GlobalRandom();
        for (int p = 0; p < 3; ++p)
            EngineStep(model, patterns.inputs[p], patterns.targets[p]);
        GlobalRandom() = start;
        for (int p = 0; p < 3; ++p)
            reference->Step(patterns.inputs[p], patterns.targets[p]);
        gapAfterCheck = WeightGap(model, *reference);
        SetRandomizeSeedForTests(std::nullopt);
    }
};

LearnSetup& Setup(int centres) {
    static std::map<int, std::unique_ptr<LearnSetup>> setups;
    auto& s = setups[centres];
    if (!s) s = std::make_unique<LearnSetup>(centres);
    return *s;
}

bool Agrees(benchmark::State& state, const LearnSetup& s) {
    state.counters["WeightGap"] = s.gapAfterCheck;
    if (s.gapAfterCheck <= 1e-12) return true;
    state.SkipWithError("engine and reference disagree");
    return false;
}

void BM_LearnStep(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    std::size_t p = 0;
    for (auto _ : state) {
        EngineStep(s.model, s.patterns.inputs[p], s.patterns.targets[p]);
        p = (p + 1) % kPatterns;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s.statSink);
    state.counters["Reports"] = static_cast<double>(s.reports);
}

void BM_LearnStep_Reference(benchmark::State& state) {
    LearnSetup& s = Setup(static_cast<int>(state.range(0)));
    if (!Agrees(state, s)) return;
    std::size_t p = 0;
    for (auto _ : state) {
        s.reference->Step(s.patterns.inputs[p], s.patterns.targets[p]);
        p = (p + 1) % kPatterns;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_LearnStep)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearnStep_Reference)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearnStep)->Arg(2394)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnStep_Reference)->Arg(2394)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
