#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "numerics/ColorTemp.h"
#include "numerics/Error.h"
#include "numerics/Random.h"
#include "numerics/Shuffle.h"
#include "numerics/Statistics.h"

namespace vexa {
namespace {

TEST(CorrelTest, WindowsAndSentinels) {
    const std::vector<double> a = {1, 2, 3, 4, 5};
    const std::vector<double> b = {3, 5, 7, 9, 11};  // 2a + 1
    const std::vector<double> ones = {1, 1, 1, 1, 1};
    const std::vector<double> zeros = {0, 0, 0, 0, 0};
    EXPECT_NEAR(Correl(0, 0, 5, a, a), 1.0, 1e-15);
    EXPECT_NEAR(Correl(0, 0, 5, a, b), 1.0, 1e-15);
    EXPECT_NEAR(Correl(1, 0, 4, a, b), 1.0, 1e-15);       // the window exactly reaches the end
    EXPECT_EQ(Correl(2, 0, 4, a, b), kNoCorrelation);     // one past the end of m1
    EXPECT_EQ(Correl(0, 2, 4, a, b), kNoCorrelation);     // one past the end of m2
    EXPECT_EQ(Correl(-1, 0, 3, a, b), kNoCorrelation);    // a negative start is outside the data
    EXPECT_EQ(Correl(0, 0, 5, ones, a), kNoCorrelation);  // no spread
    EXPECT_EQ(Correl(0, 0, 5, zeros, a), kNoCorrelation);
    EXPECT_EQ(Correl(0, 0, 0, a, b), kNoCorrelation);
    std::vector<double> reversed(a.rbegin(), a.rend());
    EXPECT_NEAR(Correl(0, 0, 5, a, reversed), -1.0, 1e-15);
}

TEST(CorrelTest, WindowSummingToZeroStillCorrelates) {
    // The first window sums to exactly zero but has spread: r is defined (here -1).
    EXPECT_NEAR(Correl(0, 0, 2, std::vector<double>{1, -1}, std::vector<double>{2, 3}), -1.0,
                1e-15);
    const std::vector<double> x = {-2, -1, 0, 1, 2};
    const std::vector<double> y = {4, 1, 0, 1, 4};
    EXPECT_NEAR(Correl(0, 0, 5, x, y), 0.0, 1e-15);
    const std::vector<double> z = {-1, 0.5, 0.5, 2, -2};
    EXPECT_NEAR(Correl(0, 0, 5, x, z), -0.5 / std::sqrt(95.0), 1e-15);
}

TEST(NormDistTest, DensityAndScale) {
    EXPECT_NEAR(NormDist(0, 0, 1), 0.3989422804014327, 1e-15);
    EXPECT_NEAR(NormDist(1, 1, 2), 0.3989422804014327 / 2, 1e-15);
    EXPECT_NEAR(NormDist(1, 0, 1), 0.24197072451914337, 1e-15);
    EXPECT_THROW(NormDist(0, 0, 0), MathError);
}

TEST(ExperStimShuffleTest, SameMultisetInAnotherOrder) {
    GlobalRandom().Seed(7);
    TArray1DInt order(3, 99);
    ExperStimShuffle(10, 3, order);
    ASSERT_EQ(order.size(), 10u);
    TArray1DInt sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (TArray1DInt{0, 0, 0, 0, 1, 1, 1, 2, 2, 2}));

    ExperStimShuffle(6, 6, order);
    sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (TArray1DInt{0, 1, 2, 3, 4, 5}));

    ExperStimShuffle(0, 0, order);
    EXPECT_TRUE(order.empty());
    EXPECT_THROW(ExperStimShuffle(3, 0, order), MathError);
}

TEST(ExperStimShuffleTest, TakesOneDrawPerItem) {
    GlobalRandom().Seed(11);
    TArray1DInt order;
    ExperStimShuffle(25, 25, order);
    const auto afterShuffle = GlobalRandom().NextU64();
    GlobalRandom().Seed(11);
    for (int i = 0; i < 25; ++i)
        GlobalRandom().RandomInt(25 - i);
    EXPECT_EQ(GlobalRandom().NextU64(), afterShuffle);
}

TEST(ExperStimShuffleTest, EveryOrderIsEquallyLikely) {
    // 3 items have 6 orders; the swap-with-any shuffle would favour some by 4:5.
    GlobalRandom().Seed(2024);
    std::map<TArray1DInt, int> seen;
    const int rounds = 60000;
    TArray1DInt order;
    for (int i = 0; i < rounds; ++i) {
        ExperStimShuffle(3, 3, order);
        ++seen[order];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [o, count] : seen)
        EXPECT_NEAR(count, rounds / 6, 400) << o[0] << o[1] << o[2];
}

TEST(ColorTempTest, Colours) {
    const struct {
        double value;
        std::uint32_t colour;
    } cases[] = {
        {-1.0, 0x004040BF},
        {1.0, 0x004040BF},
        {0.0, 0x00BFBF40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorTemp(c.value), c.colour) << c.value;
    EXPECT_EQ(ColorTemp(std::nan("")), ColorTemp(0.0));
    EXPECT_EQ((ColorTemp(-0.5) >> 8) & 0xFF, 191u);  // green leads a quarter turn on
    EXPECT_EQ((ColorTemp(0.5) >> 16) & 0xFF, 191u);  // blue three quarters on
    EXPECT_EQ((ColorTemp(-0.5) >> 8) & 0xFF, 191u);  // green leads a quarter turn on
    EXPECT_EQ((ColorTemp(0.5) >> 16) & 0xFF, 191u);  // blue three quarters on
    // Far outside the range: still a colour of the circle, every channel in 64 .. 191.
    for (const double v : {-1e9, -37.3, 5.5, 1e12, 1e300, HUGE_VAL}) {
        const std::uint32_t c = ColorTemp(v);
        EXPECT_EQ(c >> 24, 0u) << v;
        for (int shift : {0, 8, 16}) {
            const std::uint32_t channel = (c >> shift) & 0xFF;
            EXPECT_GE(channel, 64u) << v;
            EXPECT_LE(channel, 191u) << v;
        }
    }
}

}  // namespace
}  // namespace vexa
