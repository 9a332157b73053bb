#pragma once
// Writes screenshots as PNG files.
#include "render/gl/Screenshot.hpp"

#include <string>

namespace emberlane {

// Empty when written, else a one-line message naming the path.
std::string WritePng(const std::string& path, const render::Image& image);

} // namespace emberlane
