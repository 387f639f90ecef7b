// Writes seed inputs for exp_loader_fuzz into the folder given as the argument.
#include <cmath>
#include <fstream>
#include <iostream>

#include "ExpLoaderInput.h"
#include "eeg/EegFixture.h"

using namespace vexa;
using namespace vexa::test;

namespace {

void Save(const std::string& folder, const std::string& name, const fuzz::ExpLoaderInput& in) {
    const std::string bytes = in.Serialize();
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each value is sin(0.1 × r + c). For example, row 10, channel 1 gives sin(2), about 0.909.
std::string Export(std::size_t rows, std::size_t channels) {
    return ExpBytes(rows, channels, [](std::size_t r, std::size_t c) {
        return static_cast<float>(std::sin(0.1 * static_cast<double>(r) + static_cast<double>(c)));
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: exp_loader_seeds <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];

    RecordingPlan plan = MontagePlan({"Fp1", "Cz", "O2"});
    plan.sampleNmb = 320;
    plan.fragments = {{0, "A"}, {200, "B"}};
    plan.stims = {{10, 1}, {400, 2}};
    plan.trials = {{1, 1, 800, 100}};
    fuzz::ExpLoaderInput one;
    // The 320-sample, three-lead recording is paired with a 320-row, 3-channel export. usedLeads
    // 0x05 keeps leads 0 and 2.
    one.usedLeads = 0x05;
    one.eegFiles = {BuildEeg(plan)};
    one.expFiles = {Export(320, 3)};
    Save(folder, "one", one);

    // This input copies the first and adds a second, 40-sample recording with a matching export.
    // Flags 1 leaves bit 1 clear, so recordings are read with 1 + ((1 >> 2) & 7) = 1 channel, and
    // 0x07 uses all three leads.
    fuzz::ExpLoaderInput two = one;
    two.flags = 1;
    two.usedLeads = 0x07;
    plan.sampleNmb = 40;
    two.eegFiles.push_back(BuildEeg(plan));
    two.expFiles.push_back(Export(40, 3));
    Save(folder, "two", two);

    fuzz::ExpLoaderInput raw;
    // Flags 6 means no recordings and 2 channels, matching Export(50, 2), so the .eeg entry is
    // left empty.
    raw.flags = 2 | (1 << 2);  // no recording files, 2 channels
    raw.eegFiles = {""};
    raw.expFiles = {Export(50, 2)};
    Save(folder, "raw", raw);
    return 0;
}
