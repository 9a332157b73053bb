#pragma once
// Linear RGBA colour, each channel 0..1.
namespace ember {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

} // namespace ember
