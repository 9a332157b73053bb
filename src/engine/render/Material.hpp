#pragma once
// How a surface looks: a base colour (alpha below 1 draws it blended), an emitted
// colour scaled by its strength for lanterns and flames, and an unlit switch for
// props that should ignore the scene light (sky, UI-like billboards).
#include "engine/math/Color.hpp"

namespace ember {

struct Material {
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    float emissionStrength = 0;
    bool unlit = false;

    bool operator==(const Material&) const = default;
    bool IsTransparent() const { return color.a < 1.0f; }
    bool IsEmissive() const { return emissionStrength > 0 && (emission.r > 0 || emission.g > 0 || emission.b > 0); }
};

} // namespace ember
