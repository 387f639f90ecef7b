/*
 * Guards a command before it changes anything: each check returns what it verified or throws Error
 * with a message naming the command, the setting or the size involved. Row checks compare a
 * reader's span with the recordings' row count, and memory checks compare a table's byte size with
 * the machine's physical memory, shown in units of 1024.
 */
#include "runs/RunPreconditions.h"

#include <unistd.h>

#include <array>

#include "eeg/EEGBinArray.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/AppState.h"
#include "runs/ParamGrid.h"

namespace vexa {

const std::shared_ptr<TVEXAMap>& RequireModel(const TAppState& state) {
    if (!state.VEXAMap) throw Error(msg::kVEXANotCreated);
    return state.VEXAMap;
}

TEEGBinArray& RequireRecordings(const TAppState& state, std::string_view command) {
    if (!state.EEGArr)
        throw Error("EEG not opened: open the recordings with \"OpenEEG\" before \"" +
                    std::string(command) + "\"");
    return *state.EEGArr;
}

int GetParNetIAtLeast(const TParamGrid& grid, std::string_view key, int minimum,
                      std::string_view run, std::string_view reason) {
    const int value = grid.GetParNetI(key);
    if (value < minimum)
        throw Error("\"" + std::string(run) + "\" needs " + std::string(key) + " of at least " +
                    std::to_string(minimum) + ", not " + std::to_string(value) +
                    (reason.empty() ? "" : ": " + std::string(reason)));
    return value;
}

void RequireRowsInRecordings(const TEEGBinArray& eeg, const TRowSpan& span,
                             std::string_view command, std::string_view reader,
                             std::string_view pastAdvice, std::string_view beforeAdvice) {
    const std::string reads =
        std::string(command) + ": the " + std::string(reader) + " would read row ";
    const std::uint64_t rows = eeg.Rows();
    // Last is compared only when non-negative, so the cast to unsigned cannot wrap; Last 100
    // against 100 rows is refused, since the rows are 0 to 99.
    if (span.Last >= 0 && static_cast<std::uint64_t>(span.Last) >= rows)
        throw Error(reads + std::to_string(span.Last) + " of the recordings, which hold " +
                    std::to_string(rows) + " rows; " + std::string(pastAdvice));
    // The past-the-end check runs first, so a span off both ends reports only that one.
    if (span.First < 0)
        throw Error(reads + std::to_string(span.First) +
                    ", before the first row of the recordings; " + std::string(beforeAdvice));
}

std::uint64_t MachineMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return UINT64_MAX;  // unknown: nothing is refused
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string MemoryText(long double bytes) {
    constexpr std::array<const char*, 5> kUnits{"kB", "MB", "GB", "TB", "PB"};
    if (bytes < 1024) return std::to_string(static_cast<long long>(bytes)) + " bytes";
    std::size_t unit = 0;
    // Example: 1536 bytes divide once to 1.5 and stay in kB; the loop stops at PB, so anything
    // larger is shown as a count of PB.
    bytes /= 1024;
    while (bytes >= 1024 && unit + 1 < kUnits.size()) {
        bytes /= 1024;
        ++unit;
    }
    return FormatFixed(static_cast<double>(bytes), 1) + " " + kUnits[unit];
}

void RequireMemory(long double bytes, std::string_view refusal) {
    const std::uint64_t available = MachineMemory();
    // The size is a long double, so one beyond the 64-bit range is still compared rather than
    // wrapped.
    if (bytes <= static_cast<long double>(available)) return;
    throw Error(std::string(refusal) + " would need " + MemoryText(bytes) +
                " of memory, but this machine has " + MemoryText(available));
}

}  // namespace vexa
