#include "neural/ActivationFunction.h"

#include <cmath>
#include <string>

namespace vexa {

namespace {

// The value of one floating-point step, or the fault a trapping FPU would have raised.
double Checked(double x) {
    if (std::isnan(x)) throw MathError(msg::kInvalidOp);
    if (std::isinf(x)) throw MathError(msg::kOverflow);
    return x;
}

double RadialBasis(double S, double Alfa, double Thresold) {
    const double d = Checked(S - Thresold);
    const double numerator = Checked(d * d);
    const double denominator = Checked(2 * Alfa * Alfa);
    if (denominator == 0) throw MathError(numerator == 0 ? msg::kInvalidOp : msg::kZeroDivide);
    // A positive exponent: 1 at the centre, growing with the distance from it.
    return Checked(std::exp(Checked(numerator / denominator)));
}

}  // namespace

TActivationValue ApplyActivationFunction(TActivationFunctionType f, double S, double Alfa,
                                         double Thresold) {
    if (std::isnan(S)) throw MathError(msg::kInvalidOp);
    switch (f) {
        case TActivationFunctionType::afThresold:
            return {S > Thresold ? 1.0 : 0.0, kFloorDerivate};
        case TActivationFunctionType::afLinear:
            return {Checked(Checked(S * Alfa) - Thresold), Alfa};
        case TActivationFunctionType::afSemilinear:
            if (S > Thresold) return {Checked(S * Alfa), Alfa};
            return {0.0, kFloorDerivate};
        case TActivationFunctionType::afSigmoid: {
            const double a = 1 / (Checked(std::exp(Checked(-S * Alfa))) + 1);
            return {a, Checked(Alfa * a * (1 - a))};
        }
        case TActivationFunctionType::afHtanh: {
            const double a = std::tanh(Checked(Alfa * S) / 2);
            return {a, Checked((1 - a * a) * (Alfa / 2))};
        }
        case TActivationFunctionType::afRBF:
            return {RadialBasis(S, Alfa, Thresold), 0.0};
    }
    // An ordinal outside the enumeration (only a damaged file could give one).
    throw Error("Unknown activation function " + std::to_string(static_cast<int>(f)));
}

}  // namespace vexa
