#pragma once
// The simulation's seeded random numbers: PCG32 (O'Neill's XSH-RR output on a
// 64-bit LCG) with integer and float mappings of our own, so the same seed
// gives the same numbers natively and in the browser. The standard
// distributions are avoided on purpose: their algorithms differ between
// standard libraries.

#include <cstdint>

namespace ember {

class Random {
public:
    explicit Random(uint64_t seed) : Random(seed, kDefaultStream) {}
    // Generators with different streams give unrelated sequences for one seed.
    Random(uint64_t seed, uint64_t stream);

    uint32_t NextU32();
    // Uniform in [minInclusive, maxExclusive), without modulo bias; minInclusive
    // when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform over 2^24 + 1 evenly spaced points from minInclusive to
    // maxInclusive, both ends included.
    float Range(float minInclusive, float maxInclusive);
    // Range(0, 1).
    float Value() { return Range(0.0f, 1.0f); }

    // The float mapping on its own: point `step` of 0..2^24 between the bounds.
    static float Interpolate(float minInclusive, float maxInclusive, uint32_t step);
    static constexpr uint32_t kFloatSteps = 1u << 24;

private:
    static constexpr uint64_t kDefaultStream = 0xda3e39cb94b95bdbULL;
    // Uniform in [0, bound) for bound >= 1.
    uint32_t Below(uint32_t bound);

    uint64_t state_ = 0;
    uint64_t increment_ = 0;
};

}  // namespace ember
