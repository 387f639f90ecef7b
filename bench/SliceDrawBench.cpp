// One full brain picture on the main window's image, and one voxel repainted while a run
// writes activations.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>

#include "QtBenchMain.h"
#include "app/canvas/QImageCanvas.h"
#include "brain/BrainMap.h"

namespace vexa {
namespace {

// The three plane rectangles and the scale rectangle are in image pixels and all lie inside the
// 448 x 443 image; neighbouring planes share one pixel column at 239 and one row at 199.
void UseDialogLayout(TBrainMap& map) {
    map.SetBRect(TPlane::plSagital, {0, 0, 240, 200});
    map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
    map.SetBRect(TPlane::plHorizontal, {0, 199, 240, 439});
    map.SetScaleRect({244, 201, 438, 301});
}

void BM_Draw3D(benchmark::State& state) {
    QImage image(448, 443, QImage::Format_RGB32);
    QImageCanvas canvas(&image);
    TBrainMap map;
    UseDialogLayout(map);
    map.SetCanvas(&canvas);
    map.SetTargetVoxel({-3, 3, -6});
    // Activations vary smoothly between -5 and 5 across voxels, so the picture has a range of
    // colours rather than one.
    for (int i = 0; i < map.Count(); ++i)
        map[i].SetActivation(std::sin(i * 0.01) * 5);
    for (auto _ : state) {
        map.Draw3D();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Draw3D)->Unit(benchmark::kMicrosecond);

void BM_RepaintOneVoxel(benchmark::State& state) {
    QImage image(448, 443, QImage::Format_RGB32);
    QImageCanvas canvas(&image);
    TBrainMap map;
    UseDialogLayout(map);
    map.SetCanvas(&canvas);
    map.SetTargetVoxel({-3, 3, -6});
    // With repainting on and no Draw3D, each SetActivation redraws just that voxel, which is all
    // the loop times.
    map.SetRepainting(true);
    double a = 0;
    for (auto _ : state) {
        map[738].SetActivation(a);
        // The activation changes by 0.25 every iteration, so each call sets a new value.
        a += 0.25;
    }
}
BENCHMARK(BM_RepaintOneVoxel);

}  // namespace
}  // namespace vexa

int main(int argc, char** argv) {
    return vexa::bench::RunQtBenchmarks<QGuiApplication>(argc, argv);
}
