// Saving and loading a network in both file forms. The network is the shape of a brain model
// with voxel centres: a bias, an input layer of 64 electrodes, and a hidden layer of n centres
// reading the electrodes, the bias and themselves, n x (n + 65) connections with weights that
// need all 17 digits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "neural/NeuronalNet.h"
#include "numerics/Random.h"

namespace vexa {
namespace {

// ru_maxrss is the highest resident size the process has reached so far, in kilobytes on Linux, so
// dividing by 1024 gives megabytes; since it never falls, each benchmark reports at least the peak
// of any benchmark that ran before it.
double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The fixed seed gives every call the same weights, so the stream and XML benchmarks save and load
// identical networks; connections are n x 64 from the electrodes, n x 1 from the bias and n x n
// from the centres themselves, so n = 100 gives 16500 and n = 1000 gives 1065000.
std::unique_ptr<TNeuronalNet> BuildNet(int n) {
    SetRandomizeSeedForTests(3);
    auto net = std::make_unique<TNeuronalNet>();
    TLayer& bias = net->AddLayer(TLayerType::ManageL);
    TLayer& input = net->AddLayer(TLayerType::InputL);
    TLayer& centres = net->AddLayer(TLayerType::HiddenL);
    bias.CreateNeuron();
    input.CreateNeurons(64);
    centres.CreateNeurons(n);
    centres.ConnectToLayer(input);
    centres.ConnectToLayer(bias);
    centres.ConnectToLayer(centres);
    net->AddSubnet();
    for (int i = 0; i < net->LayerCount(); ++i)
        net->Subnet(0).AddLayer(net->Layer(i));
    net->SetAllNeurons({TSettingItem::sInWeight});
    return net;
}

// Each file form has one fixed name, so the save and load benchmarks of one form reuse the same
// path, and each removes the file when it ends.
std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Connections are counted by summing every cell's ConnectionCount over all layers, so a loaded
// network reports what the file actually rebuilt; items processed is iterations times connections,
// which makes the items rate connections per second.
void Report(benchmark::State& state, const TNeuronalNet& net, std::uintmax_t bytes) {
    long long connections = 0;
    for (const auto& layer : net.Layers())
        for (const auto& cell : layer->Neurons())
            connections += cell->ConnectionCount();
    state.counters["connections"] = static_cast<double>(connections);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1048576.0;
    state.counters["peak_RSS_MB"] = PeakResidentMB();
    state.SetItemsProcessed(state.iterations() * connections);
}

void BM_StreamSave(benchmark::State& state) {
    const auto net = BuildNet(static_cast<int>(state.range(0)));
    const std::string path = TempFile("vexa-bench.net");
    // Every iteration overwrites the same file, and its size is read only after the last write.
    for (auto _ : state)
        net->SaveToStreamFile(path);
    Report(state, *net, std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_StreamLoad(benchmark::State& state) {
    const auto net = BuildNet(static_cast<int>(state.range(0)));
    const std::string path = TempFile("vexa-bench.net");
    // The file is written once before timing, so only loading is measured; each iteration loads
    // into the same object, and the counters come from that loaded network.
    net->SaveToStreamFile(path);
    TNeuronalNet loaded;
    for (auto _ : state)
        loaded.LoadFromStreamFile(path);
    Report(state, loaded, std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_XmlSave(benchmark::State& state) {
    const auto net = BuildNet(static_cast<int>(state.range(0)));
    const std::string path = TempFile("vexa-bench.xml");
    for (auto _ : state)
        net->SaveToXML(path);
    Report(state, *net, std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_XmlLoad(benchmark::State& state) {
    const auto net = BuildNet(static_cast<int>(state.range(0)));
    const std::string path = TempFile("vexa-bench.xml");
    net->SaveToXML(path);
    TNeuronalNet loaded;
    for (auto _ : state)
        loaded.LoadFromXML(path);
    Report(state, loaded, std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

BENCHMARK(BM_StreamSave)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamLoad)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa
