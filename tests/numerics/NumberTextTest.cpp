/*
 * Checks the text forms of doubles. FormatGeneral gives 15 significant digits, FormatExact gives
 * the shortest form that reads back the same double, and FormatFixed gives a set count of
 * decimals. It also covers ParseNumber and its strict integer and error-raising siblings. Each
 * formatter takes the decimal separator as an argument or from the process-wide setting held by
 * ScopedDecimalSeparator. ParseNumber accepts either separator, so text written under one reads
 * back under the other. The file also pins Round's ties-to-even and Trunc's toward-zero rules and
 * the NaN constants.
 */
#include "numerics/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/Error.h"
#include "numerics/Rounding.h"
#include "numerics/Types.h"

namespace vexa {
namespace {

struct GeneralCase {
    double value;
    char separator;
    const char* text;
};

// Plain notation covers 1E-4 up to 15 integer digits; smaller or larger magnitudes switch to an E
// form without "+" or leading zeros. -0 prints as 0, and 0.1 + 0.2 rounds to 0.3 at 15 digits.
TEST(NumberTextTest, GeneralFormatTable) {
    const GeneralCase cases[] = {
        {0.0, '.', "0"},
        {-0.0, '.', "0"},
        {1.0, '.', "1"},
        {-2.5, ',', "-2,5"},
        {0.0001, '.', "0.0001"},
        {0.0001, ',', "0,0001"},
        {0.00012345, '.', "0.00012345"},
        {1e-5, '.', "1E-5"},
        {-1e-5, '.', "-1E-5"},
        {1.5e-7, ',', "1,5E-7"},
        {1e15, '.', "1E15"},
        {123456789012345.0, '.', "123456789012345"},
        {999999999999999.0, '.', "999999999999999"},
        {1e20, ',', "1E20"},
        {1.0 / 3.0, '.', "0.333333333333333"},
        {2.0 / 3.0, '.', "0.666666666666667"},
        {0.1 + 0.2, '.', "0.3"},
        {100.0, '.', "100"},
        {1234.5678, ',', "1234,5678"},
        {-1.25e100, '.', "-1.25E100"},
        {0.002, ',', "0,002"},
        {std::numeric_limits<double>::quiet_NaN(), '.', "NAN"},
        {HUGE_VAL, '.', "INF"},
        {-HUGE_VAL, '.', "-INF"},
    };
    for (const auto& c : cases) {
        // Streaming the value names the failing case.
        EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text) << c.value;
    }
}

TEST(NumberTextTest, GeneralFormatUsesTheProcessSeparator) {
    // The scope sets the separator for the whole process and restores the previous one when it
    // ends, as the check after the inner block shows.
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(FormatGeneral(1.5), "1,5");
    {
        ScopedDecimalSeparator point('.');
        EXPECT_EQ(FormatGeneral(1.5), "1.5");
    }
    EXPECT_EQ(DecimalSeparator(), ',');
}

TEST(NumberTextTest, ExactFormatKeepsEveryDouble) {
    // Values that 15 digits reproduce print as the general format does.
    EXPECT_EQ(FormatExact(0.0001, '.'), "0.0001");
    EXPECT_EQ(FormatExact(1e-5, '.'), "1E-5");
    EXPECT_EQ(FormatExact(1e20, ','), "1E20");
    EXPECT_EQ(FormatExact(0.123456789012345, '.'), "0.123456789012345");
    // Values that need more digits get the shortest that read back.
    EXPECT_EQ(FormatExact(0.1 + 0.2, '.'), "0.30000000000000004");
    EXPECT_EQ(FormatExact(1.0 / 3.0, ','), "0,3333333333333333");
    const double awkward[] = {0.1 + 0.2,
                              1.0 / 3.0,
                              2.0 / 3.0,
                              1e-300 / 3,
                              123456.78901234567,
                              -7.0 / 11.0,
                              std::nextafter(1.0, 2.0),
                              5e-324,
                              1.7976931348623157e308};
    // Each value, from the smallest subnormal up to the largest finite double, must read back
    // equal under both separators.
    for (const double v : awkward) {
        for (const char sep : {'.', ','}) {
            const std::string text = FormatExact(v, sep);
            ASSERT_TRUE(ParseNumber(text).has_value()) << text;
            EXPECT_EQ(*ParseNumber(text), v) << text;
        }
    }
}

TEST(NumberTextTest, FixedFormat) {
    EXPECT_EQ(FormatFixed(0.123456, 5, '.'), "0.12346");
    // The last argument is a width. Shorter text is padded on the left with spaces, and text
    // longer than the width, as in "12.00", is kept whole.
    EXPECT_EQ(FormatFixed(0.5, 5, ',', 8), " 0,50000");
    EXPECT_EQ(FormatFixed(-3.0, 0, '.'), "-3");
    EXPECT_EQ(FormatFixed(12.0, 2, '.', 3), "12.00");
}

TEST(NumberTextTest, ParsingAcceptsBothSeparators) {
    const struct {
        const char* text;
        double value;
    } good[] = {
        {"1,5", 1.5},       {"1.5", 1.5},
        {"-0,002", -0.002}, {"1E-5", 1e-5},
        {"1,5E-7", 1.5e-7}, {"1e20", 1e20},
        {" 42 ", 42.0},     {"+3", 3.0},
        {"7.", 7.0},        {",25", 0.25},
        {"0", 0.0},         {"2E+3", 2000.0},
        {"-1E-5", -1e-5},   {"123456789012345", 123456789012345.0},
    };
    for (const auto& g : good) {
        const auto parsed = ParseNumber(g.text);
        ASSERT_TRUE(parsed.has_value()) << g.text;
        EXPECT_DOUBLE_EQ(*parsed, g.value) << g.text;
    }
    // Rejected cases include more than one separator, an exponent with no digits, hex, an exponent
    // that overflows, and any text left after the number.
    for (const char* bad : {"", " ", "x", "1,2,3", "1.2,3", "1e", "e5", "--1", "1-2", "0x10", "1 2",
                            "1e400", ";", "1;2"}) {
        EXPECT_FALSE(ParseNumber(bad).has_value()) << bad;
    }
    // The words FormatGeneral writes for NaN and infinity parse back.
    EXPECT_TRUE(std::isnan(*ParseNumber("NAN")));
    EXPECT_EQ(*ParseNumber("-INF"), -HUGE_VAL);
}

TEST(NumberTextTest, GeneralTextReadsBackUnderEitherSeparator) {
    for (const double v : {0.0001, 1e-5, 1.5e-7, 1e15, 123456789012345.0, -2.75, 1e20}) {
        for (const char sep : {'.', ','}) {
            EXPECT_EQ(*ParseNumber(FormatGeneral(v, sep)), v);
        }
    }
}

TEST(NumberTextTest, StrictConversionsNameTheText) {
    EXPECT_EQ(StrToFloat("2,5"), 2.5);
    try {
        StrToFloat("abc");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    // Surrounding spaces are trimmed and one leading sign is allowed.
    EXPECT_EQ(StrToInt(" -17 "), -17);
    EXPECT_EQ(StrToInt("+17"), 17);
    // An integer has one sign.
    for (const char* text : {"1.5", "99999999999999999999", "+-1", "-+1", "++1", "--1", "+", "-"})
        EXPECT_FALSE(ParseInteger(text).has_value()) << text;
    EXPECT_THROW(StrToInt("x"), Error);
}

TEST(NumberTextTest, RoundIsTiesToEvenAndTruncGoesTowardZero) {
    // Ties go to the even neighbour: 0.5 gives 0, 2.5 gives 2 and -2.5 gives -2, while 1.5 gives
    // 2.
    EXPECT_EQ(Round(0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.6), 3);
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    // NaN and values beyond the integer range raise MathError instead of returning a result.
    EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), MathError);
    EXPECT_THROW(Trunc(1e300), MathError);
}

TEST(NumberTextTest, NaNHasTheSignedQuietPattern) {
    // Compared bit for bit, since a NaN never equals itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(NaNSingle), 0xFFC00000u);
    EXPECT_TRUE(std::isnan(NaN));
    EXPECT_TRUE(std::signbit(NaN));
}

}  // namespace
}  // namespace vexa
