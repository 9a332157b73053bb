#include "game/ui/Bumper.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Tween.hpp"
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
    float u = transform.LocalScale().x + _bumpStep;
    // Lower bound first, as a plain clamp would: a rest scale above the cap wins.
    if (u < _originScale.x) u = _originScale.x;
    else if (u > _maxBumpScale1) u = _maxBumpScale1;
    const ember::Vec3 target{u, u, u};

    auto scale = [&transform] { return transform.LocalScale(); };
    auto setScale = [&transform](ember::Vec3 v) { transform.SetLocalScale(v); };
    // Each step closes the given share of what is left, from wherever the scale is.
    co_await ember::tween::Chase(scale, setScale, target, _bumpScaleUpDuration, {.curve = &_upCurve});
    co_await ember::tween::Chase(scale, setScale, _originScale, _bumpScaleDownDuration, {.curve = &_downCurve});
    _bumpRoutine = {};
}

EMBER_REGISTER_COMPONENT(Bumper);

} // namespace emberlane
