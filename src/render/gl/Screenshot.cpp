/*
 * Copies the framebuffer into an RGBA image. GL returns the bottom row first, so rows are swapped
 * end for end: at height 3, image row 0 comes from row 2 as read.
 */
#include "render/gl/Screenshot.hpp"

#include "render/gl/Gl.hpp"

#include <cstring>

namespace emberlane::render {

Image ReadFramebuffer(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    // Rows must arrive unpadded, since the copy below steps by exactly width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.rgba[static_cast<std::size_t>(y) * row],
                    &bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row);
    // The screen shows no alpha; blending leaves it anywhere in the framebuffer.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

} // namespace emberlane::render
