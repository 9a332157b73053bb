/*
 * Builds keyframe curves and evaluates them. The factories and presets all go through the
 * constructor, which sorts the keys, and Evaluate's binary search relies on that order. A curve
 * without keys holds a null pointer, which Keys shows as an empty list and Evaluate as 0.
 */
#include "engine/math/AnimationCurve.hpp"

#include <algorithm>

namespace ember {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    if (keys.empty()) return;
    // Stable, so keys at the same time keep their given order: an inner pair makes a step, and at
    // that exact time the later key's value counts.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
}

const std::vector<Keyframe>& AnimationCurve::Keys() const {
    static const std::vector<Keyframe> kNone;
    return keys_ ? *keys_ : kNone;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Both tangents equal the slope, which makes the cubic a straight line; equal times would
    // divide by zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({{0, value, 0, 0}, {1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

// An unknown name leaves out untouched.
bool AnimationCurve::FromPreset(std::string_view name, AnimationCurve& out) {
    if (name == "linear") out = Linear();
    else if (name == "easeInOut") out = EaseInOut();
    else if (name == "constantOne") out = Constant(1);
    else if (name == "constantZero") out = Constant(0);
    // Rises to 1 at the middle and falls back: a hop's height or a bump.
    else if (name == "arc") out = AnimationCurve({{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}});
    // Overshoots past 1 before settling, the shape of a springy pop-in.
    else if (name == "overshoot") out = AnimationCurve({{0, 0, 0, 3}, {0.7f, 1.15f, 0, 0}, {1, 1, 0, 0}});
    else return false;
    return true;
}

float AnimationCurve::Evaluate(float t) const {
    if (!keys_) return 0.0f;
    const std::vector<Keyframe>& keys = *keys_;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t, so a.time <= t < b.time.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are value per unit of time, so dt scales them to the span. For "arc" at t = 0.25, s
    // is 0.5 and the sum is 0.125 * 0.5 * 4 + 0.5 * 1 = 0.75.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

} // namespace ember
