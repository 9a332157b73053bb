/*
 * Checks the seeded generator at two levels: the raw 32-bit sequence, and the mappings that turn
 * it into integers and floats. Pinned values fix exact outputs, while the range tests check
 * bounds, evenness and averages over many draws. Integer ranges leave out their maximum and float
 * ranges include it, so the two sets of bounds differ on purpose. Every generator here has a fixed
 * seed, so even the statistical checks give the same result on each run.
 */
#include "engine/math/Random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <set>
#include <vector>

namespace ember {
namespace {

TEST(Random, MatchesThePcg32ReferenceSequence) {
    // The first outputs of the reference pcg32 demo for seed 42, stream 54.
    Random random(42u, 54u);
    for (const uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu}) {
        EXPECT_EQ(random.NextU32(), expected);
    }
}

// Pins the mappings too, so every build (native or browser) must give these.
TEST(Random, MappingsArePinned) {
    // One generator feeds all four loops, so each list depends on the draws before it. Adding,
    // removing or reordering a draw shifts every value that follows.
    Random random(12345);
    for (const uint32_t expected : {0x8630b53au, 0x16ac2a2cu, 0xbade2d7fu, 0xd2f5adf8u}) EXPECT_EQ(random.NextU32(), expected);
    for (const int32_t expected : {-5, 4, -2, 2, -3, 8}) EXPECT_EQ(random.Range(-10, 10), expected);
    for (const float expected : {1.83990669f, -1.59642792f, -1.62815762f, -0.756052852f}) {
        EXPECT_EQ(random.Range(-2.0f, 3.0f), expected);
    }
    for (const uint32_t expected : {0x3f0c5b77u, 0x3f7a6659u, 0x3eda8e8au, 0x3e906488u}) {
        EXPECT_EQ(std::bit_cast<uint32_t>(random.Value()), expected);
    }
}

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        // One difference in 100 draws is enough, as two seeds may agree on a single draw. Once
        // differs is true the || stops drawing from c, which no longer matters.
        differs = differs || x != c.NextU32();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangeBounds) {
    struct Case {
        int32_t min, max;
        std::size_t distinct;  // values expected over the draws
    };
    // The maximum is excluded: {0, 1} can give only 0, and {-3, 4} gives the seven values -3 to 3.
    // An empty or reversed range such as {7, 3} gives its minimum. The widest range spans more
    // than an int32_t can hold, and its 2000 draws are expected to be all different.
    const std::vector<Case> cases{
        {0, 1, 1}, {5, 5, 1}, {7, 3, 1}, {-3, 4, 7}, {-10, -5, 5}, {INT32_MIN, INT32_MAX, 2000}, {INT32_MAX - 1, INT32_MAX, 1},
    };
    Random random(99);
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const int32_t v = random.Range(c.min, c.max);
            if (c.max > c.min) {
                ASSERT_GE(v, c.min);
                ASSERT_LT(v, c.max);
            } else {
                ASSERT_EQ(v, c.min);
            }
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), c.distinct) << c.min << ".." << c.max;
    }
}

TEST(Random, IntegerRangeIsEven) {
    Random random(3);
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i) ++counts[static_cast<std::size_t>(random.Range(0, 6))];
    // The spread of a count is about 91 (the square root of 60000 * 1/6 * 5/6), so 400 allows more
    // than four standard deviations while still catching a clear bias.
    for (const int n : counts) EXPECT_NEAR(n, 10000, 400);
}

TEST(Random, FloatMappingReachesBothEnds) {
    struct Case {
        float min, max;
        uint32_t step;
        float expected;
    };
    // The step is a fraction of kFloatSteps: 0 gives min, kFloatSteps gives max exactly. A quarter
    // of the way from -2 to 6 is -2 + 8 / 4 = 0. Reversed bounds interpolate downwards, unlike the
    // integer range: halfway from 3 to -1 is 1.
    const std::vector<Case> cases{
        {0.0f, 1.0f, 0, 0.0f},
        {0.0f, 1.0f, Random::kFloatSteps, 1.0f},
        {0.0f, 1.0f, Random::kFloatSteps / 2, 0.5f},
        {-2.0f, 6.0f, Random::kFloatSteps / 4, 0.0f},
        {0.1f, 1e8f, Random::kFloatSteps, 1e8f},  // min + (max - min) would not round back to max
        {-FLT_MAX, FLT_MAX, Random::kFloatSteps / 2, 0.0f},  // max - min overflows a float
        {3.0f, -1.0f, Random::kFloatSteps / 2, 1.0f},
        {2.5f, 2.5f, 12345, 2.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Random::Interpolate(c.min, c.max, c.step), c.expected) << c.min << ".." << c.max << " @" << c.step;
    }
}

TEST(Random, FloatRangeStaysInsideAndAveragesToTheMiddle) {
    Random random(5);
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        // The upper checks allow equality because a float draw may return its maximum.
        ASSERT_LE(v, 1.0f);
        sum += static_cast<double>(v);
        const float w = random.Range(-3.0f, -1.0f);
        ASSERT_GE(w, -3.0f);
        ASSERT_LE(w, -1.0f);
    }
    // The mean of 20000 even draws strays by about 0.002, so 0.01 leaves roughly five standard
    // deviations.
    EXPECT_NEAR(sum / 20000.0, 0.5, 0.01);
}

}  // namespace
}  // namespace ember
