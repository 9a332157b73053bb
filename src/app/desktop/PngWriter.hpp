#pragma once
// Writes screenshots as PNG files.
#include "render/gl/Screenshot.hpp"

#include <string>

namespace emberlane {

// False when the file cannot be written.
bool WritePng(const std::string& path, const render::Image& image);

} // namespace emberlane
