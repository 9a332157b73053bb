#pragma once
// Reads back what the renderer drew, for screenshots and tests of the picture.
#include <cstdint>
#include <string>
#include <vector>

namespace emberlane::render {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first
};

// The current read framebuffer (call before swapping buffers).
Image ReadFramebuffer(int width, int height);

} // namespace emberlane::render
