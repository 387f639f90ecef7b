// Steps of the brain-centre network as the runs drive it, one step per iteration: the EEG
// learning run's Activate + Learn on linear models of the 19-lead montage with 30 centres and
// with every voxel a centre (2394), and the inverse-learning run's Activate + LearnInv on
// perceptron models of the same sizes. The lead field comes from voxel-to-electrode distances.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "brain/BrainAtlas.h"
#include "brain/Electrodes.h"
#include "brain/VEXA.h"
#include "brain/Voxel.h"
#include "numerics/Random.h"
#include "tests/support/TempDir.h"

namespace vexa {
namespace {

constexpr int kChannels = 19;
constexpr int kPatterns = 16;  // electrode vectors taken in turn

// Centre c is a voxel taken at an even spacing through the atlas.
TArray2D LeadField(int centres) {
    TArray2D r(kChannels, TArray1D(static_cast<std::size_t>(centres)));
    for (int c = 0; c < centres; ++c) {
        const TVoxel voxel(c * (kVoxelCount / centres));
        for (int e = 0; e < kChannels; ++e)
            r[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)] =
                voxel.Resist(ElectrodesCoord[Ord(Ch19_10_20System[static_cast<std::size_t>(e)])]);
    }
    return r;
}

std::vector<TArray1D> Patterns() {
    RandomGenerator random(7);
    std::vector<TArray1D> p(kPatterns, TArray1D(kChannels));
    for (TArray1D& v : p)
        for (double& x : v)
            x = 2 * random.Random() - 1;
    return p;
}

TVEXA& Model(std::unique_ptr<TVEXA>& holder, const test::TempDir& folder, int centres, bool linear,
             double coefLearn) {
    SetRandomizeSeedForTests(1);
    holder =
        std::make_unique<TVEXA>(nullptr, centres, kChannels, linear, (kChannels + centres) / 2);
    holder->SetOutputDir(folder.Path().string());
    holder->SetResistances(LeadField(centres));
    holder->SetCoefLearn(coefLearn);
    holder->InitCenterWeights(0.7);
    SetRandomizeSeedForTests(std::nullopt);
    return *holder;
}

void BM_VEXA_LinearActivateLearn(benchmark::State& state) {
    const test::TempDir folder;  // for the exchange files of the pseudo-inverse
    std::unique_ptr<TVEXA> holder;
    // A small cap keeps a long run from driving the weights out of range; the work per step
    // does not depend on it.
    TVEXA& model = Model(holder, folder, static_cast<int>(state.range(0)), true, 0.002);
    const std::vector<TArray1D> patterns = Patterns();
    std::size_t p = 0;
    for (auto _ : state) {
        model.Activate(patterns[p]);
        p = (p + 1) % patterns.size();
        benchmark::DoNotOptimize(model.Learn(patterns[p]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VEXA_LinearActivateLearn)->Arg(30)->Arg(2394)->Unit(benchmark::kMicrosecond);

void BM_VEXA_PerceptronActivateLearnInv(benchmark::State& state) {
    const test::TempDir folder;  // for the exchange files of the pseudo-inverse
    std::unique_ptr<TVEXA> holder;
    TVEXA& model = Model(holder, folder, static_cast<int>(state.range(0)), false, 0.002);
    const std::vector<TArray1D> patterns = Patterns();
    std::size_t p = 0;
    for (auto _ : state) {
        model.Activate(patterns[p]);
        p = (p + 1) % patterns.size();
        benchmark::DoNotOptimize(model.LearnInv());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VEXA_PerceptronActivateLearnInv)->Arg(30)->Arg(2394)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexa
