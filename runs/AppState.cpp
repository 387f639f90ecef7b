/*
 * Runs are tracked by name: BeginRun refuses a second run, records the run's name and returns a
 * TRunLock whose destructor clears that name, so RunActive turns false however the run ends.
 */
#include "runs/AppState.h"

#include <system_error>

#include "numerics/Error.h"

namespace vexa {

TRunLock::~TRunLock() {
    // A moved-from lock holds nullptr, so only the lock that still owns the run clears the name.
    if (state_) state_->activeRun_.clear();
}

TAppState::TAppState() {
    std::error_code ec;
    outputDir_ = std::filesystem::current_path(ec);
    // If the working directory cannot be read, "." stands for it.
    if (ec) outputDir_ = ".";
}

TAppState::~TAppState() = default;

void TAppState::SetOutputDirFromFile(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.parent_path();
    if (!dir.empty()) outputDir_ = dir;
}

void TAppState::CheckNoRunActive(std::string_view command) const {
    if (RunActive())
        throw Error("\"" + std::string(command) + "\" cannot be used while \"" + activeRun_ +
                    "\" is running: press StopLearn and wait until it ends");
}

TRunLock TAppState::BeginRun(std::string_view run) {
    CheckNoRunActive(run);
    // An empty name becomes "run", because an empty activeRun_ would read as no run active.
    activeRun_ = run.empty() ? std::string("run") : std::string(run);
    return TRunLock(this);
}

}  // namespace vexa
