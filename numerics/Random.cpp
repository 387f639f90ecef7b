/*
 * Keeps the process-wide xoshiro256+ generator and its reseeding rules. Seed spreads one value
 * over the four state words through SplitMix64, and RandomInt maps draws onto [0, range) without
 * bias. Randomize reseeds GlobalRandom from the wall clock or, after SetRandomizeSeedForTests,
 * from the fixed seed plus a call counter that the hook resets.
 */
#include "numerics/Random.h"

#include <atomic>
#include <chrono>

namespace vexa {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::atomic<std::uint64_t> randomizeCount{0};
std::atomic<bool> fixedSeedSet{false};
std::atomic<std::uint64_t> fixedSeed{0};

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    std::uint64_t state = seed;
    // Successive SplitMix64 outputs fill the words, so seeds that differ by one still give
    // unrelated states.
    for (auto& word : s_)
        word = SplitMix64(state);
}

std::int32_t RandomGenerator::RandomInt(std::int32_t range) {
    if (range <= 0) return 0;
    // Lemire's multiply-and-reject: unbiased, almost never loops.
    const std::uint64_t n = static_cast<std::uint64_t>(range);
    std::uint64_t m = (NextU64() >> 32) * n;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < n) {
        // This is 2^32 mod n, and products whose low half falls below it are drawn again. For
        // range 3 the threshold is 1, so only a low half of 0 is rejected.
        const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - n) % n);
        while (low < threshold) {
            m = (NextU64() >> 32) * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::int32_t>(m >> 32);
}

RandomGenerator& GlobalRandom() {
    static RandomGenerator generator(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

void Randomize() {
    const std::uint64_t count = randomizeCount.fetch_add(1);
    if (fixedSeedSet.load()) {
        // The first call after SetRandomizeSeedForTests uses the seed itself, since the hook reset
        // the counter to zero.
        GlobalRandom().Seed(fixedSeed.load() + count);
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The call counter keeps seeds apart when the clock has not moved between two calls.
    GlobalRandom().Seed(static_cast<std::uint64_t>(now) ^ (count * 0x9E3779B97F4A7C15ull));
}

void SetRandomizeSeedForTests(std::optional<std::uint64_t> seed) {
    randomizeCount.store(0);
    fixedSeed.store(seed.value_or(0));
    fixedSeedSet.store(seed.has_value());
}

}  // namespace vexa
