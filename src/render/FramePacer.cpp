#include "render/FramePacer.hpp"

#include <algorithm>

namespace emberlane::render {

int FramePacer::Advance(double realSeconds) {
    if (!(realSeconds > 0)) return 0; // also rejects NaN from a broken clock
    accumulator_ += std::min(realSeconds, static_cast<double>(maxFrameTime_));
    int steps = 0;
    while (accumulator_ >= static_cast<double>(step_) && steps < maxSteps_) {
        accumulator_ -= static_cast<double>(step_);
        ++steps;
    }
    // Time that could not be spent under the cap is dropped, not carried into the
    // next frame, where it would only grow.
    if (steps == maxSteps_ && accumulator_ >= static_cast<double>(step_)) accumulator_ = 0;
    return steps;
}

} // namespace emberlane::render
