// Writes seed recordings for eeg_reader_fuzz into the folder given as the argument.
#include <fstream>
#include <iostream>

#include "eeg/EegFixture.h"

using namespace vexa::test;

namespace {

void Save(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns samples × channels × width bytes where byte i is i × 7 cut to a char, so the values wrap
// every 256. For example, byte 40 is 280, which is stored as 24, and Samples(20, 6, 2) gives 240
// bytes.
std::string Samples(std::size_t samples, std::size_t channels, std::size_t width) {
    std::string b(samples * channels * width, '\0');
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(i * 7);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: eeg_reader_seeds <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];

    RecordingPlan full = MontagePlan({"Fp1", "Fp2", "T3", "Cz", "O1"});
    full.sampleNmb = 20;
    full.fragments = {{0, "Open"}, {10, "Closed"}, {30, "Task"}};
    full.stims = {{2, 1}, {20, 2}};
    full.trials = {{0, 1, 800, 300}, {1, 2, 800, 250}};
    // This recording's data is sized for 6 channels per sample, 240 bytes in all.
    full.data = Samples(20, 6, 2);
    Save(folder, "full.eeg", BuildEeg(full));

    // Channels and montage are set directly here, and blockLength is 4.
    RecordingPlan blocks;
    blocks.channels = {{"C3", 1}, {"C4", 2}};
    blocks.montage = {{1, 2}, {2, 1}};
    blocks.sampleNmb = 10;
    blocks.isDCInfo = 1;
    blocks.blockLength = 4;
    blocks.fragments = {{0, "A"}, {8, "B", 1400}};
    // Each of the three blocks is 32 bytes of 0x11 followed by 4 × 2 × 2 = 16 sample bytes. That
    // makes 48 bytes per block and 144 bytes in all.
    for (int block = 0; block < 3; ++block)
        blocks.data += std::string(32, '\x11') + Samples(4, 2, 2);
    Save(folder, "blocks.eeg", BuildEeg(blocks));

    RecordingPlan wide = MontagePlan({"Cz"});
    // With 3 bytes per sample, Samples(4, 2, 3) gives 24 bytes.
    wide.sampleBytes = 3;
    wide.sampleNmb = 4;
    wide.data = Samples(4, 2, 3);
    Save(folder, "wide.eeg", BuildEeg(wide));
    return 0;
}
