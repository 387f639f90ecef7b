// The setting every learning-run benchmark works on: 19 leads, 30 cluster centres, the default
// grid (lags 1 .. 20, lengths 300 .. 3000) with 2 networks of 1 cycle, on a synthetic recording of
// 68000 rows, made once per benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "eeg/EegFixture.h"
#include "numerics/Random.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/EEGLearnRun.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunHost.h"
#include "support/TempDir.h"

namespace vexa::bench {

// 1000 + 3000 + 3000 x 21, and the smoothing half-window.
inline constexpr std::size_t kRows = 68000;

// Writes no chart pictures; at each event run it does what OnEvents asks, if anything.
class BenchHost final : public TRunHost {
  public:
    using TRunHost::TRunHost;
    void SaveChartPicture(const std::string&) override {}

    std::function<void()> OnEvents;

  protected:
    void ProcessEvents() override {
        if (OnEvents) OnEvents();
    }
};

struct Setting {
    test::TempDir dir;
    TAppState state;
    TParamGrid grid;
    TMemoryLog log;
    TChartModel chart;
    BenchHost host{state};

    explicit Setting(bool linear) {
        SetRandomizeSeedForTests(99);
        state.SetOutputDir(dir.Path());
        test::RecordingPlan plan = test::MontagePlan(test::Names19());
        plan.sampleNmb = kRows;
        dir.Write("rec.eeg", test::BuildEeg(plan));
        const std::string exp =
            dir.Write("rec.exp", test::ExpBytes(kRows, 19, [](std::size_t r, std::size_t c) {
                          const double t = static_cast<double>(r);
                          return static_cast<float>(30 * std::sin(t * 0.05 * (1 + 0.1 * c)) +
                                                    10 * std::sin(t * 0.31 + c));
                      }));
        state.EEGArr = std::make_unique<TEEGBinArray>(std::vector<std::string>{exp}, true, 29);
        TArrayLeads sites;
        for (std::size_t i = 0; i < state.EEGArr->EEGLeads().Count(); ++i) {
            state.EEGArr->EEGLeads()[i].SetUsed(true);
            sites.push_back(state.EEGArr->EEGLeads()[i].LeadIndex());
        }
        state.VEXAMap = std::make_shared<TVEXAMap>(nullptr, sites, TCenterType::ctCluster, 30,
                                                   linear, dir.Path().string());
        state.VEXAMap->SetCoefLearn(0.002);
        state.VEXAMap->InitCenterWeights(0.7);
        grid.SetValue("Num_Net", "2");
        grid.SetValue("Num_Cycles", "1");
        SetRandomizeSeedForTests(std::nullopt);
    }

    // The whole run once.
    void Run() {
        log.Clear();
        TEEGLearnRun run(TRunContext{state, grid, log, chart, host});
        run.Execute();
    }
};

// Vectors of the default grid with 2 networks of 1 cycle: 2 passes of L vectors per network.
inline double VectorsPerRun() {
    double lengths = 0;
    for (int l = 300; l <= 3000; l += 300)
        lengths += l;
    return 20 * lengths * 2 * 2;
}

inline void SetPerVector(benchmark::State& bench) {
    bench.counters["vectors"] = VectorsPerRun();
    bench.counters["per_vector"] =
        benchmark::Counter(VectorsPerRun(), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

}  // namespace vexa::bench
