#pragma once
// The colour of a lantern and of the flame's skin. The numeric values travel in
// SKIN_CHOSEN and index the lantern's per-colour models, so they must not change.
#include "engine/scene/Fields.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace emberlane {

enum class LightColor : int32_t { Red = 0, Green = 1, Blue = 2 };

} // namespace emberlane

template <>
struct ember::EnumNames<emberlane::LightColor> {
    static constexpr std::array<std::string_view, 3> names{"Red", "Green", "Blue"};
};
