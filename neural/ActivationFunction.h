// The six activation functions of a cell and their derivatives.
#pragma once

#include "neural/NeuralTypes.h"

namespace vexa {

struct TActivationValue {
    double Activation = 0;
    double Derivate = 0;
};

// Applies function f with gain Alfa and threshold Thresold to the weighted sum S. A result
// beyond the double range, a division by zero or an invalid operation (a NaN) raises MathError
// with the floating-point fault's text, as a trapping FPU would.
TActivationValue ApplyActivationFunction(TActivationFunctionType f, double S, double Alfa,
                                         double Thresold);

}  // namespace vexa
