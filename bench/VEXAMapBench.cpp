// Building complete brain models of the 19-lead montage as the creation dialog does (leads,
// brain map, centres, network, lead field), for the kind with the most centres (every voxel a
// centre, 2394) in both variants and for lobe centres; and one step of the EEG learning run on a
// voxel model: the model's own Activate (leads, forward pass, painting while repainting) and
// Learn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "tests/support/TempDir.h"

namespace vexa {
namespace {

constexpr int kPatterns = 16;  // electrode vectors taken in turn

const TArrayLeads kSites(Ch19_10_20System.begin(), Ch19_10_20System.end());

std::vector<TArray1D> Patterns() {
    RandomGenerator random(7);
    std::vector<TArray1D> p(kPatterns, TArray1D(kSites.size()));
    for (TArray1D& v : p)
        for (double& x : v)
            x = 2 * random.Random() - 1;
    return p;
}

// Arg 0: the kind's ordinal; Arg 1: 1 for the linear variant.
void BM_VEXAMap_Create(benchmark::State& state) {
    const test::TempDir folder;  // for the exchange files of the pseudo-inverse
    const auto kind = static_cast<TCenterType>(state.range(0));
    const bool linear = state.range(1) != 0;
    for (auto _ : state) {
        TVEXAMap model(nullptr, kSites, kind, 30, linear, folder.Path().string());
        benchmark::DoNotOptimize(model.NumCenters());
    }
}
BENCHMARK(BM_VEXAMap_Create)
    ->Args({Ord(TCenterType::ctVoxel), 1})
    ->Args({Ord(TCenterType::ctVoxel), 0})
    ->Args({Ord(TCenterType::ctLobe), 1})
    ->Unit(benchmark::kMillisecond);

// Arg 0: 1 while the brain map repaints (every centre paints its voxel after the pass).
void BM_VEXAMap_VoxelActivateLearn(benchmark::State& state) {
    const test::TempDir folder;  // for the exchange files of the pseudo-inverse
    SetRandomizeSeedForTests(1);
    TVEXAMap model(nullptr, kSites, TCenterType::ctVoxel, 0, true, folder.Path().string());
    SetRandomizeSeedForTests(std::nullopt);
    model.SetCoefLearn(0.002);
    model.InitCenterWeights(0.7);
    model.BrainMap().SetRepainting(state.range(0) != 0);
    const std::vector<TArray1D> patterns = Patterns();
    std::size_t p = 0;
    for (auto _ : state) {
        model.Activate(patterns[p]);
        p = (p + 1) % patterns.size();
        benchmark::DoNotOptimize(model.Learn(patterns[p]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VEXAMap_VoxelActivateLearn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
