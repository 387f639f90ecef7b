#include "numerics/Shuffle.h"

#include <utility>

#include "numerics/Error.h"
#include "numerics/Random.h"

namespace vexa {

void ExperStimShuffle(int countStim, int countType, TArray1DInt& expArr) {
    if (countStim < 0) countStim = 0;
    if (countStim > 0 && countType <= 0) throw MathError("Floating point division by zero");
    expArr.assign(static_cast<std::size_t>(countStim), 0);
    // i / (countStim / countType), truncated, worked in integers.
    for (int i = 0; i < countStim; ++i)
        expArr[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(static_cast<long long>(i) * countType / countStim);
    // Fisher-Yates: every order equally likely, one draw per position.
    auto& rng = GlobalRandom();
    for (int i = 0; i < countStim; ++i) {
        const int j = i + rng.RandomInt(countStim - i);
        std::swap(expArr[static_cast<std::size_t>(i)], expArr[static_cast<std::size_t>(j)]);
    }
}

}  // namespace vexa
