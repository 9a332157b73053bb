/*
 * Encodes an RGBA image through stb_image_write, whose implementation the defines below compile
 * privately into this source file.
 */
#include "app/desktop/PngWriter.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace emberlane {

bool WritePng(const std::string& path, const render::Image& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    // The last argument is the row stride in bytes, four per pixel, so a 540-pixel-wide image uses
    // 2160.
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

} // namespace emberlane
