/*
 * Checks det's float trigonometry and square root in three ways: accuracy against the
 * double-precision standard library, special inputs against its float functions, and a hash of
 * exact result bits. UlpError serves the accuracy checks, where a result may be up to one ulp off;
 * SameFloat serves inputs whose answer must match exactly. The accuracy bounds catch a wrong
 * result, while the hash catches one that changed but stayed within the bounds. The tests share no
 * state and can run in any order.
 */
#include "engine/math/DetMath.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ember {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Distance in float ulps from the double-precision reference.
double UlpError(float value, double reference) {
    // The ulp is the gap from the rounded reference to the next float away from zero; taking fabs
    // first makes that hold for negatives too. For a reference of 1.0 it is 2^-23. For 0 it is the
    // smallest subnormal, so the division below never divides by zero. The error is taken from the
    // unrounded reference, so even the nearest float can score up to half an ulp.
    const float rounded = static_cast<float>(reference);
    const double ulp = static_cast<double>(std::nextafter(std::fabs(rounded), kInf)) - std::fabs(static_cast<double>(rounded));
    return std::fabs(static_cast<double>(value) - reference) / ulp;
}

// Same value, same sign of zero, or both NaN.
bool SameFloat(float a, float b) {
    // Plain == would call 0.0 and -0.0 equal and NaN unequal to itself, so bits are compared
    // instead. NaNs match whatever their payload.
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST(DetMath, WithinOneUlpOverSweeps) {
    double sinError = 0.0, cosError = 0.0, atanError = 0.0, acosError = 0.0, asinError = 0.0;
    // Covers -200 to 200, over 31 full turns each way, so sine and cosine must reduce their angle.
    // Computing x from the integer keeps rounding errors from adding up along the sweep.
    for (int i = -200000; i <= 200000; ++i) {
        const float x = static_cast<float>(i) * 0.001f;
        const double d = static_cast<double>(x);
        sinError = std::max(sinError, UlpError(det::Sin(x), std::sin(d)));
        cosError = std::max(cosError, UlpError(det::Cos(x), std::cos(d)));
        atanError = std::max(atanError, UlpError(det::Atan(x), std::atan(d)));
    }
    // Acos and asin are defined only on -1 to 1. The last product, 100000 * 1e-5f, rounds to
    // exactly 1, so both ends of the domain are tested and not overstepped.
    for (int i = -100000; i <= 100000; ++i) {
        const float x = static_cast<float>(i) * 1e-5f;
        const double d = static_cast<double>(x);
        acosError = std::max(acosError, UlpError(det::Acos(x), std::acos(d)));
        asinError = std::max(asinError, UlpError(det::Asin(x), std::asin(d)));
    }
    EXPECT_LE(sinError, 1.0);
    EXPECT_LE(cosError, 1.0);
    EXPECT_LE(atanError, 1.0);
    EXPECT_LE(acosError, 1.0);
    EXPECT_LE(asinError, 1.0);
}

TEST(DetMath, Atan2WithinOneUlpInEveryQuadrant) {
    double error = 0.0;
    for (int iy = -300; iy <= 300; ++iy) {
        for (int ix = -300; ix <= 300; ++ix) {
            const float y = static_cast<float>(iy) * 0.01f;
            const float x = static_cast<float>(ix) * 0.01f;
            // The origin has no direction; its results depend on the signs of the zeros and are
            // compared in the special-value test below. Points on the axes stay in.
            if (x == 0.0f && y == 0.0f) continue;
            error = std::max(error, UlpError(det::Atan2(y, x), std::atan2(static_cast<double>(y), static_cast<double>(x))));
        }
    }
    EXPECT_LE(error, 1.0);
}

TEST(DetMath, LargeAndSpecialAngles) {
    // The floats nearest pi are hard cases: the sine of 3.1415927f is about -8.7e-8, so an ulp
    // there is tiny and a coarse value of pi would miss the bound. From 33554432 (2^25) up,
    // neighbouring floats are at least 4 apart, so reduction has to work from the exact value of
    // x.
    const std::vector<float> angles{3.1415927f, -3.1415927f, 1.5707964f, 6.2831855f, 1e4f, 12345.678f, 1e6f,
                                    33554432.0f, 1e10f, 1e20f, 3e38f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-30f};
    for (const float x : angles) {
        const double d = static_cast<double>(x);
        EXPECT_LE(UlpError(det::Sin(x), std::sin(d)), 1.0) << x;
        EXPECT_LE(UlpError(det::Cos(x), std::cos(d)), 1.0) << x;
    }
    // Sine is odd and keeps the sign of zero, which needs SameFloat; cosine gives 1 for either
    // zero.
    EXPECT_TRUE(SameFloat(det::Sin(0.0f), 0.0f));
    EXPECT_TRUE(SameFloat(det::Sin(-0.0f), -0.0f));
    EXPECT_EQ(det::Cos(-0.0f), 1.0f);
    for (const float x : {kInf, -kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(det::Sin(x)));
        EXPECT_TRUE(std::isnan(det::Cos(x)));
    }
}

TEST(DetMath, ZerosInfinitiesAndDomainsMatchTheStandardLibrary) {
    // Ordinary finite pairs are left to the sweeps: the C library's float
    // results are not always the nearest float, so exact equality is asked
    // only where one operand is a zero, an infinity or a NaN.
    const auto special = [](float v) { return v == 0.0f || !std::isfinite(v); };
    const std::vector<float> values{0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -2.5f, kInf, -kInf, kNaN};
    for (const float y : values) {
        for (const float x : values) {
            // Five of the nine values are special, so this skips the 16 ordinary pairs, such as
            // (1, 2.5), and compares the other 65.
            if (!special(x) && !special(y)) continue;
            EXPECT_TRUE(SameFloat(det::Atan2(y, x), std::atan2(y, x))) << "atan2(" << y << ", " << x << ")";
        }
        if (special(y)) {
            EXPECT_TRUE(SameFloat(det::Atan(y), std::atan(y))) << y;
        }
    }
    // The inputs of 1.0001 either way lie just outside the domain and must give NaN, not a result
    // clamped to the value at 1.
    for (const float x : {1.0f, -1.0f, 0.0f, -0.0f, 1.0001f, -1.0001f, kInf, kNaN}) {
        EXPECT_TRUE(SameFloat(det::Acos(x), std::acos(x))) << "acos " << x;
        EXPECT_TRUE(SameFloat(det::Asin(x), std::asin(x))) << "asin " << x;
    }
    // IEEE square root is correctly rounded, so exact equality can be asked of ordinary values as
    // well; 1e-40 is a subnormal input.
    for (const float x : {0.0f, 2.0f, 1e-40f, 3e38f}) EXPECT_TRUE(SameFloat(det::Sqrt(x), std::sqrt(x))) << x;
    EXPECT_TRUE(std::isnan(det::Sqrt(-1.0f)));
}

// Pins the exact bits, so a build whose results differ (another compiler, the
// browser, a changed polynomial) fails here instead of drifting in a trace.
TEST(DetMath, BitsArePinned) {
    uint64_t hash = 1469598103934665603ull;
    // Each result is folded into the running hash, so the order of the calls counts as much as
    // their bits. The multiplication wraps modulo 2^64, which is well defined for unsigned
    // integers.
    const auto mix = [&](float v) { hash = (hash ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull; };
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.00731f;
        mix(det::Sin(x));
        mix(det::Cos(x));
        // As x grows, the point (1.5 - x, x) passes through three quadrants: x = -1 gives (2.5,
        // -1), x = 1 gives (0.5, 1) and x = 2 gives (-0.5, 2).
        mix(det::Atan2(x, 1.5f - x));
        // x reaches about 146.2 (20000 * 0.00731), so the division spreads the sweep over the
        // domain of acos.
        mix(det::Acos(x / 146.2f));
    }
    EXPECT_EQ(hash, 0xd152ca94bab7f756ull);
}

}  // namespace
}  // namespace ember
