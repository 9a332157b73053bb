#include "app/desktop/PngWriter.hpp"

#include "engine/platform/OutputFile.hpp"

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

namespace {

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

std::string WritePng(const std::string& path, const render::Image& image) {
    if (image.width <= 0 || image.height <= 0) return "cannot write " + path + " (the frame is empty)";
    // Encoded in memory, then written through the checked output: stb's own file
    // writing would block on a FIFO and does not report a failed close.
    std::string png;
    if (stbi_write_png_to_func(&Append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0)
        return "cannot encode the PNG for " + path;
    return ember::WriteOutputFile(path, png);
}

} // namespace emberlane
