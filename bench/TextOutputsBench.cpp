// The tables the window lists into its log, made without a display: the distance matrix
// (2394 lines of 2394 numbers), one of its lines, and the lead field of a model with every
// electrode site.
#include <benchmark/benchmark.h>

#include <memory>

#include "brain/BrainMap.h"
#include "brain/VEXAMap.h"
#include "runs/LogSink.h"
#include "runs/TextOutputs.h"

namespace vexa {
namespace {

// Counts what is written without keeping it.
class CountingLog final : public TLogSink {
  public:
    void Add(std::string_view line) override {
        ++lines_;
        bytes_ += line.size() + 2;
    }
    std::size_t Count() const override { return lines_; }
    std::vector<std::string> LastLines(std::size_t) const override { return {}; }
    std::vector<std::string> Lines() const override { return {}; }
    void Clear() override { lines_ = bytes_ = 0; }
    std::size_t Bytes() const { return bytes_; }

  private:
    std::size_t lines_ = 0;
    std::size_t bytes_ = 0;
};

void BM_DistanceListing(benchmark::State& state) {
    const TBrainMap map;
    CountingLog log;
    for (auto _ : state) {
        log.Clear();
        WriteDistanceMatrix(map, log);
    }
    state.counters["MB"] = static_cast<double>(log.Bytes()) / 1e6;
}
BENCHMARK(BM_DistanceListing)->Unit(benchmark::kMillisecond);

void BM_DistanceLine(benchmark::State& state) {
    const TArray2D dists = TBrainMap().GetDists();
    std::size_t row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatrixRowLine(dists[row]));
        row = (row + 1) % dists.size();
    }
}
BENCHMARK(BM_DistanceLine)->Unit(benchmark::kMicrosecond);

void BM_LeadFieldListing(benchmark::State& state) {
    TArrayLeads sites;
    for (int i = 0; i < kLeadCount; ++i)
        if (static_cast<TLeads>(i) != TLeads::Unq) sites.push_back(static_cast<TLeads>(i));
    // The perceptron variant needs no pseudo-inverse exchange files.
    const TVEXAMap model(nullptr, sites, TCenterType::ctLobe, 14, false);
    CountingLog log;
    for (auto _ : state) {
        log.Clear();
        WriteLeadField(model, log);
    }
    state.counters["MB"] = static_cast<double>(log.Bytes()) / 1e6;
}
BENCHMARK(BM_LeadFieldListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
