// The sample matrix built from fuzzed ".eeg" and ".exp" files: it either refuses them with an
// Error or yields a matrix whose vectors are finite at every row and window.
#include <cmath>
#include <cstdint>

#include "ExpLoaderInput.h"
#include "FuzzFiles.h"
#include "eeg/EEGBinArray.h"
#include "numerics/Error.h"
#include "numerics/Random.h"

using namespace vexa;

namespace {

// Traps through fuzz::Require unless the vector has exactly length entries and every entry is
// finite.
void RequireFinite(const TArray1D& v, std::size_t length) {
    fuzz::Require(v.size() == length);
    for (const double x : v)
        fuzz::Require(std::isfinite(x));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Being static, the folder is made once per process and serves every input, so each run writes
    // over the rec files of the one before.
    static const fuzz::FuzzFolder folder;
    const auto in = fuzz::ExpLoaderInput::Parse(data, size);
    std::vector<std::string> exports;
    for (std::size_t r = 0; r < in.expFiles.size(); ++r) {
        const std::string stem = "rec" + std::to_string(r);
        folder.Write(stem + ".eeg", reinterpret_cast<const std::uint8_t*>(in.eegFiles[r].data()),
                     in.eegFiles[r].size());
        // Only the .exp paths go to the array. Each .eeg file shares its stem, rec plus the index.
        exports.push_back(folder.Write(stem + ".exp",
                                       reinterpret_cast<const std::uint8_t*>(in.expFiles[r].data()),
                                       in.expFiles[r].size()));
    }
    // Flag bit 1 clear means recording files are read, and bits 2 to 4 give 1 to 8 channels. For
    // example, flags 6 gives no recordings and 1 + 1 = 2 channels.
    const bool withRecordings = (in.flags & 2) == 0;
    const int channels = 1 + ((in.flags >> 2) & 7);

    std::unique_ptr<TEEGBinArray> arr;
    try {
        arr = std::make_unique<TEEGBinArray>(exports, withRecordings, channels);
    } catch (const Error&) {
        return 0;
    }
    // Once built, the matrix must have at least one row and rows × Channels() values. Its files
    // must cover the rows in order from row 0 with no gap.
    const std::uint64_t rows = arr->Rows();
    fuzz::Require(rows >= 1);
    fuzz::Require(rows * arr->Channels() == arr->ALength());
    std::uint64_t next = 0;
    for (const auto& file : arr->EEGFiles()) {
        fuzz::Require(file.StartIndex() == next);
        next += file.Len();
    }
    fuzz::Require(next == rows);
    fuzz::Require(!withRecordings || arr->EEGLeads().Count() == arr->Channels());

    // The low 8 bits of usedLeads mark the first up to 8 leads. For example, 0x05 keeps leads 0
    // and 2 and drops lead 1.
    for (std::size_t j = 0; j < arr->EEGLeads().Count() && j < 8; ++j)
        arr->EEGLeads()[j].SetUsed((in.usedLeads >> j) & 1);
    const auto used = static_cast<std::size_t>(arr->EEGLeads().UsedCount());
    // Seeding makes SetChannelVar repeat for the same input. An Error from it is ignored, since
    // the vector checks below must hold either way.
    GlobalRandom().Seed(1);
    try {
        arr->SetChannelVar();
    } catch (const Error&) {
    }
    TArray1D v;
    const auto last = static_cast<std::int64_t>(rows) - 1;
    // The first, middle and last rows are tested, and each vector's length must equal the
    // used-lead count.
    for (const std::int64_t s : {std::int64_t{0}, last / 2, last}) {
        arr->GetVector(s, v);
        fuzz::Require(v.size() == used);
        arr->GetVectorZ(s, v);
        RequireFinite(v, used);
    }
    for (const int w : {0, 1, 2, 5, 10}) {
        // Rows -3 and last + 4 lie outside the matrix.
        for (const std::int64_t s : {std::int64_t{-3}, std::int64_t{0}, last / 2, last, last + 4}) {
            const bool inside = s >= 0 && s <= last;
            try {
                arr->GetVectorSmooth(s, w, v);
                RequireFinite(v, used);
            } catch (const Error&) {
                // Without smoothing a row outside the matrix is an error; with it, a window
                // only leaves such rows out.
                fuzz::Require(!inside && w <= 1);
            }
        }
    }
    return 0;
}
