// What a run does on every way out: after its normal end, a stop request and a failure alike it
// writes what it has done or puts back what it changed for its own steps.
#pragma once

#include <functional>

namespace vexa {

// Runs body, then ending, whether body ends normally or throws; body's failure then goes on to
// the caller. When ending fails as well, the error names both failures.
void RunWithEnding(const std::function<void()>& body, const std::function<void()>& ending);

}  // namespace vexa
