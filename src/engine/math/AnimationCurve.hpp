#pragma once
// A designer-edited function of normalised time: keyframes with tangents (cubic
// Hermite between keys), clamped outside the first and last key.
#include <memory>
#include <string_view>
#include <vector>

namespace ember {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    static AnimationCurve Constant(float value);
    static AnimationCurve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    // Named presets that scene files may use instead of keyframes; false if unknown.
    static bool FromPreset(std::string_view name, AnimationCurve& out);

    float Evaluate(float t) const;
    bool Empty() const { return !keys_; }
    const std::vector<Keyframe>& Keys() const;
    bool operator==(const AnimationCurve& o) const { return Keys() == o.Keys(); }

private:
    // Shared, and never changed once made: a copy (a routine that keeps its own curve
    // because it may outlive the curve's owner) allocates nothing. Null when empty.
    std::shared_ptr<const std::vector<Keyframe>> keys_;
};

} // namespace ember
