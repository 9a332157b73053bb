#pragma once
// The timing of the current frame, as components read it. The engine core
// advances it; a fixed-step run sets deltaTime to fixedDeltaTime every frame.

#include <cstdint>

namespace ember {

struct FrameTime {
    float deltaTime = 0.0f;       // seconds since the previous frame
    float fixedDeltaTime = 0.0f;  // the configured fixed step, seconds
    double time = 0.0;            // game time of this frame, seconds
    uint64_t frame = 0;           // frame counter
};

}  // namespace ember
