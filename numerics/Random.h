// The one process-wide pseudo-random generator. Weight initialisation, weight noise, stimulus
// shuffles and lead statistics all draw from it, so the draws of one user shift those of the
// next. It is reseeded from the clock at the points the model defines (network creation,
// clearing a network, ...); tests fix those seeds with SetRandomizeSeedForTests.
//
// The generator is xoshiro256+: one draw per connection per learning step must cost a few
// cycles. It is not locked: like the rest of the model it is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>

namespace vexa {

class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed);

    std::uint64_t NextU64() {
        const std::uint64_t result = s_[0] + s_[3];
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double Random() { return static_cast<double>(NextU64() >> 11) * 0x1.0p-53; }

    // Uniform integer in [0, range); 0 when range <= 0.
    std::int32_t RandomInt(std::int32_t range);

  private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

RandomGenerator& GlobalRandom();

// Reseeds the global generator from the clock; two calls within one clock tick still get
// different seeds.
void Randomize();

// While a seed is set, Randomize() reseeds deterministically (seed, seed + 1, ...), so runs
// that reseed from the clock become reproducible in tests. nullopt restores clock seeding.
void SetRandomizeSeedForTests(std::optional<std::uint64_t> seed);

}  // namespace vexa
