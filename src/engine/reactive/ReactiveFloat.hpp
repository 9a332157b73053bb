#pragma once
// A float whose observers hear of every change of the stored value (setting the same
// value again is not a change). It is a RefTarget so a message can carry it and a
// receiver can keep it without outliving its owner.
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"
#include "engine/scene/Ref.hpp"

namespace ember {

class ReactiveFloat final : public RefTarget {
public:
    explicit ReactiveFloat(float initial = 0.0f) : value_(initial) {}

    float Value() const { return value_; }
    std::string Describe() const override { return "reactive float " + std::to_string(value_); }
    void SetValue(float v) {
        if (v == value_) return;
        value_ = v;
        changed_.Emit(value_);
    }
    Stream<float> Changes() { return Stream<float>(changed_); }

private:
    float value_;
    Signal<float> changed_;
};

} // namespace ember
