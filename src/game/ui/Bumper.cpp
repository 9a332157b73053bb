#include "game/ui/Bumper.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>

namespace emberlane {

void Bumper::VisitFields(ember::FieldVisitor& v) {
    v("_maxBumpScale1", _maxBumpScale1);
    v("_bumpStep", _bumpStep);
    v("_bumpScaleUpDuration", _bumpScaleUpDuration);
    v("_bumpScaleDownDuration", _bumpScaleDownDuration);
    v("_upCurve", _upCurve);
    v("_downCurve", _downCurve);
}

void Bumper::Start() { _originScale = GetTransform().LocalScale(); }

void Bumper::Bump() {
    // The interrupted bump leaves the object where it is: the next swell starts from
    // there, which is what lets quick bumps build up.
    _bumpRoutine.Dispose();
    _bumpRoutine = StartRoutine(Bumping());
}

ember::Routine Bumper::Bumping() {
    ember::Transform& transform = GetTransform();
    float t = 0;
    float u = transform.LocalScale().x + _bumpStep;
    // Lower bound first, as a plain clamp would: a rest scale above the cap wins.
    if (u < _originScale.x) u = _originScale.x;
    else if (u > _maxBumpScale1) u = _maxBumpScale1;
    const ember::Vec3 target{u, u, u};

    while (t < _bumpScaleUpDuration) {
        t += ember::Time().deltaTime;
        const float p = std::clamp(_upCurve.Evaluate(t / _bumpScaleUpDuration), 0.0f, 1.0f);
        const ember::Vec3 current = transform.LocalScale();
        transform.SetLocalScale(current + (target - current) * p);
        co_await ember::NextFrame{};
    }
    transform.SetLocalScale(target);

    t = 0;
    while (t < _bumpScaleDownDuration) {
        t += ember::Time().deltaTime;
        const float p = std::clamp(_downCurve.Evaluate(t / _bumpScaleDownDuration), 0.0f, 1.0f);
        const ember::Vec3 current = transform.LocalScale();
        transform.SetLocalScale(current + (_originScale - current) * p);
        co_await ember::NextFrame{};
    }
    transform.SetLocalScale(_originScale);
    _bumpRoutine = {};
}

EMBER_REGISTER_COMPONENT(Bumper);

} // namespace emberlane
