// The voxel-to-voxel distance matrix (2394 x 2394) that the distance command writes out.
#include <benchmark/benchmark.h>

#include "brain/BrainMap.h"

namespace vexa {
namespace {

void BM_GetDists(benchmark::State& state) {
    const TBrainMap map;
    for (auto _ : state) {
        TArray2D dists = map.GetDists();
        benchmark::DoNotOptimize(dists.data());
    }
    state.SetItemsProcessed(state.iterations() * kVoxelCount * kVoxelCount);
}
BENCHMARK(BM_GetDists)->Unit(benchmark::kMillisecond);

void BM_Point2Coord(benchmark::State& state) {
    TBrainMap map;
    map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
    for (auto _ : state)
        benchmark::DoNotOptimize(map.Point2Coord(339, 100));
}
BENCHMARK(BM_Point2Coord);

}  // namespace
}  // namespace vexa
