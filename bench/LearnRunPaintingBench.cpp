// The whole EEG learning run of LearnRunBench.cpp's Whole/0 with the brain picture painted live,
// as the window runs it: the linear model's brain map bound to the window's image canvas the way
// the creation dialog binds it (repainting on), and at each event run the picture read as the
// window's paint event reads it. No display is used. Compare its per_vector with Whole/0.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "LearnRunSetting.h"
#include "QtBenchMain.h"
#include "app/canvas/QImageCanvas.h"
#include "runs/ModelCreation.h"

namespace vexa::bench {
namespace {

constexpr int kStartGainPosition = 128;  // the colour scroll bar at start

void BM_LearnRun_WholePainting(benchmark::State& bench) {
    Setting s(bench.range(0) == 0);
    QImage image(448, 443, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImageCanvas canvas(&image);
    BindBrainDrawing(*s.state.VEXAMap, &canvas, kStartGainPosition);
    s.host.OnEvents = [&canvas] { benchmark::DoNotOptimize(canvas.Image()->constBits()); };
    for (auto _ : bench)
        s.Run();
    SetPerVector(bench);
}
BENCHMARK(BM_LearnRun_WholePainting)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexa::bench

int main(int argc, char** argv) {
    return vexa::bench::RunQtBenchmarks<QGuiApplication>(argc, argv);
}
