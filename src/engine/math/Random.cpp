#include "engine/math/Random.hpp"

namespace ember {

Random::Random(uint64_t seed, uint64_t stream) : increment_((stream << 1u) | 1u) {
    // The reference seeding: step once, add the seed, step again.
    NextU32();
    state_ += seed;
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

uint32_t Random::Below(uint32_t bound) {
    // Rejects the 2^32 mod bound lowest outputs so every residue is equally likely.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const uint32_t r = NextU32();
        if (r >= threshold) return r % bound;
    }
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // In unsigned arithmetic the span cannot overflow, even for the full int32 range.
    const uint32_t span = static_cast<uint32_t>(maxExclusive) - static_cast<uint32_t>(minInclusive);
    return static_cast<int32_t>(static_cast<uint32_t>(minInclusive) + Below(span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return Interpolate(minInclusive, maxInclusive, Below(kFloatSteps + 1u));
}

float Random::Interpolate(float minInclusive, float maxInclusive, uint32_t step) {
    // The ends exactly, whatever rounding would make of min + (max - min).
    if (step == 0) return minInclusive;
    if (step >= kFloatSteps) return maxInclusive;
    // In double, so max - min cannot overflow and one rounding to float remains.
    const double t = static_cast<double>(step) / static_cast<double>(kFloatSteps);
    const double min = static_cast<double>(minInclusive);
    const double max = static_cast<double>(maxInclusive);
    return static_cast<float>(min + (max - min) * t);
}

}  // namespace ember
