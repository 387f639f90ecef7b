// The EEG generation run and the inverse-matrix run on 19-lead models (the 10-20 montage), whole
// runs with a reduced grid, reported per step; the longest stretch of a generation run in which
// the window could not answer (between two yields, or from the start or to the end of the run);
// and the learning step of the generation run taken apart: the model's step alone, and with the
// read of the centre weights and their correlation with the true ones, which the run does after
// every step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "numerics/Statistics.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/EEGGenerateRun.h"
#include "runs/InverseRun.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunHost.h"
#include "tests/support/TempDir.h"

namespace vexa {
namespace {

const TArrayLeads kSites(Ch19_10_20System.begin(), Ch19_10_20System.end());

class QuietHost final : public TRunHost {
  public:
    using TRunHost::TRunHost;
    void SaveChartPicture(const std::string&) override {}

  protected:
    void ProcessEvents() override {}
};

// Lets the run offer every yield to the window and keeps the longest time between two of them.
class GapHost final : public TRunHost {
  public:
    explicit GapHost(TAppState& state) : TRunHost(state) {
        SetYieldInterval(std::chrono::steady_clock::duration::zero());
    }
    void SaveChartPicture(const std::string&) override {}

    void Start() { last_ = std::chrono::steady_clock::now(); }
    // The gap up to now counts too: the end of the run.
    double LongestGapMs() {
        ProcessEvents();
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

  protected:
    void ProcessEvents() override {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

  private:
    std::chrono::steady_clock::time_point last_{};
    std::chrono::steady_clock::duration longest_{};
};

// A run's world in a folder of its own, with one model.
class RunBench {
  public:
    RunBench(TCenterType kind, int count, bool linear) {
        state.SetOutputDir(folder_.Path());
        SetRandomizeSeedForTests(5);
        state.VEXAMap = std::make_shared<TVEXAMap>(nullptr, kSites, kind, count, linear,
                                                   folder_.Path().string());
        state.VEXAMap->SetCoefLearn(0.002);
        state.VEXAMap->InitCenterWeights(0.7);
    }
    ~RunBench() { SetRandomizeSeedForTests(std::nullopt); }
    TRunContext Context() { return {state, grid, log, chart, host}; }

  private:
    test::TempDir folder_;  // first: the members below may write into it

  public:
    TAppState state;
    TParamGrid grid;
    TMemoryLog log;
    TChartModel chart;
    QuietHost host{state};
};

// Arg 0: centre kind; Arg 1: its count; Arg 2: 1 for the linear variant. One network of 5
// sequences of 300 rows and 4 learning cycles: 1495 generated rows and 5960 learning steps,
// the items counted.
void BM_GenerateRun(benchmark::State& state) {
    RunBench world(static_cast<TCenterType>(state.range(0)), static_cast<int>(state.range(1)),
                   state.range(2) != 0);
    for (const auto& [key, value] : {std::pair{"Num_Net", "1"},
                                     {"EEG_Count", "5"},
                                     {"L_EEG", "300"},
                                     {"ShagOut", "300"},
                                     {"Num_Cycles", "4"}})
        world.grid.SetValue(key, value);
    for (auto _ : state) {
        SetRandomizeSeedForTests(11);  // the same generation, rejections included, every time
        TEEGGenerateRun run(world.Context());
        benchmark::DoNotOptimize(run.Execute());
        world.log.Clear();
    }
    state.SetItemsProcessed(state.iterations() * 4 * 5 * 298);
}
BENCHMARK(BM_GenerateRun)
    ->Args({Ord(TCenterType::ctLobe), 0, 1})
    ->Args({Ord(TCenterType::ctLobe), 0, 0})
    ->Args({Ord(TCenterType::ctCluster), 30, 1})
    ->Args({Ord(TCenterType::ctCluster), 55, 1})
    ->Unit(benchmark::kMillisecond);

// Arg 0: cluster count (0: lobe centres); Arg 1: ShagOut. The grid of BM_GenerateRun with 40
// cycles: 59600 learning steps, which a ShagOut of 100000 leaves without an output line and a
// ShagOut of 2 gives half as many (the log saved at the network's end is then longest). Reports the
// longest gap of the runs.
void BM_GenerateRunLongestGap(benchmark::State& state) {
    const int clusters = static_cast<int>(state.range(0));
    RunBench world(clusters == 0 ? TCenterType::ctLobe : TCenterType::ctCluster, clusters, true);
    const std::string shagOut = std::to_string(state.range(1));
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"Num_Net", "1"},
                                     {"EEG_Count", "5"},
                                     {"L_EEG", "300"},
                                     {"ShagOut", shagOut.c_str()},
                                     {"Num_Cycles", "40"}})
        world.grid.SetValue(key, value);
    double longest = 0;
    for (auto _ : state) {
        SetRandomizeSeedForTests(11);
        GapHost host(world.state);
        TRunContext context{world.state, world.grid, world.log, world.chart, host};
        TEEGGenerateRun run(context);
        host.Start();
        benchmark::DoNotOptimize(run.Execute());
        longest = std::max(longest, host.LongestGapMs());
        world.log.Clear();
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_GenerateRunLongestGap)
    ->Args({0, 300})
    ->Args({0, 100000})
    ->Args({55, 300})
    ->Args({55, 100000})
    ->Args({55, 2})
    ->Unit(benchmark::kMillisecond);

// The learning step of the generation run on its own. Arg 0: cluster count; Arg 1: 1 to read
// the weights and correlate them after the step as the run does.
void BM_GenerateLearnStep(benchmark::State& state) {
    RunBench world(TCenterType::ctCluster, static_cast<int>(state.range(0)), true);
    TVEXAMap& model = *world.state.VEXAMap;
    const bool correlate = state.range(1) != 0;
    const TArray1D truth = model.GetWeights();
    RandomGenerator random(3);
    std::vector<TArray1D> rows(16, TArray1D(kSites.size()));
    for (TArray1D& row : rows)
        for (double& v : row)
            v = random.Random() - 0.5;
    TArray1D weights;
    std::size_t p = 0;
    for (auto _ : state) {
        model.Activate(rows[p]);
        p = (p + 1) % rows.size();
        benchmark::DoNotOptimize(model.Learn(rows[p]));
        if (correlate) {
            model.GetWeights(weights);
            benchmark::DoNotOptimize(
                Correl(0, 0, static_cast<long long>(truth.size()), truth, weights));
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateLearnStep)->Args({30, 0})->Args({30, 1})->Args({55, 0})->Args({55, 1});

// Arg 0: centre kind; Arg 1: its count. 41 repetitions of 3000 inverse steps in blocks of 300,
// each repetition saved: 123000 steps, the items counted.
void BM_InverseRun(benchmark::State& state) {
    RunBench world(static_cast<TCenterType>(state.range(0)), static_cast<int>(state.range(1)),
                   false);
    world.grid.SetValue("Epoch_LearnInv", "3000");
    for (auto _ : state) {
        TInverseRun run(world.Context());
        benchmark::DoNotOptimize(run.Execute());
        world.log.Clear();
    }
    state.SetItemsProcessed(state.iterations() * TInverseRun::kRepetitions * 3000);
}
BENCHMARK(BM_InverseRun)
    ->Args({Ord(TCenterType::ctLobe), 0})
    ->Args({Ord(TCenterType::ctCluster), 30})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
