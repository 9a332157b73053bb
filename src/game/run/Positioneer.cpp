/*
 * Turns swipes, obstacle hits and fire messages into lane changes and a common run speed. Start
 * wires the messages to their handlers. Swipes and hits both end in Shift, which checks edge, lock
 * and gap, moves the logical lane at once and queues it; the ExecutingCommands routine then hands
 * queued lanes to the flame in order. Rage and speed-ups multiply _currentSpeed and later divide
 * it back, and ActualizeSpeed passes each result to the lane followers.
 */
#include "game/run/Positioneer.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/run/FollowerSpline.hpp"
#include "game/run/Following.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Obstacle.hpp"

namespace emberlane {

void Positioneer::VisitFields(ember::FieldVisitor& v) {
    v("_splineFollowers", _splineFollowers);
    v("_fire", _fire);
    v("_currentSpeed", _currentSpeed);
    v("_rageMultiplier", _rageMultiplier);
    v("_lockLeft", _lockLeft);
    v("_lockRight", _lockRight);
}

void Positioneer::VisitNeeds(ember::SceneNeeds& n) const {
    // A knock-back looks at lanes 0, 1 and 2 to choose a side.
    n.Rule(_splineFollowers.size() >= 3, "_splineFollowers",
           "a knock-back needs at least three lanes, this runner has " + std::to_string(_splineFollowers.size()));
}

void Positioneer::Start() {
    _shiftQueue.reserve(8); // swipes queued ahead of the flame: no growth in a running frame
    auto& bus = ember::Bus();
    bus.Receive<InputMessage>()
        .Where([](const InputMessage& m) { return m.type == InputMessage::Type::INPUT_X_CHANGED; })
        .Subscribe([this](const InputMessage& m) { SetNewTransform(m.data.ToFloat()); })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
        .Subscribe([this](const GameMessage&) { ChangeMoving(true); })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) { ChangeMoving(false); })
        .AddTo(*this);
    // A gap obstacle is left out, so fire lost to one causes no knock-back, nor does a loss whose
    // sender carries no Obstacle.
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) {
            return m.type == FireMessage::Type::DECREASE_FIRE && SenderCarries<Obstacle>(m) &&
                   !SenderCarries<GapObstacle>(m);
        })
        .Subscribe([this](const FireMessage&) { ObstacleHit(); })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::RAGE_START && SenderCarries<FireKeeper>(m); })
        .Subscribe([this](const FireMessage&) {
            // With the default fields 1.5 becomes 3 here and RAGE_END divides it back to 1.5, so
            // each start relies on its matching end.
            _currentSpeed = _currentSpeed * _rageMultiplier;
            ActualizeSpeed();
        })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::RAGE_END && SenderCarries<FireKeeper>(m); })
        .Subscribe([this](const FireMessage&) {
            _currentSpeed = _currentSpeed / _rageMultiplier;
            ActualizeSpeed();
        })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::SPEED_UP; })
        .Subscribe([this](const FireMessage& m) {
            if (const auto* modifier = m.data.As<Spark::SpeedModifier>()) SpeedUp(*modifier);
        })
        .AddTo(*this);

    ChangeSpeed(_currentSpeed);
}

void Positioneer::ChangeSpeed(float speed) {
    _currentSpeed = speed;
    ActualizeSpeed();
}

void Positioneer::ActualizeSpeed() {
    for (const auto& lane : _splineFollowers)
        if (FollowerSpline* f = lane.Get()) f->ChangeSpeed(_currentSpeed);
}

void Positioneer::ChangeMoving(bool isMoving) {
    for (const auto& lane : _splineFollowers)
        if (FollowerSpline* f = lane.Get()) f->IsFollowing(isMoving);
}

void Positioneer::SetNewTransform(float _xDelta) { Shift(_xDelta, ShiftCause::Swipe); }

