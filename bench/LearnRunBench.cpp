// The EEG learning run on a realistic setting: 19 leads, 30 cluster centres, the default grid
// (lags 1 .. 20, lengths 300 .. 3000) with 2 networks of 1 cycle, on a synthetic recording of
// 68000 rows. Reported per vector, once for the whole run (statistics, yields, chart points,
// snapshots and summaries included) and once for the bare work of the same vectors (two smoothed
// reads, Activate, Learn or Check, learning vectors in shuffled order) with nothing else, so that
// the difference is the run's own cost. The bare work is measured with and without the
// statistics window the run keeps on the electrode output layer; the snapshot each network
// writes is measured on its own.
//   learn_run_bench   Whole/<0 linear | 1 perceptron>, BareVectors/<model>/<statistics>,
//                     Snapshot/<model>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "eeg/EegFixture.h"
#include "neural/Layer.h"
#include "numerics/Random.h"
#include "numerics/Shuffle.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/EEGLearnRun.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunHost.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

constexpr std::size_t kRows = 68000;  // 1000 + 3000 + 3000 x 21, and the smoothing half-window

class BenchHost final : public TRunHost {
  public:
    using TRunHost::TRunHost;
    void SaveChartPicture(const std::string&) override {}

  protected:
    void ProcessEvents() override {}
};

// The recording and model every benchmark works on, made once.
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
};

// Vectors of the default grid with 2 networks of 1 cycle: 2 passes of L vectors per network.
double VectorsPerRun() {
    double lengths = 0;
    for (int l = 300; l <= 3000; l += 300)
        lengths += l;
    return 20 * lengths * 2 * 2;
}

void SetPerVector(benchmark::State& bench) {
    bench.counters["vectors"] = VectorsPerRun();
    bench.counters["per_vector"] =
        benchmark::Counter(VectorsPerRun(), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_LearnRun_Whole(benchmark::State& bench) {
    Setting s(bench.range(0) == 0);
    for (auto _ : bench) {
        s.log.Clear();
        TEEGLearnRun run(TRunContext{s.state, s.grid, s.log, s.chart, s.host});
        run.Execute();
    }
    SetPerVector(bench);
}
BENCHMARK(BM_LearnRun_Whole)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// The same vectors, learning ones in a fresh shuffled order per network, with nothing around
// them; with range(1) the electrode output layer keeps its statistics windows as in the run.
void BM_LearnRun_BareVectors(benchmark::State& bench) {
    Setting s(bench.range(0) == 0);
    TEEGBinArray& eeg = *s.state.EEGArr;
    TVEXAMap& model = *s.state.VEXAMap;
    eeg.SetChannelVar();
    if (bench.range(1) != 0) {
        TLayer& output = model.ElectrodesT1();
        output.SetStatActOn();
        output.SetStatLearnOn();
        output.SetStatCount(300);
    }
    TArray1DInt order;
    TArray1D x;
    TArray1D t;
    double sink = 0;
    for (auto _ : bench) {
        for (int lag = 1; lag <= 20; ++lag) {
            const std::int64_t step = lag + 1;
            const int half = static_cast<int>(step / 2);
            for (int length = 300; length <= 3000; length += 300)
                for (int net = 0; net < 2; ++net) {
                    ExperStimShuffle(length, length, order);
                    for (int i = 0; i < length; ++i) {
                        const std::int64_t p = order[static_cast<std::size_t>(i)];
                        eeg.GetVectorSmooth(p * step + 1000, half, x);
                        model.Activate(x);
                        eeg.GetVectorSmooth((p + 1) * step + 1000, half, t);
                        sink += model.Learn(t);
                    }
                    const std::int64_t base = 1000 + length;
                    for (std::int64_t i = 0; i < length; ++i) {
                        eeg.GetVectorSmooth(i * step + base, half, x);
                        model.Activate(x);
                        eeg.GetVectorSmooth((i + 1) * step + base, half, t);
                        sink += model.Check(t);
                    }
                }
        }
    }
    benchmark::DoNotOptimize(sink);
    SetPerVector(bench);
}
BENCHMARK(BM_LearnRun_BareVectors)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What each network adds apart from its vectors: the model snapshot.
void BM_LearnRun_Snapshot(benchmark::State& bench) {
    Setting s(bench.range(0) == 0);
    const std::string file = (s.dir.Path() / "snapshot.xml").string();
    for (auto _ : bench)
        s.state.VEXAMap->SaveToXML(file);
}
BENCHMARK(BM_LearnRun_Snapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
