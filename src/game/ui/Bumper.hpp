#pragma once
// Gives its own object a short pop: it swells one step beyond its current size (up to a
// cap) and settles back to its rest scale, so rapid bumps build up into a bigger swell.
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace emberlane {

class Bumper final : public ember::Component {
    EMBER_COMPONENT(Bumper)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Stops the running bump where it is and starts a new one from the current scale.
    void Bump();

    bool IsBumping() const { return _bumpRoutine.IsLive(); }
    ember::Vec3 OriginScale() const { return _originScale; }

protected:
    void Start() override;

private:
    ember::Routine Bumping();

    float _maxBumpScale1 = 1.4f;
    float _bumpStep = 0.05f;
    float _bumpScaleUpDuration = 0;
    float _bumpScaleDownDuration = 0;
    ember::Subscription _bumpRoutine;
    ember::AnimationCurve _upCurve;
    ember::AnimationCurve _downCurve;
    ember::Vec3 _originScale{};
};

} // namespace emberlane
