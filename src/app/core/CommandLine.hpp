#pragma once
// Reading option values of the command-line tools, with one-line errors that name the
// option and what it takes.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace emberlane {

template <class T>
T ParseWhole(const std::string& option, const std::string& text, T min, T max) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < min || v > max)
        throw std::invalid_argument(option + ": expected a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", got \"" + text + "\"");
    return v;
}

inline float ParseNumber(const std::string& option, const std::string& text, float min, float max) {
    // strtof accepts what from_chars may not on every standard library; check the rest.
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < min || v > max)
        throw std::invalid_argument(option + ": expected a number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", got \"" + text + "\"");
    return v;
}

} // namespace emberlane
