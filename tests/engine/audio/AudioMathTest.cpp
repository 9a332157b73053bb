// The synthesis curves stop their series early and build powers of two from bits; the
// sounds must still come out bit for bit as the full series made them (the mix's
// checksum is compared natively and in the browser, and traces keep it), so each is
// checked against the full series over the ranges synthesis uses.
#include "engine/audio/AudioMath.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

double FullExp2(double x) {
    const double n = std::floor(x + 0.5);
    const double y = (x - n) * 0.69314718055994530942;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 16; ++k) {
        term = term * y / k;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(n));
}

double FullLog2(double x) {
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double power = s, sum = 0.0;
    for (int k = 1; k < 40; k += 2) {
        sum += power / k;
        power *= s2;
    }
    return static_cast<double>(e) + 2.0 * sum / 0.69314718055994530942;
}

uint64_t Bits(double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Doubles in [0, 1) from a xorshift generator: the same inputs on every run.
struct Uniform {
    uint64_t state;
    double operator()() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

TEST(AudioMathTest, TheCurvesAreBitForBitTheFullSeries) {
    // An envelope's fall in (0, 1], pitch sweeps of a few octaves either way, and the
    // exponents an envelope's curve makes of them; random doubles as well as a grid.
    Uniform random{0x9e3779b97f4a7c15u};
    int differing = 0;
    for (int i = 0; i < 200000; ++i) {
        const double fall = i == 0 ? 1.0 : random();
        const double ratio = 0.05 + 20.0 * random();
        const double x = (random() - 0.5) * 120.0;
        for (double v : {fall, ratio, fall * 1e-6 + 1e-300})
            if (v > 0 && Bits(ember::audio::Log2(v)) != Bits(FullLog2(v))) ++differing;
        if (Bits(ember::audio::Exp2(x)) != Bits(FullExp2(x))) ++differing;
        const double grid = (i - 100000) / 1000.0;
        if (Bits(ember::audio::Exp2(grid)) != Bits(FullExp2(grid))) ++differing;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(ember::audio::Exp2(0), 1.0);
    EXPECT_EQ(ember::audio::Exp2(10), 1024.0);
    EXPECT_EQ(ember::audio::Log2(1.0), 0.0);
    EXPECT_EQ(ember::audio::Log2(0.125), -3.0);
}

TEST(AudioMathTest, ManyAtATimeIsBitForBitOneAtATime) {
    // Lengths that fill whole sets of lanes and ones that leave a remainder; values
    // whose series stop at very different terms side by side (0, tiny, large, 1, a power
    // of two, a subnormal), as an envelope and a sweep mix them.
    Uniform random{0x2545f4914f6cdd1du};
    std::vector<double> x, y;
    for (int i = 0; i < 100003; ++i) {
        const int kind = i % 7;
        x.push_back(kind == 0 ? (random() - 0.5) * 120.0 : kind == 1 ? random() * 1e-9 : kind == 2 ? 0.0 : random() * 8.0 - 4.0);
        y.push_back(kind == 0 ? random() : kind == 1 ? 1.0 : kind == 2 ? 0.25 : kind == 3 ? 4.9e-320 : 0.05 + 20.0 * random());
    }
    int differing = 0;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{13}, x.size()}) {
        std::vector<double> exps(n), logs(n);
        ember::audio::Exp2Many(x.data(), exps.data(), n);
        ember::audio::Log2Many(y.data(), logs.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            if (Bits(exps[i]) != Bits(ember::audio::Exp2(x[i]))) ++differing;
            if (Bits(logs[i]) != Bits(ember::audio::Log2(y[i]))) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
