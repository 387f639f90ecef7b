// Opening recordings and reading smoothed vectors from them.
//   eeg_bench --benchmark_filter=Open    1 GB export: the sample matrix against plain read()
//   eeg_bench --benchmark_filter=Smooth  one smoothed vector of 19 leads per call
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "eeg/EEGBinArray.h"
#include "numerics/Random.h"
#include "tests/support/TempDir.h"

namespace {

using namespace vexa;

const std::vector<std::string> kNames19 = {"Fp1", "Fp2", "F7", "F3", "Fz", "F4", "F8",
                                           "T3",  "C3",  "Cz", "C4", "T4", "T5", "P3",
                                           "Pz",  "P4",  "T6", "O1", "O2"};

void Put(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A recording file of the 19 leads against A1: header, investigation and view blocks, channel
// list; no fragments, stimuli or trials.
std::string RecordingFile(std::uint32_t rows) {
    const std::uint32_t channels = 20;
    std::string b(1152 + 64 * channels, '\0');
    Put(b, 2, channels, 2);
    Put(b, 4, 500, 2);
    Put(b, 10, 2, 2);
    Put(b, 16, rows, 4);
    Put(b, 20, 128, 4);
    Put(b, 24, 1152, 4);
    Put(b, 28, static_cast<std::uint32_t>(b.size()), 4);
    Put(b, 58, 640, 4);
    Put(b, 640 + 4, 19, 2);
    for (std::uint32_t i = 0; i < channels; ++i) {
        const std::string name = i < 19 ? kNames19[i] : "A1";
        std::memcpy(b.data() + 1152 + 64 * i, name.data(), name.size());
        Put(b, 1152 + 64 * i + 8, i + 1, 2);
        if (i < 19) {
            b[640 + 6 + i] = static_cast<char>(i + 1);
            b[640 + 38 + i] = static_cast<char>(channels);
        }
    }
    return b;
}

// A folder holding rec.exp (rows x 19 floats) and rec.eeg, removed with the object.
class Recording {
  public:
    explicit Recording(std::uint64_t rows) : exp_(folder_.File("rec.exp")) {
        std::ofstream(folder_.File("rec.eeg"), std::ios::binary)
            << RecordingFile(static_cast<std::uint32_t>(rows));
        std::ofstream out(exp_, std::ios::binary);
        std::vector<float> chunk(19 * 65536);
        RandomGenerator random(7);
        for (std::uint64_t done = 0; done < rows;) {
            const std::uint64_t n = std::min<std::uint64_t>(65536, rows - done);
            for (std::size_t i = 0; i < n * 19; ++i)
                chunk[i] = static_cast<float>(random.Random() * 200.0 - 100.0);
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(n * 19 * sizeof(float)));
            done += n;
        }
    }
    const std::string& Exp() const { return exp_; }
    std::uint64_t Bytes() const { return std::filesystem::file_size(exp_); }

  private:
    test::TempDir folder_;
    std::string exp_;
};

// 1 GB of samples: 14128181 rows of 19 floats.
const Recording& BigRecording() {
    static const Recording recording((std::uint64_t{1} << 30) / (19 * 4));
    return recording;
}

void BM_OpenExport1GB(benchmark::State& state) {
    const Recording& rec = BigRecording();
    for (auto _ : state) {
        TEEGBinArray arr({rec.Exp()}, true, 29);
        benchmark::DoNotOptimize(arr.Address());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rec.Bytes()));
}
BENCHMARK(BM_OpenExport1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// read() of the same file into a block taken anew each time, as the sample matrix must.
void BM_PlainReadFreshBlock1GB(benchmark::State& state) {
    const Recording& rec = BigRecording();
    const std::uint64_t size = rec.Bytes();
    for (auto _ : state) {
        void* block =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const int fd = ::open(rec.Exp().c_str(), O_RDONLY);
        std::uint64_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, static_cast<char*>(block) + done,
                                     std::min<std::uint64_t>(size - done, 1u << 30));
            if (n <= 0) break;
            done += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(block);
        ::munmap(block, size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PlainReadFreshBlock1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// read() into a buffer whose pages are already mapped: the page cache's own speed.
void BM_PlainReadWarmBuffer1GB(benchmark::State& state) {
    const Recording& rec = BigRecording();
    const std::uint64_t size = rec.Bytes();
    std::vector<char> buffer(size, 1);
    for (auto _ : state) {
        const int fd = ::open(rec.Exp().c_str(), O_RDONLY);
        std::uint64_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, buffer.data() + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PlainReadWarmBuffer1GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One smoothed vector of 19 used leads; the argument is the half-window of the learning run
// (its sample step div 2: 1 .. 10 for lags 1 .. 20).
void BM_GetVectorSmooth19Leads(benchmark::State& state) {
    static const Recording rec(200000);
    static const auto arr = [] {
        auto a = std::make_unique<TEEGBinArray>(std::vector<std::string>{rec.Exp()}, true, 29);
        for (std::size_t j = 0; j < a->EEGLeads().Count(); ++j)
            a->EEGLeads()[j].SetUsed(true);
        GlobalRandom().Seed(1);
        a->SetChannelVar();
        return a;
    }();
    const int window = static_cast<int>(state.range(0));
    const std::int64_t step = 2 * window + 1;
    TArray1D v;
    std::int64_t sample = 1000;
    for (auto _ : state) {
        arr->GetVectorSmooth(sample, window, v);
        benchmark::DoNotOptimize(v.data());
        sample += step;
        if (sample > 190000) sample = 1000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetVectorSmooth19Leads)->Arg(1)->Arg(2)->Arg(5)->Arg(10);

}  // namespace
