// The EEG learning run on the setting of LearnRunSetting.h. Reported per vector, once for the
// whole run (statistics, yields, chart points, snapshots and summaries included) and once for the
// bare work of the same vectors (two smoothed reads, Activate, Learn or Check, learning vectors in
// shuffled order) with nothing else, so that the difference is the run's own cost. The bare work
// is measured with and without the statistics window the run keeps on the electrode output layer;
// the snapshot each network writes is measured on its own. The whole run painting the brain
// picture live, as in the window, is in LearnRunPaintingBench.cpp.
// HeapByLengths/<lengths> reports how far the heap grows during a run of many centres over
// that many training lengths: what the run holds while it works.
//   learn_run_bench   Whole/<0 linear | 1 perceptron>, BareVectors/<model>/<statistics>,
//                     Snapshot/<model>, HeapByLengths/<lengths>, and with Qt WholePainting/0
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <string>

#include "LearnRunSetting.h"
#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "neural/Layer.h"
#include "numerics/Shuffle.h"

namespace vexa::bench {
namespace {

void BM_LearnRun_Whole(benchmark::State& bench) {
    Setting s(bench.range(0) == 0);
    for (auto _ : bench)
        s.Run();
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

// The heap in use, mapped blocks included.
double HeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// 341 centres (every 7th voxel) on the 19 leads, 2 networks of 1 cycle at lag 1 over the lengths
// 10, 20, ..., 10 x range(0); the heap is looked at after every vector.
void BM_LearnRun_HeapByLengths(benchmark::State& bench) {
    Setting s(true);
    TArrayLeads sites = s.state.VEXAMap->Leads().Sites();
    s.state.VEXAMap = std::make_shared<TVEXAMap>(nullptr, sites, TCenterType::ctSome, 300, true,
                                                 s.dir.Path().string());
    s.state.VEXAMap->SetCoefLearn(0.002);
    const int centers = s.state.VEXAMap->NumCenters();
    const auto lengths = static_cast<int>(bench.range(0));
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"StepEEG", "1"},
             {"MaxStepEEG", "1"},
             {"ShagOut", "0"},
             {"L_EEG", "10"},
             {"Step_L_EEG", "10"},
             {"L_EEGMax", std::to_string(10 * lengths)}})
        s.grid.SetValue(key, value);
    s.host.SetYieldInterval(std::chrono::steady_clock::duration::zero());
    double peak = 0;
    s.host.OnEvents = [&] { peak = std::max(peak, HeapBytes()); };
    for (auto _ : bench) {
        const double before = HeapBytes();
        peak = before;
        s.Run();
        bench.counters["heap_MB"] = (peak - before) / (1 << 20);
    }
    bench.counters["weight_table_MB"] = 2.0 * centers * centers * sizeof(double) / (1 << 20);
}
BENCHMARK(BM_LearnRun_HeapByLengths)
    ->Arg(1)
    ->Arg(7)
    ->Arg(21)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexa::bench
