/*
 * Maps activations to colours through a logistic curve and chooses the range and labels of the
 * colour scale's ticks.
 */
#include "brain/ColorScale.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "numerics/ColorTemp.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

// Below this, exp(-x) would overflow; there 1 + exp(x) is 1 to the last bit anyway.
constexpr double kLogisticDirectLimit = -700.0;

constexpr double kScaleShade = 0.96;
constexpr int kScaleMaxRange = 1000;

constexpr double kActivationLimit = 1000.0;

}  // namespace

double Logistic(double x) {
    if (x >= kLogisticDirectLimit) return 1.0 / (1.0 + std::exp(-x));
    return std::exp(x);
}

double ActivationShade(double activation, double gain) {
    // Extreme activations are settled before the multiplication, so an infinite activation never
    // meets a zero gain.
    if (activation >= kActivationLimit) return 1.0;
    if (activation <= -kActivationLimit || std::isnan(activation)) return 0.0;
    return Logistic(activation * gain);
}

TColor ActivationColor(double activation, double gain) {
    return ColorTemp(ActivationShade(activation, gain));
}

// Example with gain 1: the shade at 3 is about 0.953 and at 4 about 0.982, so the range is 4.
int ScaleRange(double gain) {
    for (int n = 1; n <= kScaleMaxRange; ++n)
        if (Logistic(n * gain) > kScaleShade) return n;
    return kScaleMaxRange + 1;
}

std::string ScaleLabel(double value, char separator) {
    // NaN and infinities have no scientific digits to work from, so FormatFixed writes them.
    if (!std::isfinite(value)) return FormatFixed(value, 1, separator);

    // Three significant digits, as d.dde±x.
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 2);
    const std::string_view digits(buf, static_cast<std::size_t>(sci.ptr - buf));
    const std::size_t e = digits.find('e');
    std::string_view exponentText = digits.substr(e + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Example: 12345 gives 1.23e+04 and is written 1.23E+4, with the separator in place of the
    // point.
    if (exponent >= 3) {
        std::string mantissa(digits.substr(0, e));
        for (char& c : mantissa)
            if (c == '.') c = separator;
        char expBuf[16];
        const auto expEnd = std::to_chars(expBuf, expBuf + sizeof expBuf, exponent);
        return mantissa + "E+" + std::string(expBuf, expEnd.ptr);
    }
    // Example: 99.96 is 1.00e+02 in three digits, so reading the digits back gives 100, written
    // 100.0.
    if (exponent >= 1) {
        // From 10 up, three significant digits leave at most one decimal: round to them first.
        double rounded = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
        return FormatFixed(rounded, 1, separator);
    }
    // Values below 10 in magnitude, zero and small fractions included, go straight to one decimal.
    return FormatFixed(value, 1, separator);
}

}  // namespace vexa
