// What a run checks before it changes anything: that there is a model to work on, and that the
// grid values it counts with are large enough, since a zero or a negative count or period would
// make it loop without end, divide by zero or read outside its data.
#pragma once

#include <memory>
#include <string_view>

namespace vexa {

class TAppState;
class TParamGrid;
class TVEXAMap;

namespace msg {
inline constexpr const char* kVEXANotCreated = "VEXA not Created";
}  // namespace msg

// The current model, shared for the run's lifetime; throws Error(kVEXANotCreated) when there is
// none.
std::shared_ptr<TVEXAMap> RequireModel(const TAppState& state);

// GetParNetI of the key; throws Error naming the run, the key, the least value it accepts and the
// value found when the value is smaller.
int GetParNetIAtLeast(const TParamGrid& grid, std::string_view key, int minimum,
                      std::string_view run);

}  // namespace vexa
