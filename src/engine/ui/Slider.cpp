#include "engine/ui/Slider.hpp"

#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"

#include <algorithm>
#include <cmath>

namespace ember {

EMBER_REGISTER_COMPONENT(Slider);

void Slider::Awake() { value = Constrain(value); }

float Slider::Constrain(float v) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    if (std::isnan(v)) return lo; // a NaN would stick: every later comparison fails
    float c = Clamp(v, lo, hi);
    // A range holding no whole number keeps the clamped value rather than leave it.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi)) c = Clamp(std::round(c), std::ceil(lo), std::floor(hi));
    return c;
}

void Slider::SetValue(float v) { value = Constrain(v); }

void Slider::SetRange(float min, float max) {
    minValue = min;
    maxValue = max;
    value = Constrain(value);
}

float Slider::NormalizedValue() const {
    const float span = maxValue - minValue;
    if (span == 0.0f) return 0.0f;
    return Clamp01((value - minValue) / span);
}

void Slider::SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, Clamp01(t))); }

} // namespace ember
