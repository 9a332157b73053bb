/*
 * Turns the flame's entry into a trigger volume into immediate feedback and a fire loss sent over
 * the bus; the keeper is only asked whether it is raging and is not changed here.
 */
#include "game/track/Obstacle.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/settings/Vibration.hpp"

namespace emberlane {

void Obstacle::VisitFields(ember::FieldVisitor& v) {
    v("_fireDecrement", _fireDecrement);
    v("_hitFx", _hitFx);
}

void Obstacle::Start() {
    // The call is virtual, so the gap and the nest get their own hit from this one subscription.
    Object().TriggerEnter().Subscribe([this](ember::Collider& other) { TriggerAction(other); }).AddTo(*this);
}

FireKeeper* Obstacle::FlameOf(ember::Collider& other) { return other.Object().GetComponent<FireKeeper>(); }

void Obstacle::TriggerAction(ember::Collider& other) {
    // Lane followers and other volumes also cross obstacles; only the flame is hit.
    FireKeeper* keeper = FlameOf(other);
    if (!keeper) return;
    if (ember::ParticleEffect* fx = _hitFx.Get()) fx->Play();
    Vibrate(ember::HapticPattern::Failure);
    if (keeper->IsRage()) return;
    // The sender goes along because IsHit tells a knock from a gap's fall by the sender's type.
    ember::Bus().Publish(FireMessage(this, FireMessage::Type::DECREASE_FIRE, Payload::Float(_fireDecrement)));
}

EMBER_REGISTER_COMPONENT(Obstacle);

} // namespace emberlane
