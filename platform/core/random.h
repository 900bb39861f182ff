// The game's one random generator. Integer ranges exclude the upper bound,
// float ranges include it; seeding makes a run repeatable.
#pragma once

#include <cstdint>

namespace eng::random {

void seed(std::uint64_t s);

// An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int range(int minInclusive, int maxExclusive);

// A float in [minInclusive, maxInclusive].
float range(float minInclusive, float maxInclusive);

// A float in [0, 1].
float value();

}  // namespace eng::random
