#include "game/run/Following.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireAnimController.hpp"

#include <algorithm>

namespace emberlane {

namespace {

// Normalised linear blend along the shorter arc, fraction clamped to 0..1. Turns take
// the blend rather than a spherical one so that a curve shapes them exactly.
ember::Quat Nlerp(ember::Quat a, ember::Quat b, float k) {
    k = std::clamp(k, 0.0f, 1.0f);
    if (ember::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    const ember::Quat q{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k};
    return q.Normalized();
}

} // namespace

void Following::VisitFields(ember::FieldVisitor& v) {
    v("_eulerAdding", _eulerAdding);
    v("_rotatingTime", _rotatingTime);
    v("_rotatingCurve", _rotatingCurve);
    v("_followOffset", _followOffset);
    v("_positioningTime", _positioningTime);
    v("_positioningCurve", _positioningCurve);
    v("_fireAnim", _fireAnim);
}

void Following::Start() {
    _currentDirection = GetTransform().Rotation();

    ember::Engine::Current()
        .EveryLateUpdate()
        .Subscribe([this] {
            KeepDirection();
            KeepPosition();
        })
        .AddTo(_disposables);

    auto& bus = ember::Bus();
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) { _isAbleToMove = false; })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_START; })
        .Subscribe([this](const GameMessage&) { _disposables.Clear(); })
        .AddTo(*this);

    _isChangingPosition = false;
    _currentTransform = GetTransform().Parent();
}

void Following::KeepDirection() {
    if (!_isAbleToMove) return;
    GetTransform().SetRotation(_currentDirection * ember::Quat::FromEuler(_eulerAdding));
}

void Following::KeepPosition() {
    if (_isChangingPosition || !_isAbleToMove) return;
    // A flame placed at the scene root has no lane follower to keep to.
    if (ember::Transform* lane = _currentTransform.Get()) GetTransform().SetPosition(lane->Position() + _followOffset);
}

bool Following::SetNewPosition(ember::Transform& newPosition) {
    if (_isChangingPosition || !_isAbleToMove) return false;
    _isChangingPosition = true;
    if (hopObserver) hopObserver(*this, HopEvent::Started, newPosition);
    (void)ember::Engine::Current().Routines().Start(LerpingPosition(ember::Ref<ember::Transform>(newPosition)),
                                                    ember::BoundTo{this});
    if (FireAnimController* anim = _fireAnim.Get()) anim->Jump();
    return true;
}

void Following::SetNewDirection(ember::Quat globalDirection) {
    (void)ember::Engine::Current().Routines().Start(LerpingDirection(globalDirection), ember::BoundTo{this});
}

// Both routines run on the shared runner, bound to this component; a hop's target is
// the one thing that may go mid-hop.

ember::Routine Following::LerpingPosition(ember::Ref<ember::Transform> newPosition) {
    co_await ember::tween::Steps(
        _positioningTime,
        [&](float k) {
            if (!newPosition) return false;
            ember::Transform& flame = GetTransform();
            const ember::Vec3 start = _currentTransform ? _currentTransform->Position() : flame.Position() - _followOffset;
            const ember::Vec3 target = newPosition->Position();
            flame.SetPosition(start + (target - start) * k + _followOffset);
            return true;
        },
        {.curve = &_positioningCurve, .writeEnd = false});
    if (!newPosition) {
        // The target went away mid-hop: stay where the flame is, but accept hops again.
        _isChangingPosition = false;
        co_return;
    }
    _currentTransform = newPosition;
    // No offset here: the late-frame keeping of this same frame adds it while it runs.
    GetTransform().SetPosition(newPosition->Position());
    _isChangingPosition = false;
    if (hopObserver) hopObserver(*this, HopEvent::Landed, *newPosition);
}

ember::Routine Following::LerpingDirection(ember::Quat globalDirection) {
    const ember::Quat start = _currentDirection;
    // The blend clamps its fraction itself.
    co_await ember::tween::Steps(
        _rotatingTime, [&](float k) { _currentDirection = Nlerp(start, globalDirection, k); },
        {.curve = &_rotatingCurve, .clamp = false, .writeEnd = false});
    _currentDirection = globalDirection;
}

EMBER_REGISTER_COMPONENT(Following);

} // namespace emberlane
