// The six activation functions of a cell and their derivatives.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "neural/FiniteBits.h"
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

// ApplyActivationFunction with the common functions worked out here, for the passes: the same
// operations in the same order, checked once at the end. Whatever would fault, and the rarer
// functions, go through ApplyActivationFunction, which then raises the fault.
inline TActivationValue ActivationOf(TActivationFunctionType f, double S, double Alfa,
                                     double Thresold) {
    switch (f) {
        case TActivationFunctionType::afSigmoid: {
            const double x = -S * Alfa;
            const double e = std::exp(x);
            const double a = 1 / (e + 1);
            const double d = Alfa * a * (1 - a);
            if (AllFinite(x, e, d)) return {a, d};
            break;
        }
        case TActivationFunctionType::afHtanh: {
            const double x = Alfa * S;
            const double a = std::tanh(x / 2);
            const double d = (1 - a * a) * (Alfa / 2);
            if (AllFinite(x, d)) return {a, d};
            break;
        }
        case TActivationFunctionType::afLinear: {
            const double x = S * Alfa;
            const double a = x - Thresold;
            if (AllFinite(x, a)) return {a, Alfa};
            break;
        }
        default:
            break;
    }
    return ApplyActivationFunction(f, S, Alfa, Thresold);
}

// The last result of ApplyActivationFunction, for cells whose values repeat: the input cells
// of a layer mostly hold one of two values, and a word network's thousands of them would
// otherwise compute the same hyperbolic tangent again and again. Arguments are compared bit
// for bit (0 and -0 differ), so the result is exactly the function's; a call that raises is
// not kept.
class TActivationMemo {
  public:
    TActivationValue Apply(TActivationFunctionType f, double S, double Alfa, double Thresold) {
        const Key key{std::bit_cast<std::uint64_t>(S), std::bit_cast<std::uint64_t>(Alfa),
                      std::bit_cast<std::uint64_t>(Thresold), f};
        if (fValid && key == fKey) return fValue;
        const TActivationValue value = ActivationOf(f, S, Alfa, Thresold);
        fKey = key;
        fValue = value;
        fValid = true;
        return value;
    }

  private:
    struct Key {
        std::uint64_t S, Alfa, Thresold;
        TActivationFunctionType F;
        bool operator==(const Key&) const = default;
    };
    Key fKey{};
    TActivationValue fValue;
    bool fValid = false;
};

}  // namespace vexa
