// The quality chart as a learning run fills it in the shown window: per network four new series,
// and per cycle a learning and a check pass whose statistics lines (one every 300 vectors) each
// add an R and an error point at the cycle's x. The window's events run after every 4000 vectors,
// about every 20 ms of a run at 5 us a vector. Reported per network of 40 cycles, and spread over
// the network's vectors.
//   chart_view_bench   Network/<vectors per pass: 300 | 3000>
// And one event pass with many points drawn already, each series holding a quarter of them, at
// the x of their cycle: 1500 statistics lines a cycle (ShagOut 2, L_EEG 3000), or one (every
// point at an x of its own, as in the generation run).
//   chart_view_bench   EventPass/<points drawn: 2000 | 20000 | 200000>/<lines a cycle: 1500 | 1>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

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

// The statistics lines' values wander from line to line. Each pass of the benchmark adds one
// line's points at the next cycle, so the x axis grows and every drawn line is laid out anew, as
// at each new cycle of a run; the few points the passes add leave the count drawn about where it
// started.
void BM_ChartView_EventPass(benchmark::State& state) {
    const auto points = static_cast<int>(state.range(0));
    const auto linesPerCycle = static_cast<int>(state.range(1));
    TChartModel model;
    TChartView view(model);
    view.resize(420, 166);
    view.show();
    model.RemoveAllSeries();
    const std::array series{
        model.AddSeries("RLearn1_1"), model.AddSeries("ELearn1_1", TVertAxis::Right),
        model.AddSeries("RTest1_1"), model.AddSeries("ETest1_1", TVertAxis::Right)};
    const auto addLine = [&](int line, int cycle) {
        const double wander = std::sin(line * 0.37) * std::sin(line * 0.011);
        for (std::size_t i = 0; i < series.size(); ++i)
            series[i]->AddXY(cycle, (i % 2 ? 2.0 / (1 + cycle) : 0.5) + 0.2 * wander + 0.01 * i);
    };
    int line = 0;
    for (; line < points / static_cast<int>(series.size()); ++line) {
        addLine(line, line / linesPerCycle);
        // The axes follow while the lines grow, as in a run: ticks spaced for a range a
        // thousand times narrower would be a label every few hundredths of a pixel.
        if (std::has_single_bit(static_cast<unsigned>(line))) view.Flush();
    }
    view.Flush();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        addLine(line, line / linesPerCycle + 1);
        line += linesPerCycle;
        view.Flush();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ChartView_EventPass)
    ->ArgsProduct({{2000, 20000, 200000}, {1500, 1}})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::bench

int main(int argc, char** argv) {
    return vexa::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
