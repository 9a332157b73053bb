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

namespace {

// Values done side by side: their series are independent, so the processor works on
// several at once instead of waiting on one division after another. A lane whose series
// has stopped adds nothing more, exactly as the single call's loop stops.
constexpr std::size_t kLanes = 8;

double PowerOfTwo(double n) {
    const uint64_t bits = static_cast<uint64_t>(1023 + static_cast<int64_t>(n)) << 52; // 2^n, |n| <= 64
    double scale = 0;
    std::memcpy(&scale, &bits, sizeof scale);
    return scale;
}

void Exp2Lanes(const double* x, double* out) {
    double y[kLanes], term[kLanes], sum[kLanes], n[kLanes];
    bool done[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
        n[l] = std::floor(x[l] + 0.5);
        y[l] = (x[l] - n[l]) * 0.69314718055994530942;
        term[l] = 1.0;
        sum[l] = 1.0;
        done[l] = false;
    }
    for (int k = 1; k < 16; ++k) {
        bool all = true;
        for (std::size_t l = 0; l < kLanes; ++l) {
            term[l] = term[l] * y[l] / k;
            done[l] = done[l] | (std::fabs(term[l]) <= sum[l] * 0x1p-55);
            sum[l] = done[l] ? sum[l] : sum[l] + term[l];
            all = all & done[l];
        }
        if (all) break;
    }
    for (std::size_t l = 0; l < kLanes; ++l) out[l] = sum[l] * PowerOfTwo(n[l]);
}

void Log2Lanes(const double* x, double* out) {
    double power[kLanes], s2[kLanes], sum[kLanes], e[kLanes];
    bool done[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
        uint64_t bits = 0;
        std::memcpy(&bits, &x[l], sizeof bits);
        const int biased = static_cast<int>((bits >> 52) & 0x7ff);
        int exponent = 0;
        double m = 0;
        if (biased == 0 || biased == 0x7ff) {
            m = std::frexp(x[l], &exponent); // subnormal, infinite or not a number
        } else {
            exponent = biased - 1022;
            bits = (bits & ~(uint64_t{0x7ff} << 52)) | (uint64_t{1022} << 52);
            std::memcpy(&m, &bits, sizeof m);
        }
        if (m < 0.70710678118654752440) {
            m *= 2.0;
            --exponent;
        }
        const double s = (m - 1.0) / (m + 1.0);
        power[l] = s;
        s2[l] = s * s;
        sum[l] = 0.0;
        e[l] = static_cast<double>(exponent);
        done[l] = false;
    }
    for (int k = 1; k < 40; k += 2) {
        bool all = true;
        for (std::size_t l = 0; l < kLanes; ++l) {
            const double term = power[l] / k;
            done[l] = done[l] | (std::fabs(term) <= std::fabs(sum[l]) * 0x1p-55);
            sum[l] = done[l] ? sum[l] : sum[l] + term;
            power[l] *= s2[l];
            all = all & done[l];
        }
        if (all) break;
    }
    for (std::size_t l = 0; l < kLanes; ++l) out[l] = e[l] + 2.0 * sum[l] / 0.69314718055994530942;
}

template <void (*Lanes)(const double*, double*), double (*One)(double)>
void Many(const double* x, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) Lanes(x + i, out + i);
    for (; i < n; ++i) out[i] = One(x[i]);
}

} // namespace

void Exp2Many(const double* x, double* out, std::size_t n) { Many<Exp2Lanes, Exp2>(x, out, n); }

void Log2Many(const double* x, double* out, std::size_t n) { Many<Log2Lanes, Log2>(x, out, n); }

double SinTurns(double turns) {
    const double f = turns - std::floor(turns);
    return static_cast<double>(det::Sin(static_cast<float>(f * 6.283185307179586476925)));
}

} // namespace ember::audio
