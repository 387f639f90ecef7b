// The quality chart as a learning run fills it in the shown window: per network four new series,
// and per cycle a learning and a check pass whose statistics lines (one every 300 vectors) each
// add an R and an error point at the cycle's x. The window's events run after every 4000 vectors,
// about every 20 ms of a run at 5 us a vector. Reported per network of 40 cycles, and spread over
// the network's vectors.
//   chart_view_bench   Network/<vectors per pass: 300 | 3000>
#include <benchmark/benchmark.h>

#include <QApplication>

#include "QtBenchMain.h"
#include "app/window/ChartView.h"
#include "runs/ChartModel.h"

namespace vexa::bench {
namespace {

constexpr int kCycles = 40;
constexpr int kStatisticsPeriod = 300;
constexpr int kVectorsPerEventPass = 4000;

void BM_ChartView_Network(benchmark::State& state) {
    const auto vectorsPerPass = static_cast<int>(state.range(0));
    TChartModel model;
    TChartView view(model);
    view.resize(420, 166);  // as in the window's bottom panel
    view.show();
    QCoreApplication::processEvents();
    int sinceEvents = 0;
    for (auto _ : state) {
        model.RemoveAllSeries();
        const auto learnR = model.AddSeries("RLearn1_1");
        const auto learnErr = model.AddSeries("ELearn1_1", TVertAxis::Right);
        const auto checkR = model.AddSeries("RTest1_1");
        const auto checkErr = model.AddSeries("ETest1_1", TVertAxis::Right);
        for (int cycle = 0; cycle < kCycles; ++cycle)
            for (const bool check : {false, true}) {
                for (int line = 0; line < vectorsPerPass / kStatisticsPeriod; ++line) {
                    (check ? checkR : learnR)->AddXY(cycle, 0.5 + 0.01 * line);
                    (check ? checkErr : learnErr)->AddXY(cycle, 2.0 / (1 + cycle) + 0.01 * line);
                }
                sinceEvents += vectorsPerPass;
                if (sinceEvents >= kVectorsPerEventPass) {
                    QCoreApplication::processEvents();
                    sinceEvents = 0;
                }
            }
    }
    state.counters["per_vector"] = benchmark::Counter(
        2.0 * kCycles * vectorsPerPass,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChartView_Network)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::bench

int main(int argc, char** argv) {
    return vexa::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
