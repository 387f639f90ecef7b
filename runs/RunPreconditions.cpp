#include "runs/RunPreconditions.h"

#include "eeg/EEGBinArray.h"
#include "numerics/Error.h"
#include "runs/AppState.h"
#include "runs/ParamGrid.h"

namespace vexa {

const std::shared_ptr<TVEXAMap>& RequireModel(const TAppState& state) {
    if (!state.VEXAMap) throw Error(msg::kVEXANotCreated);
    return state.VEXAMap;
}

std::string NoRecordingsMessage(std::string_view command) {
    return "EEG not opened: open the recordings with \"OpenEEG\" before \"" + std::string(command) +
           "\"";
}

TEEGBinArray& RequireRecordings(const TAppState& state, std::string_view command) {
    if (!state.EEGArr) throw Error(NoRecordingsMessage(command));
    return *state.EEGArr;
}

int GetParNetIAtLeast(const TParamGrid& grid, std::string_view key, int minimum,
                      std::string_view run) {
    const int value = grid.GetParNetI(key);
    if (value < minimum)
        throw Error("\"" + std::string(run) + "\" needs " + std::string(key) + " of at least " +
                    std::to_string(minimum) + ", not " + std::to_string(value));
    return value;
}

}  // namespace vexa
