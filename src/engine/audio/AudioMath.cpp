#include "engine/audio/AudioMath.hpp"

#include "engine/math/DetMath.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ember::audio {

// Each series stops at the first term too small to change its sum: adding it would
// round back to the same sum (it is below a quarter of the sum's last place, and every
// later term is smaller still), so the result is bit for bit the full series', in a
// third of the time. The power of two and the split into mantissa and exponent are
// made from the number's bits, exactly as ldexp and frexp make them for the normal
// numbers met here.
double Exp2(double x) {
    // 2^x = 2^n * e^(f ln 2) with n the nearest integer, |f| <= 1/2; the series of e^y
    // for |y| <= 0.35 has converged to double precision by its 16th term.
    const double n = std::floor(x + 0.5);
    const double y = (x - n) * 0.69314718055994530942;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 16; ++k) {
        term = term * y / k;
        if (std::fabs(term) <= sum * 0x1p-55) break;
        sum += term;
    }
    const uint64_t bits = static_cast<uint64_t>(1023 + static_cast<int64_t>(n)) << 52; // 2^n, |n| <= 64
    double scale = 0;
    std::memcpy(&scale, &bits, sizeof scale);
    return sum * scale; // exact: a power of two
}

double Log2(double x) {
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s), s = (m-1)/(m+1),
    // |s| < 0.172, whose odd series converges fast.
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    int e = 0;
    double m = 0;
    if (biased == 0 || biased == 0x7ff) {
        m = std::frexp(x, &e); // subnormal, infinite or not a number
    } else {
        e = biased - 1022;
        bits = (bits & ~(uint64_t{0x7ff} << 52)) | (uint64_t{1022} << 52); // m in [1/2, 1)
        std::memcpy(&m, &bits, sizeof m);
    }
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double power = s, sum = 0.0;
    for (int k = 1; k < 40; k += 2) {
        const double term = power / k;
        if (std::fabs(term) <= std::fabs(sum) * 0x1p-55) break;
        sum += term;
        power *= s2;
    }
    return static_cast<double>(e) + 2.0 * sum / 0.69314718055994530942;
}

double SinTurns(double turns) {
    const double f = turns - std::floor(turns);
    return static_cast<double>(det::Sin(static_cast<float>(f * 6.283185307179586476925)));
}

} // namespace ember::audio
