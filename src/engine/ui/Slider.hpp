#pragma once
// A horizontal bar showing a value within a range (the fire bar, the run progress).
// The value always lies within the range, rounded to whole numbers when asked; the
// renderer fills the bar from the left by NormalizedValue.
#include "engine/math/Color.hpp"
#include "engine/scene/Component.hpp"

namespace ember {

class Slider final : public Component {
    EMBER_COMPONENT(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    Color fillColor{1, 0.55f, 0.2f, 1};
    Color backgroundColor{0.1f, 0.08f, 0.15f, 0.8f};
    bool wholeNumbers = false;

    void VisitFields(FieldVisitor& v) override {
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("value", value);
        v("fillColor", fillColor);
        v("backgroundColor", backgroundColor);
        v("wholeNumbers", wholeNumbers);
    }

    // Clamped into the range (a reversed range counts as the same range) and rounded
    // when wholeNumbers is set.
    void SetValue(float v);
    float Value() const { return value; }
    // Re-applies the range to the current value, after minValue or maxValue changed.
    void SetRange(float min, float max);
    // 0 at minValue, 1 at maxValue; 0 for an empty range.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

protected:
    void Awake() override;

private:
    float Constrain(float v) const;
};

} // namespace ember
