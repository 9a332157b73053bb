/*
 * Degree and radian factors, clamps and linear blends for single floats, all usable in constant
 * expressions.
 */
#pragma once
#include <algorithm>

namespace ember {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// NaN fails both comparisons and comes back as NaN.
constexpr float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr float LerpClamped(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

} // namespace ember
