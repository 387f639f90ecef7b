// The long listings as the window makes them: the command writes into the log pane while window
// events run between its lines. Besides the time until the last line is in the pane, it reports
// the longest the window went without handling events (a timer due every 5 ms measures it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "QtBenchMain.h"
#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"

namespace vexa {
namespace {

TArrayLeads AllSites() {
    TArrayLeads sites;
    for (int i = 0; i < kLeadCount; ++i)
        if (static_cast<TLeads>(i) != TLeads::Unq) sites.push_back(static_cast<TLeads>(i));
    return sites;
}

void RunListing(benchmark::State& state, QPushButton* TVEXAForm::*button) {
    double maxGapMs = 0;
    std::vector<double> gaps;
    std::size_t lines = 0;
    for (auto _ : state) {
        TVEXAForm form;
        form.SetErrorReporter([](const QString& message) { qFatal("%s", qPrintable(message)); });
        form.State().VEXAMap =
            std::make_shared<TVEXAMap>(nullptr, AllSites(), TCenterType::ctLobe, 14, false);
        form.show();
        QCoreApplication::processEvents();

        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const auto gap = static_cast<double>(sinceTick.restart());
            gaps.push_back(gap);
            maxGapMs = std::max(maxGapMs, gap);
        });
        ticker.start();
        sinceTick.start();
        (form.*button)->click();
        lines = form.Log().Count();  // the last lines reach the pane
        ticker.stop();
        maxGapMs = std::max(maxGapMs, static_cast<double>(sinceTick.elapsed()));
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["max_gap_ms"] = maxGapMs;
    // The gap nine passes in ten stay within.
    std::sort(gaps.begin(), gaps.end());
    state.counters["p90_gap_ms"] = gaps.empty() ? 0.0 : gaps[gaps.size() * 9 / 10];
}

void BM_DistanceListingIntoThePane(benchmark::State& state) {
    RunListing(state, &TVEXAForm::btDists);
}
BENCHMARK(BM_DistanceListingIntoThePane)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LeadFieldListingIntoThePane(benchmark::State& state) {
    RunListing(state, &TVEXAForm::btGetResist);
}
BENCHMARK(BM_LeadFieldListingIntoThePane)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vexa

int main(int argc, char** argv) {
    return vexa::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
