#pragma once

#include "numerics/Types.h"

namespace vexa {

// A sequence of countStim stimuli of countType types in random order: labels in consecutive
// blocks 0, 0, ..., 1, 1, ... up to countType - 1, then shuffled with countStim draws from the
// global generator. countType <= 0 with stimuli to label throws MathError.
void ExperStimShuffle(int countStim, int countType, TArray1DInt& expArr);

}  // namespace vexa
