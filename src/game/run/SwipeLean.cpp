#include "game/run/SwipeLean.hpp"

#include "engine/Engine.hpp"
#include "engine/math/DetMath.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/run/Positioneer.hpp"
#include "game/settings/Vibration.hpp"

namespace emberlane {

void SwipeLean::VisitFields(ember::FieldVisitor& v) {
    v("_body", _body);
    v("_leanAngle", _leanAngle);
    v("_leanTime", _leanTime);
    v("_returnTime", _returnTime);
}

void SwipeLean::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_body", _body);
}

void SwipeLean::Start() {
    // The flame is a prefab of its own; the level's one lane runner refuses the swipes.
    _runner = ember::Ref<Positioneer>(ember::Engine::Current().ActiveScene().FindFirstActive<Positioneer>());
    if (const Positioneer* runner = _runner.Get()) _seen = runner->GapRefusals();
    if (const ember::Transform* body = _body.Get()) _rest = body->LocalRotation();
}

void SwipeLean::LateUpdate() {
    const Positioneer* runner = _runner.Get();
    ember::Transform* body = _body.Get();
    if (!runner || !body) return;
    if (runner->GapRefusals() != _seen) {
        _seen = runner->GapRefusals();
        _direction = runner->RefusedDirection();
        _time = 0;
        Vibrate(ember::HapticPattern::Soft);
    }
    if (_time < 0) return;
    _time += ember::Time().deltaTime;
    float angle = 0;
    if (_time < _leanTime) {
        angle = _leanAngle * _time / _leanTime;
    } else if (_time < _leanTime + _returnTime) {
        // A damped spring: back through upright, a small swing past it, then still.
        const float u = (_time - _leanTime) / _returnTime;
        angle = _leanAngle * (1 - u) * ember::det::Cos(u * 1.5f * ember::kPi);
    } else {
        _time = -1;
    }
    // Leaning left turns the top to the left: about the forward axis, positive z.
    const float degrees = -static_cast<float>(_direction) * angle;
    body->SetLocalRotation(_rest * ember::Quat::AngleAxis(degrees, {0, 0, 1}));
}

EMBER_REGISTER_COMPONENT(SwipeLean);

} // namespace emberlane
