/*
 * Flies one pooled coin to its destination and reports its money on the message bus. StartMove
 * switches the object on and starts Moving, which shifts the coin once a frame and switches it off
 * on arrival. The coin must be placed before StartMove, because the flight begins wherever it
 * stands.
 */
#include "game/ui/FlyingObject.hpp"

#include "engine/Engine.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/ScreenPoint.hpp"
#include "game/ui/ShowNHideScale.hpp"

namespace emberlane {

void FlyingObject::VisitFields(ember::FieldVisitor& v) {
    v("_travelDuration", _travelDuration);
    v("_speedCurve", _speedCurve);
}

void FlyingObject::Start() {
    _moveRoutine = {};
    _scaler = GetComponent<ShowNHideScale>();
    // Idle coins are switched off: that is what tells the pool it may send this one.
    Object().SetActive(false);
}

void FlyingObject::StartMove(ember::Vec3 destinationPoint, ember::Ref<Bumper> bumper, bool isRemove) {
    if (_moveRoutine.IsLive()) return;
    Object().SetActive(true);
    if (ShowNHideScale* scaler = _scaler.Get()) scaler->Show();
    _moveRoutine = StartRoutine(Moving(destinationPoint, bumper, isRemove));
}

ember::Routine FlyingObject::Moving(ember::Vec3 destinationPoint, ember::Ref<Bumper> bumper, bool isRemove) {
    float t = 0;
    const ember::Vec3 start = ScreenPointOf(Object());
    bool shrinking = false;
    if (flightObserver) flightObserver(*this, FlightPhase::Launch, start, destinationPoint, isRemove);
    if (isRemove) ember::Bus().Publish(MoneyMessage(this, MoneyMessage::Type::SUBSTRACT_MONEY, Payload::Int(1)));

    while (t < _travelDuration) {
        t += ember::Time().deltaTime;
        // The curve turns the share of time into a share of the path: at t = 0.4 of 0.8 it is read
        // at 0.5, and a result of 0.25 puts the coin a quarter of the way.
        const float p = ember::Clamp01(_speedCurve.Evaluate(t / _travelDuration));
        PlaceAtScreenPoint(Object(), start + (destinationPoint - start) * p);
        ShowNHideScale* scaler = _scaler.Get();
        // The coin shrinks on its last stretch, over as long as it took to grow.
        if (!shrinking && scaler && _travelDuration - t <= scaler->GetSecsToAppear()) {
            shrinking = true;
            scaler->Hide();
        }
        co_await ember::NextFrame{};
    }

    // The curve need not end at 1, so the end point is written outright; a zero duration skips the
    // loop and lands here directly.
    PlaceAtScreenPoint(Object(), destinationPoint);
    // Switching the object off ends this routine after the current step, so a co_await added below
    // would lose whatever follows it, such as the ADD_MONEY message.
    Object().SetActive(false);
    if (Bumper* b = bumper.Get()) b->Bump();
    if (flightObserver) flightObserver(*this, FlightPhase::Land, start, destinationPoint, isRemove);
    if (!isRemove) ember::Bus().Publish(MoneyMessage(this, MoneyMessage::Type::ADD_MONEY, Payload::Int(1)));
    _moveRoutine = {};
}

EMBER_REGISTER_COMPONENT(FlyingObject);

} // namespace emberlane
