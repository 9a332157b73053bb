#include "engine/audio/AudioMath.hpp"

#include "engine/math/DetMath.hpp"

#include <cmath>

namespace ember::audio {

double Exp2(double x) {
    // 2^x = 2^n * e^(f ln 2) with n the nearest integer, |f| <= 1/2; the series of e^y
    // for |y| <= 0.35 has converged to double precision by its 16th term.
    const double n = std::floor(x + 0.5);
    const double y = (x - n) * 0.69314718055994530942;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 16; ++k) {
        term = term * y / k;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(n)); // exact: a power of two
}

double Log2(double x) {
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s), s = (m-1)/(m+1),
    // |s| < 0.172, whose odd series converges fast.
    int e = 0;
    double m = std::frexp(x, &e); // exact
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

double SinTurns(double turns) {
    const double f = turns - std::floor(turns);
    return static_cast<double>(det::Sin(static_cast<float>(f * 6.283185307179586476925)));
}

} // namespace ember::audio
