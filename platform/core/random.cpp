/*
 * Draws all numbers from one generator shared by the whole program. Each draw advances its state,
 * so a seeded run repeats only while the draws come in the same order. Without a call to seed it
 * starts from a fixed seed.
 */
#include "platform/core/random.h"

namespace eng::random {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and the same on every
// platform, so a seeded run replays exactly.
struct Generator {
    std::uint64_t s[4];

    void seed(std::uint64_t v) {
        for (auto& word : s) {
            // Stepping before mixing gives four different words even for seed 0; an all-zero state
            // would yield zeros for ever.
            v += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = v;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t next() {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

Generator& gen() {
    static Generator g = [] {
        Generator x{};
        x.seed(0x5EEDull);
        return x;
    }();
    return g;
}

}  // namespace

void seed(std::uint64_t s) { gen().seed(s); }

int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, as the span may not fit an int: from -2147483648 to 2147483647 it is
    // 4294967295.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(gen().next() % span));
}

float value() {
    // 24 random bits over 2^24 - 1 reaches both ends of [0, 1].
    const std::uint32_t bits = static_cast<std::uint32_t>(gen().next() >> 40);
    // Both numbers fit a float's 24-bit significand, so the largest draw divides to exactly 1.
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace eng::random
