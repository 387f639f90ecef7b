// The lead field of the densest model (one centre per voxel, the 31-site montage) and the nearest
// voxel search that pointing at the brain picture runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "brain/Electrodes.h"
#include "brain/Voxel.h"

namespace vexa {
namespace {

std::vector<TVoxel> AllVoxels() {
    std::vector<TVoxel> voxels;
    voxels.reserve(kVoxelCount);
    for (int i = 0; i < kVoxelCount; ++i)
        voxels.emplace_back(i);
    return voxels;
}

void BM_LeadFieldAllVoxels31Sites(benchmark::State& state) {
    const std::vector<TVoxel> voxels = AllVoxels();
    for (auto _ : state) {
        double sum = 0;
        for (const TLeads lead : Ch31_10_10System)
            for (const TVoxel& v : voxels)
                sum += v.Resist(ElectrodesCoord[Ord(lead)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kVoxelCount * 31);
}
BENCHMARK(BM_LeadFieldAllVoxels31Sites);

void BM_NearestVoxel(benchmark::State& state) {
    const std::vector<TVoxel> voxels = AllVoxels();
    const TVoxelCoord point{0.5f, 3.0f, -6.0f};
    for (auto _ : state) {
        int best = 0;
        double bestDist = Dist(voxels[0].Coord(), point);
        for (int i = 1; i < kVoxelCount; ++i) {
            const double d = Dist(voxels[i].Coord(), point);
            if (d < bestDist) bestDist = d, best = i;
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kVoxelCount);
}
BENCHMARK(BM_NearestVoxel);

}  // namespace
}  // namespace vexa
