// The network engine at model size: 2394 centres fully connected from 2394 others plus a bias,
// 5.7 million connections. Each engine benchmark has a twin with the suffix _Reference that
// does the same arithmetic on plain dense arrays.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

// The second field of /proc/self/statm is resident pages, multiplied by the page size to get
// bytes; if the file cannot be opened or both fields cannot be read, the result is 0.
double ResidentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Input layer, bias layer and a hidden layer reading both: n x (n + 1) connections.
std::unique_ptr<TNeuronalNet> BuildNet(int n) {
    // Layer order fixes indexes 0 input, 1 bias and 2 hidden, which ForwardSetup relies on; the
    // hidden layer connects to input first and bias second, so ForwardSetup reads weight k < n as
    // from input k and weight n as from the bias.
    auto net = std::make_unique<TNeuronalNet>();
    TLayer& input = net->AddLayer(TLayerType::InputL);
    TLayer& bias = net->AddLayer(TLayerType::ManageL);
    TLayer& hidden = net->AddLayer(TLayerType::HiddenL);
    input.CreateNeurons(n);
    bias.CreateNeuron();
    hidden.CreateNeurons(n);
    hidden.ConnectToLayer(input);
    hidden.ConnectToLayer(bias);
    return net;
}

// For n = 2394 one network holds 2394 x 2395 = 5733630 connections.
void BM_Build(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double before = ResidentMB();
    double built = 0;
    for (auto _ : state) {
        auto net = BuildNet(n);
        benchmark::DoNotOptimize(net.get());
        // Reading /proc and destroying the network run with timing paused, so only construction is
        // timed; the counter is the resident growth with one network alive.
        state.PauseTiming();
        built = ResidentMB();
        net.reset();
        state.ResumeTiming();
    }
    state.counters["ResidentMB"] = built - before;
    state.counters["PeakRSS_MB"] = PeakResidentMB();
}

void BM_Build_Reference(benchmark::State& state) {
    // The same fields as dense zero-filled arrays: weights, momentum, last change, flags.
    const auto size = static_cast<std::size_t>(state.range(0)) * (state.range(0) + 1);
    for (auto _ : state) {
        std::vector<double> weight(size), moment(size), delta(size);
        std::vector<std::uint8_t> modified(size, 1);
        benchmark::DoNotOptimize(weight.data());
        benchmark::DoNotOptimize(moment.data());
        benchmark::DoNotOptimize(delta.data());
        benchmark::DoNotOptimize(modified.data());
    }
}

// One network with random weights and inputs, shared by the forward-pass pair.
struct ForwardSetup {
    std::unique_ptr<TNeuronalNet> net;
    Eigen::MatrixXd weights;
    Eigen::VectorXd sources;

    // The input values come from their own generator, seeded 3, so they do not draw from the
    // global one that seed 1 sets for the weights; sources ends with 1 for the bias, matching
    // column n of weights.
    explicit ForwardSetup(int n) {
        SetRandomizeSeedForTests(1);
        net = BuildNet(n);
        TLayer& input = net->Layer(0);
        TLayer& hidden = net->Layer(2);
        hidden.SetInWeight(0.7);
        hidden.SetAllNeurons({TSettingItem::sInWeight});
        RandomGenerator values(3);
        for (int i = 0; i < n; ++i)
            input.Neuron(i).SetInput(2 * values.Random() - 1);
        weights.resize(n, n + 1);
        sources.resize(n + 1);
        for (int i = 0; i < n; ++i) {
            const auto w = hidden.Neuron(i).Weights();
            for (int k = 0; k <= n; ++k)
                weights(i, k) = w[static_cast<std::size_t>(k)];
            sources(i) = input.Neuron(i).StoredActivation();
        }
        sources(n) = 1;
        SetRandomizeSeedForTests(std::nullopt);
    }
};

// The static is built on the first call only, with that call's n; later calls return the same
// setup whatever n they pass, which is how both forward benchmarks share one network.
ForwardSetup& Setup(int n) {
    static ForwardSetup setup(n);
    return setup;
}

void BM_Forward(benchmark::State& state) {
    TNeuronalNet& net = *Setup(static_cast<int>(state.range(0))).net;
    for (auto _ : state) {
        // Activate writes activations that nothing reads, so ClobberMemory keeps those stores from
        // being dropped.
        net.Activate();
        benchmark::ClobberMemory();
    }
    state.counters["Connections"] = static_cast<double>(state.range(0) * (state.range(0) + 1));
}

void BM_Forward_Reference(benchmark::State& state) {
    ForwardSetup& s = Setup(static_cast<int>(state.range(0)));
    // The sums vector is allocated once outside the loop, and noalias lets Eigen write the product
    // straight into it without a temporary, so only the multiply is timed.
    Eigen::VectorXd sums(s.weights.rows());
    for (auto _ : state) {
        sums.noalias() = s.weights * s.sources;
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Build)->Arg(2394)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Reference)->Arg(2394)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Forward)->Arg(2394)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Forward_Reference)->Arg(2394)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
