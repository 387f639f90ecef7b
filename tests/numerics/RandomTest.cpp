/*
 * Checks that RandomGenerator repeats its output for a seed and keeps its outputs in range. It
 * also checks the global generator, which Randomize reseeds and whose seed can be pinned with
 * SetRandomizeSeedForTests. That state is shared across tests, so the last test resets it to
 * unpinned.
 */
#include "numerics/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace vexa {
namespace {

TEST(RandomTest, SeededSequencesRepeat) {
    // a and b share seed 5, while c must differ at each of the 100 draws.
    RandomGenerator a(5), b(5), c(6);
    for (int i = 0; i < 100; ++i) {
        const auto x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        EXPECT_NE(x, c.NextU64());
    }
}

TEST(RandomTest, Ranges) {
    RandomGenerator g(1);
    double lo = 1, hi = 0, sum = 0;
    std::set<int> ints;
    for (int i = 0; i < 100000; ++i) {
        const double r = g.Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        sum += r;
        const int k = g.RandomInt(7);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
        ints.insert(k);
    }
    // Over 100000 draws the extremes come within 0.001 of each end and the mean within 0.01 of
    // 0.5.
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
    EXPECT_EQ(ints.size(), 7u);
    // A bound of zero or below yields 0.
    EXPECT_EQ(g.RandomInt(0), 0);
    EXPECT_EQ(g.RandomInt(-3), 0);
}

TEST(RandomTest, RandomizeNeverRepeatsASeedAndCanBeFixedForTests) {
    SetRandomizeSeedForTests(std::nullopt);
    std::set<std::uint64_t> firstDraws;
    for (int i = 0; i < 1000; ++i) {
        Randomize();
        firstDraws.insert(GlobalRandom().NextU64());
    }
    EXPECT_EQ(firstDraws.size(), 1000u);

    // With a pinned seed, successive Randomize calls still differ (a differs from b), and pinning
    // again restarts the same series.
    SetRandomizeSeedForTests(42);
    Randomize();
    const auto a = GlobalRandom().NextU64();
    Randomize();
    const auto b = GlobalRandom().NextU64();
    SetRandomizeSeedForTests(42);
    Randomize();
    EXPECT_EQ(GlobalRandom().NextU64(), a);
    Randomize();
    EXPECT_EQ(GlobalRandom().NextU64(), b);
    EXPECT_NE(a, b);
    SetRandomizeSeedForTests(std::nullopt);
}

}  // namespace
}  // namespace vexa
