// What a command or run checks before it changes anything: that there is a model or there are
// recordings to work on, that the grid values it counts with are large enough, since a zero or a
// negative count or period would make it loop without end, divide by zero or read outside its
// data, that it reads no row before the recordings' first or past their last, and that the
// tables it sizes from the grid fit in the machine's memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vexa {

class TAppState;
class TEEGBinArray;
class TParamGrid;
class TVEXAMap;

namespace msg {
inline constexpr const char* kVEXANotCreated = "VEXA not Created";
}  // namespace msg

// The current model, never empty; a copy of the pointer keeps it alive for a run's lifetime.
// Throws Error(kVEXANotCreated) when there is none.
const std::shared_ptr<TVEXAMap>& RequireModel(const TAppState& state);

// The opened recordings; throws Error "EEG not opened: open the recordings with "OpenEEG" before
// "<command>"" when there are none.
TEEGBinArray& RequireRecordings(const TAppState& state, std::string_view command);

// GetParNetI of the key; throws Error naming the run, the key, the least value it accepts and the
// value found when the value is smaller, followed by ": <reason>" when a reason is given.
int GetParNetIAtLeast(const TParamGrid& grid, std::string_view key, int minimum,
                      std::string_view run, std::string_view reason = {});

// The first and the last row of the recordings a reader reads, smoothing windows included.
struct TRowSpan {
    std::int64_t First = 0;
    std::int64_t Last = 0;
    bool operator==(const TRowSpan&) const = default;
};

// Throws Error "<command>: the <reader> would read row <row> of the recordings, which hold <n>
// rows; <pastAdvice>" when the span's last row lies past the last row of the recordings, and
// "<command>: the <reader> would read row <row>, before the first row of the recordings;
// <beforeAdvice>" when its first row lies before row 0. Either would shrink the smoothed vectors
// towards zero unnoticed, or end the reader midway.
void RequireRowsInRecordings(const TEEGBinArray& eeg, const TRowSpan& span,
                             std::string_view command, std::string_view reader,
                             std::string_view pastAdvice, std::string_view beforeAdvice);

// The physical memory of this machine, in bytes.
std::uint64_t MachineMemory();
// A size in bytes as a person reads it: "512 bytes", "1,5 kB", "160,0 GB" (the user's decimal
// separator, units of 1024).
std::string MemoryText(long double bytes);
// Throws Error "<refusal> would need <size> of memory, but this machine has <size>" when a table
// of that many bytes would not fit in the machine's memory; the refusal names the setting, its
// keys and values and the table.
void RequireMemory(long double bytes, std::string_view refusal);

}  // namespace vexa
