// Every failure is an exception carrying a message for the user.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

namespace vexa {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A floating-point fault (invalid operation, division by zero, overflow): hardware traps stay
// off, so the places that would have trapped check their results and throw this instead.
class MathError : public Error {
  public:
    explicit MathError(const std::string& what = "Invalid floating point operation")
        : Error(what) {}
};

// Throws MathError when x is not finite; returns x otherwise.
inline double CheckFinite(double x, const char* what = "Invalid floating point operation") {
    if (!std::isfinite(x)) throw MathError(what);
    return x;
}

}  // namespace vexa
