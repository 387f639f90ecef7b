/*
 * Checks how an activation and a gain become a colour. It covers a logistic that must not
 * overflow, a shade clamped at ±1000, and the colours at both ends. It also checks the range and
 * labels the scale shows.
 */
#include "brain/ColorScale.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "numerics/ColorTemp.h"
#include "numerics/Types.h"

namespace vexa {
namespace {

constexpr TColor kRed = 0x4040BF;   // ColorTemp(1)
constexpr TColor kCyan = 0xBFBF40;  // ColorTemp(0)

TEST(ColorScaleTest, LogisticMatchesTheDirectFormulaAndNeverOverflows) {
    for (const double x : {-700.0, -30.0, -3.5, -0.25, 0.0, 0.25, 3.0, 30.0, 800.0})
        EXPECT_EQ(Logistic(x), 1.0 / (1.0 + std::exp(-x))) << x;
    // Where exp(-x) overflows, the curve is its own tail exp(x).
    EXPECT_EQ(Logistic(-710.0), std::exp(-710.0));
    // Far enough out, exp(x) itself underflows to 0.
    EXPECT_EQ(Logistic(-1e300), 0.0);
    EXPECT_EQ(Logistic(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(Logistic(std::numeric_limits<double>::infinity()), 1.0);
}

TEST(ColorScaleTest, ShadeClampsAndMapsThroughTheGain) {
    struct Case {
        double activation, gain, shade;
    };
    // NaN shades to 0 like the low end, and zero activation gives 0.5 whatever the gain. Otherwise
    // the shade is logistic(activation × gain): 3 with gain 0.5 gives logistic(1.5).
    const Case cases[] = {
        {1000.0, 0.5, 1.0},
        {1e300, -2.0, 1.0},  // at or above 1000: red whatever the gain
        {-1000.0, 0.5, 0.0},
        {-5e4, 3.0, 0.0},  // at or below -1000: cyan
        {NaN, 0.5, 0.0},
        {0.0, 0.5, 0.5},
        {0.0, 1e300, 0.5},
        {0.0, -7.0, 0.5},
        {3.0, 0.5, 1.0 / (1.0 + std::exp(-1.5))},
        {-3.0, 0.5, 1.0 / (1.0 + std::exp(1.5))},
        // A large activation times a large gain used to overflow exp.
        {-999.0, 1e6, 0.0},
        {999.0, 1e6, 1.0},
        {-999.0, 1e306, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActivationShade(c.activation, c.gain), c.shade) << c.activation << " " << c.gain;
}

// Where the product of activation and gain is finite, no step of the mapping overflows.
TEST(ColorScaleTest, NoOverflowForLargeActivationTimesGain) {
    // Clearing every flag first means only an overflow raised by the calls below is seen.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(ActivationShade(-999.0, 1e6), 0.0);
    EXPECT_EQ(ActivationShade(999.0, -1e6), 0.0);
    EXPECT_EQ(ScaleRange(-1e300), 1001);
    EXPECT_EQ(Logistic(-1e300), 0.0);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
}

TEST(ColorScaleTest, ColourEnds) {
    EXPECT_EQ(ActivationColor(1000.0, 0.5), kRed);
    EXPECT_EQ(ActivationColor(-1000.0, 0.5), kCyan);
    EXPECT_EQ(ActivationColor(NaN, 0.5), kCyan);
    EXPECT_EQ(ActivationColor(0.0, 12.8), ColorTemp(0.5));
    EXPECT_EQ(ActivationColor(-999.0, 1e6), kCyan);
}

TEST(ColorScaleTest, RangeIsTheFirstActivationPastTheShadeThreshold) {
    struct Case {
        double gain;
        int range;
    };
    // The range is the smallest whole activation whose shade passes 24/25 = logistic(ln 24), and
    // it caps at 1001 when the gain is zero, negative or too small. For example, 1000 × 0.00318 =
    // 3.18 passes ln 24, while 1000 × 0.003 = 3.0 does not.
    const Case cases[] = {
        {0.5, 7},  // logistic(3.0) = 0.953, logistic(3.5) = 0.971
        {1.0, 4},      {20.0, 1},   {0.05, 64},   {0.00318, 1000},  // ln 24 / 1000 = 0.0031781
        {0.003, 1001}, {0.0, 1001}, {-1.0, 1001}, {-1e300, 1001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleRange(c.gain), c.range) << c.gain;
}

TEST(ColorScaleTest, LabelsHaveThreeSignificantDigitsAndOneDecimal) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding to one decimal can carry into a new digit (9.96 gives 10,0), and values whose
    // magnitude rounds to 1000 or more switch to three significant digits with an exponent, 999.6
    // included.
    const Case cases[] = {
        {7.0 / 3, "2,3"},      {-14.0 / 3, "-4,7"},     {-7.0, "-7,0"},      {0.0, "0,0"},
        {1.0 / 3, "0,3"},      {9.96, "10,0"},          {64.0 / 3, "21,3"},  {99.96, "100,0"},
        {1001.0 / 3, "334,0"}, {-2002.0 / 3, "-667,0"}, {1000.0, "1,00E+3"}, {-1001.0, "-1,00E+3"},
        {999.6, "1,00E+3"},    {123456.0, "1,23E+5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleLabel(c.value, ','), c.text) << c.value;
    EXPECT_EQ(ScaleLabel(-14.0 / 3, '.'), "-4.7");
    EXPECT_EQ(ScaleLabel(1001.0, '.'), "1.00E+3");
}

}  // namespace
}  // namespace vexa
