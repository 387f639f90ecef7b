/*
 * Reads the local clock, formats the minute stamp that result names carry, and throttles window
 * events in TRunHost::Yield while still reporting the state's stop flag at every call; output
 * paths come straight from the application state.
 */
#include "runs/RunHost.h"

#include <ctime>

#include "runs/AppState.h"

namespace vexa {

TLocalTime SystemLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Milliseconds within the second, taken from the same instant as the seconds above.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

std::string RunStamp(const TLocalTime& time) {
    return std::to_string(time.Year) + "_" + std::to_string(time.Month) + "_" +
           std::to_string(time.Day) + "_" + std::to_string(time.Hour) + "_" +
           std::to_string(time.Minute);
}

bool TRunHost::Yield() {
    const auto now = std::chrono::steady_clock::now();
    // The first call always runs events; later ones wait until interval_ has passed.
    if (!eventsRan_ || now - lastEvents_ >= interval_) {
        eventsRan_ = true;
        ProcessEvents();
        // Measured after the events, so a slow repaint does not make the next yield run them
        // again at once.
        lastEvents_ = std::chrono::steady_clock::now();
    }
    return state_.flStop;
}

const std::filesystem::path& TRunHost::OutputDir() const {
    return state_.OutputDir();
}

std::filesystem::path TRunHost::OutputPath(std::string_view name) const {
    return state_.OutputPath(name);
}

}  // namespace vexa
