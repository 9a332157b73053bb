#pragma once
// An axis-aligned rectangle in canvas pixels: origin at the bottom left, y up.
namespace ember {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr float Left() const { return x; }
    constexpr float Bottom() const { return y; }
    constexpr float Right() const { return x + width; }
    constexpr float Top() const { return y + height; }
    constexpr float CenterX() const { return x + width * 0.5f; }
    constexpr float CenterY() const { return y + height * 0.5f; }
    // Edges included, so a press on a button's border still counts.
    constexpr bool Contains(float px, float py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
    constexpr bool operator==(const UiRect&) const = default;
};

} // namespace ember
