// What a command or run checks before it changes anything: that there is a model or there are
// recordings to work on, and that the grid values it counts with are large enough, since a zero
// or a negative count or period would make it loop without end, divide by zero or read outside
// its data.
#pragma once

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

// "EEG not opened: open the recordings with "OpenEEG" before "<command>"".
std::string NoRecordingsMessage(std::string_view command);
// The opened recordings; throws Error(NoRecordingsMessage(command)) when there are none.
TEEGBinArray& RequireRecordings(const TAppState& state, std::string_view command);

// GetParNetI of the key; throws Error naming the run, the key, the least value it accepts and the
// value found when the value is smaller.
int GetParNetIAtLeast(const TParamGrid& grid, std::string_view key, int minimum,
                      std::string_view run);

}  // namespace vexa
