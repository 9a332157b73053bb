#pragma once
// A one-curve variant of the bumper's pop: each bump swells the object one step beyond
// its current size (up to a cap) along a single curve, then snaps back to the rest scale.
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace emberlane {

class NewBumper final : public ember::Component {
    EMBER_COMPONENT(NewBumper)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Stops the running bump where it is and starts a new one from the current scale.
    void Bump();

    bool IsBumping() const { return _bumpRoutine.IsLive(); }

protected:
    void Start() override;

private:
    ember::Routine Bumping();

    float _maxBumpScale1 = 1.4f;
    float _bumpStep = 0.05f;
    float _bumpDuration = 0;
    ember::Subscription _bumpRoutine;
    ember::AnimationCurve _bumpCurve;
    ember::Vec3 _originScale{};
};

} // namespace emberlane
