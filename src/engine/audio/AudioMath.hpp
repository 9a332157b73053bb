#pragma once
// The few curves sound synthesis needs, from basic arithmetic only: the mix must come
// out bit for bit the same natively and in the browser, whose C libraries round exp,
// log and sin differently in the last bits. Accurate to far below what an ear or a
// 16-bit sample can tell.
#include <cstddef>
#include <cstdint>

namespace ember::audio {

inline constexpr int kSampleRate = 48000;

// 2 to the power x, for |x| < 64.
double Exp2(double x);
// Base-2 logarithm of x > 0.
double Log2(double x);
// Exp2 and Log2 of each of n values, bit for bit what one call per value gives, several
// values at a time (each series stops where its own value's would).
void Exp2Many(const double* x, double* out, std::size_t n);
void Log2Many(const double* x, double* out, std::size_t n);
// Sine of a phase in turns (1 = a full cycle).
double SinTurns(double turns);
// Semitones to a playback rate (12 = an octave up, twice as fast).
inline double SemitonesToRatio(double semitones) { return Exp2(semitones / 12.0); }

} // namespace ember::audio
