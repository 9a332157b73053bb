#pragma once
// Sine, cosine and arc functions of our own for the simulation. The C
// libraries of the native and the browser builds differ in the last bits of
// these results, which would make the same run diverge; these use only integer
// operations and exactly rounded double arithmetic (with -ffp-contract=off), so
// every build gets the same bits. Results are within a few float ulps of the
// true value; NaN or infinite input gives NaN where the standard functions do.

namespace ember::det {

float Sin(float x);
float Cos(float x);
float Atan(float x);
// Same quadrant, zero and infinity rules as std::atan2.
float Atan2(float y, float x);
float Asin(float x);  // NaN outside [-1, 1]
float Acos(float x);  // NaN outside [-1, 1]
// IEEE square root is exactly rounded everywhere; wrapped to keep all simulation math in one place.
float Sqrt(float x);

}  // namespace ember::det