// Moves the lane first, tests it, and puts it back on a refusal. With three lanes last is 2: from
// lane 1 a delta of 0.3 leads to lane 2, and a second one is refused as Edge. Only the sign of
// xDelta counts, so a long swipe still moves one lane.
void Positioneer::Shift(float xDelta, ShiftCause cause) {
    _previousLineIndex = _currentLineIndex;
    const int32_t last = LaneCount() - 1;
    Refusal refusal = Refusal::None;
    // Zero counts as a swipe to the right.
    if (xDelta < 0) {
        if (_currentLineIndex < 1) refusal = Refusal::Edge;
        else if (_lockLeft) refusal = Refusal::Locked;
        else _currentLineIndex = _currentLineIndex - 1;
    } else {
        if (_currentLineIndex >= last) refusal = Refusal::Edge;
        else if (_lockRight) refusal = Refusal::Locked;
        else _currentLineIndex = _currentLineIndex + 1;
    }
    // _currentLineIndex is already the wanted lane here. Edge and lock are tested before, so the
    // counter below grows only when the gap alone stands in the way.
    if (refusal == Refusal::None && GapAt(_currentLineIndex)) refusal = Refusal::Gap;
    if (refusal != Refusal::None) _currentLineIndex = _previousLineIndex;
    if (refusal == Refusal::Gap) {
        ++_gapRefusals;
        _refusedDirection = xDelta < 0 ? -1 : 1;
    }

    if (shiftObserver) shiftObserver(*this, {cause, xDelta, _previousLineIndex, _currentLineIndex, refusal});
    if (refusal != Refusal::None) return;

    _shiftQueue.push_back(_currentLineIndex);
    // A routine still at work finds the new lane in the queue itself; a second one would serve the
    // same front entry.
    if (_executingRoutine.Count() == 0) ember::Engine::Current().Routines().Start(ExecutingCommands()).AddTo(_executingRoutine);
}

ember::Routine Positioneer::ExecutingCommands() {
    // Hosted in _executingRoutine, which ends with this component: no life check needed.
    for (;;) {
        if (_shiftQueue.empty()) {
            // Empties the bag so that the next Shift sees a count of 0 and starts a new routine.
            _executingRoutine.Clear();
            co_return;
        }
        const int32_t lane = _shiftQueue.front();
        FollowerSpline* target = _splineFollowers[static_cast<std::size_t>(lane)].Get();
        Following* fire = _fire.Get();
        // A lane leaves the queue only once SetNewPosition returns true; until then it is offered
        // again each frame. With 2, 1 queued the flame is sent to lane 2 first.
        if (target && fire && fire->SetNewPosition(target->GetTransform())) _shiftQueue.erase(_shiftQueue.begin());
        co_await ember::NextFrame{};
    }
}

// An index outside the row counts as a gap, so no shift can end there; an empty reference within
// the row counts as open.
bool Positioneer::GapAt(int32_t lane) const {
    if (lane < 0 || lane >= LaneCount()) return true;
    const FollowerSpline* f = _splineFollowers[static_cast<std::size_t>(lane)].Get();
    return f && f->OnGap();
}

// From lane 0 or 2 the only way is to the middle, so a gap there means staying. In the middle r
// picks the side tried first and the other is the fallback: r = 0.7 tries left, and with gap0 set
// and gap2 clear the result is +1.
int Positioneer::KnockBackSide(int32_t lane, float r, bool gap0, bool gap1, bool gap2) {
    switch (lane) {
    case 0: return gap1 ? 0 : +1;
    case 2: return gap1 ? 0 : -1;
    case 1:
        if (r >= 0.5f) return !gap0 ? -1 : (!gap2 ? +1 : 0);
        return !gap2 ? +1 : (!gap0 ? -1 : 0);
    default: return 0;
    }
}

void Positioneer::ObstacleHit() {
    const int32_t lane = _currentLineIndex;
    const bool drew = lane == 1;
    const float r = drew ? ember::Engine::Current().Rng().Range(0.0f, 1.0f) : 0.0f;
    const int side = KnockBackSide(lane, r, GapAt(0), GapAt(1), GapAt(2));
    if (knockBackObserver) knockBackObserver(*this, {lane, drew, r, side});
    // The chosen side's own rules (locks included) decide; the other side is not tried.
    if (side != 0) Shift(static_cast<float>(side), ShiftCause::KnockBack);
}

void Positioneer::SpeedUp(const Spark::SpeedModifier& modifier) {
    (void)ember::Engine::Current().Routines().Start(MultiplySpeed(modifier.speedMultiplier, modifier.multiplyingDuration),
                                                    ember::BoundTo{this});
}

// Speed-ups may overlap, as each has its own routine: from 4, factors 2 and 1.5 give 12, the end
// of the first leaves 6 and the end of the second 4.
ember::Routine Positioneer::MultiplySpeed(float multiplier, float duration) {
    // On the shared runner, so the end of the run does not cut a speed-up short, and
    // bound to this component, which may be gone by the time the wait is over.
    _currentSpeed = _currentSpeed * multiplier;
    ActualizeSpeed();
    co_await ember::Seconds{duration};
    _currentSpeed = _currentSpeed / multiplier;
    ActualizeSpeed();
}

EMBER_REGISTER_COMPONENT(Positioneer);

} // namespace emberlane
