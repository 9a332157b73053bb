#pragma once
// A shape that tells a colour apart without its hue: a lantern's colour carries a ring,
// a diamond or a triangle, and the flame shows the mark of the colour that feeds it. The
// renderer draws it as a small camera-facing sign at the object's world position plus
// `offset` (world units), `size` wide, while the object is active and the player has
// colour marks on. `player` marks the flame's own, which the fire bar repeats.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace ember {

enum class MarkShape : int32_t { Ring, Diamond, Triangle };

class ColourMark final : public Component {
    EMBER_COMPONENT(ColourMark)
public:
    MarkShape shape = MarkShape::Ring;
    Vec3 offset{};
    float size = 0.5f;
    bool player = false;

    void VisitFields(FieldVisitor& v) override {
        v("shape", shape);
        v("offset", offset);
        v("size", size);
        v("player", player);
    }
};

} // namespace ember

template <>
struct ember::EnumNames<ember::MarkShape> {
    static constexpr std::array<std::string_view, 3> names{"Ring", "Diamond", "Triangle"};
};
