// main() of the benchmark programs that draw with Qt: the application object Qt needs for text
// and widgets, on the offscreen platform (no display is used), then the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace vexa::bench {

// TApplication: QGuiApplication for drawing on images, QApplication for widgets.
template <class TApplication>
int RunQtBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vexa::bench
