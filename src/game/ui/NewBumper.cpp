#include "game/ui/NewBumper.hpp"

#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void NewBumper::VisitFields(ember::FieldVisitor& v) {
    v("_maxBumpScale1", _maxBumpScale1);
    v("_bumpStep", _bumpStep);
    v("_bumpDuration", _bumpDuration);
    v("_bumpCurve", _bumpCurve);
}

void NewBumper::Start() { _originScale = GetTransform().LocalScale(); }

void NewBumper::Bump() {
    // The interrupted bump leaves the object where it is; the next swell starts there.
    _bumpRoutine.Dispose();
    _bumpRoutine = StartRoutine(Bumping());
}

ember::Routine NewBumper::Bumping() {
    ember::Transform& transform = GetTransform();
    float u = transform.LocalScale().x + _bumpStep;
    // Lower bound first, as a plain clamp would: a rest scale above the cap wins.
    if (u < _originScale.x) u = _originScale.x;
    else if (u > _maxBumpScale1) u = _maxBumpScale1;
    const ember::Vec3 target{u, u, u};
    // Each frame closes the given share of what is left, so a falling curve never
    // shrinks the object: only the last step returns it to rest.
    co_await ember::tween::Steps(
        _bumpDuration,
        [&transform, target](float p) {
            const ember::Vec3 current = transform.LocalScale();
            transform.SetLocalScale(current + (target - current) * p);
        },
        {.curve = &_bumpCurve, .writeEnd = false});
    transform.SetLocalScale(_originScale);
    _bumpRoutine = {};
}

EMBER_REGISTER_COMPONENT(NewBumper);

} // namespace emberlane
