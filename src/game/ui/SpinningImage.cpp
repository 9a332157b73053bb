#include "game/ui/SpinningImage.hpp"

#include "engine/Engine.hpp"
#include "engine/math/Quat.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/ui/ShowNHideScale.hpp"

namespace emberlane {

void SpinningImage::VisitFields(ember::FieldVisitor& v) {
    v("_originScale", _originScale);
    v("_maxScale", _maxScale);
    v("_scaleStep", _scaleStep);
    v("_rotationSpeed", _rotationSpeed);
    v("_hider", _hider);
}

void SpinningImage::StartSpining() {
    // With a hider, the routine acts on it too and goes with it.
    _spiningRoutine = _hider ? StartRoutine(Spining(), ember::BoundTo{_hider}) : StartRoutine(Spining());
}

ember::Routine SpinningImage::Spining() {
    ember::Transform& t = GetTransform();
    float step = _scaleStep;
    _isSpinning = true;
    if (ShowNHideScale* hider = _hider.Get()) {
        hider->Show();
        co_await ember::tween::Wait(hider->GetSecsToAppear() + 0.1f);
    }
    while (_isSpinning) {
        const float dt = ember::Time().deltaTime;
        t.SetLocalRotation(t.LocalRotation() * ember::Quat::AngleAxis(_rotationSpeed * dt, {0, 0, 1}));
        ember::Vec3 scale = t.LocalScale();
        scale.x += step * dt;
        scale.y += step * dt;
        t.SetLocalScale(scale);
        // Past a bound on both axes the breathing turns back (beyond both bounds from
        // the start, it trembles by a step instead).
        if ((scale.x > _maxScale && scale.y > _maxScale) || (scale.x < _originScale && scale.y < _originScale))
            step = -step;
        co_await ember::NextFrame{};
    }
    if (ShowNHideScale* hider = _hider.Get()) hider->Hide();
}

EMBER_REGISTER_COMPONENT(SpinningImage);

} // namespace emberlane
