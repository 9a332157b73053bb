#include "engine/math/DetMath.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ember::det {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kPiOver2 = kPi / 2.0;
constexpr double kPiOver4 = kPi / 4.0;
constexpr double kTanPiOver8 = 0.414213562373095048801688724209698079;  // sqrt(2) - 1
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The binary digits of 2/pi after the point. Reducing a float by a rounded pi
// loses every correct digit for large arguments; multiplying its exact
// integer significand by enough digits of 2/pi does not.
constexpr std::array<uint32_t, 9> kTwoOverPi{0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                             0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

uint32_t TwoOverPiWord(int index) {
    // Indexes before the point are the integer part of 2/pi, which is 0.
    if (index < 0 || index >= static_cast<int>(kTwoOverPi.size())) return 0;
    return kTwoOverPi[static_cast<std::size_t>(index)];
}

// 32 digits of 2/pi starting at digit `start` (0 is the first after the point).
uint32_t TwoOverPiBits(int start) {
    const int index = start >= 0 ? start / 32 : -((31 - start) / 32);
    const int offset = start - index * 32;
    const uint64_t pair = (static_cast<uint64_t>(TwoOverPiWord(index)) << 32) | TwoOverPiWord(index + 1);
    return static_cast<uint32_t>(pair >> (32 - offset));
}

struct Reduced {
    double r;           // in [-pi/4, pi/4]
    uint32_t quadrant;  // x = r + quadrant * pi/2 (mod 2 pi)
};

// For finite ax >= 0.
Reduced Reduce(float ax) {
    if (static_cast<double>(ax) <= kPiOver4) return {static_cast<double>(ax), 0};
    // ax = m * 2^e with a 24-bit integer m; ax >= pi/4 is a normal number.
    // memcpy rather than std::bit_cast, which the browser build's libc++ lacks.
    uint32_t bits = 0;
    std::memcpy(&bits, &ax, sizeof bits);
    const uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int e = static_cast<int>(bits >> 23) - 150;
    // ax * 2/pi counted in quadrants: digits of 2/pi before `first` contribute
    // whole multiples of 4 quadrants (full turns) and are skipped; the 128
    // digits from there give the quadrant and 126 bits of its fraction.
    const int first = e - 2;
    std::array<uint32_t, 4> window{};
    for (int j = 0; j < 4; ++j) window[static_cast<std::size_t>(j)] = TwoOverPiBits(first + 32 * j);
    std::array<uint32_t, 4> product{};  // low 128 bits of m * window, most significant first
    uint64_t carry = 0;
    for (int j = 3; j >= 0; --j) {
        const uint64_t t = static_cast<uint64_t>(m) * window[static_cast<std::size_t>(j)] + carry;
        product[static_cast<std::size_t>(j)] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    uint32_t quadrant = product[0] >> 30;
    const uint64_t fraction = (static_cast<uint64_t>(product[0] & 0x3FFFFFFFu) << 34)
        | (static_cast<uint64_t>(product[1]) << 2) | (product[2] >> 30);
    // Past half a quadrant, measure back from the next one so |r| <= pi/4;
    // the signed reading of the fraction is exactly that negative distance.
    if ((fraction >> 63) != 0) ++quadrant;
    const double r = static_cast<double>(static_cast<int64_t>(fraction)) * 0x1p-64 * kPiOver2;
    return {r, quadrant & 3u};
}

constexpr double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

// Taylor series on |r| <= pi/4: the first omitted term is below 1e-16.
double SinPoly(double r) {
    const double z = r * r;
    double p = -1.0 / Factorial(15);
    p = p * z + 1.0 / Factorial(13);
    p = p * z - 1.0 / Factorial(11);
    p = p * z + 1.0 / Factorial(9);
    p = p * z - 1.0 / Factorial(7);
    p = p * z + 1.0 / Factorial(5);
    p = p * z - 1.0 / Factorial(3);
    return r + r * z * p;
}

double CosPoly(double r) {
    const double z = r * r;
    double p = 1.0 / Factorial(16);
    p = p * z - 1.0 / Factorial(14);
    p = p * z + 1.0 / Factorial(12);
    p = p * z - 1.0 / Factorial(10);
    p = p * z + 1.0 / Factorial(8);
    p = p * z - 1.0 / Factorial(6);
    p = p * z + 1.0 / Factorial(4);
    p = p * z - 1.0 / Factorial(2);
    return 1.0 + z * p;
}

double SinOfQuadrant(const Reduced& reduced, uint32_t shift) {
    switch ((reduced.quadrant + shift) & 3u) {
    case 0: return SinPoly(reduced.r);
    case 1: return CosPoly(reduced.r);
    case 2: return -SinPoly(reduced.r);
    default: return -CosPoly(reduced.r);
    }
}

// Taylor series for |u| <= tan(pi/8): the first omitted term is below 1e-17.
double AtanSeries(double u) {
    const double z = u * u;
    double p = 0.0;
    for (int k = 19; k >= 1; --k) p = p * z + ((k % 2 != 0) ? -1.0 : 1.0) / (2 * k + 1);
    return u + u * z * p;
}

// For t in [0, 1]: atan(t) = pi/4 + atan((t - 1) / (t + 1)) brings t into the series' range.
double AtanUnit(double t) {
    if (t > kTanPiOver8) return kPiOver4 + AtanSeries((t - 1.0) / (t + 1.0));
    return AtanSeries(t);
}

double Atan2Double(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return static_cast<double>(kNaN);
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    double angle;
    if (ax == 0.0 && ay == 0.0) {
        angle = 0.0;  // the signs of the zeros alone decide, below
    } else if (std::isinf(ax) && std::isinf(ay)) {
        angle = kPiOver4;
    } else if (ay > ax) {
        angle = kPiOver2 - AtanUnit(ax / ay);
    } else {
        angle = AtanUnit(ay / ax);
    }
    if (std::signbit(x)) angle = kPi - angle;
    return std::copysign(angle, y);
}

}  // namespace

float Sin(float x) {
    if (!std::isfinite(x)) return kNaN;
    const double s = SinOfQuadrant(Reduce(std::fabs(x)), 0);
    return static_cast<float>(std::signbit(x) ? -s : s);
}

float Cos(float x) {
    if (!std::isfinite(x)) return kNaN;
    return static_cast<float>(SinOfQuadrant(Reduce(std::fabs(x)), 1));
}

float Atan(float x) { return static_cast<float>(Atan2Double(static_cast<double>(x), 1.0)); }

float Atan2(float y, float x) {
    return static_cast<float>(Atan2Double(static_cast<double>(y), static_cast<double>(x)));
}

float Asin(float x) {
    const double d = static_cast<double>(x);
    if (!(std::fabs(d) <= 1.0)) return kNaN;
    return static_cast<float>(Atan2Double(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float Acos(float x) {
    const double d = static_cast<double>(x);
    if (!(std::fabs(d) <= 1.0)) return kNaN;
    return static_cast<float>(Atan2Double(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Sqrt(float x) { return std::sqrt(x); }

}  // namespace ember::det
