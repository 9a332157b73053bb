#include "game/track/Spark.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/core/ObjectNeeds.hpp"

namespace emberlane {

void Spark::VisitFields(ember::FieldVisitor& v) {
    v("_speedMultiplier", _speedMultiplier);
    v("_multiplyingDuration", _multiplyingDuration);
}

void Spark::VisitNeeds(ember::SceneNeeds& n) const {
    NeedOnObject<ember::Collider>(n, *this, "to be picked up");
}

void Spark::Start() {
    _isActivated = false;
    // Whatever enters takes the spark: only the flame moves along the lanes.
    Object().TriggerEnter().Subscribe([this](ember::Collider&) { TriggerAction(); }).AddTo(*this);
}

void Spark::TriggerAction() {
    if (_isActivated) return;
    _isActivated = true;
    // Receivers read the record during the delivery and never keep it; a spark fires
    // once, so its own record serves.
    _modifier.speedMultiplier = _speedMultiplier;
    _modifier.multiplyingDuration = _multiplyingDuration;
    ember::Bus().Publish(FireMessage(this, FireMessage::Type::SPEED_UP, Payload::Object(_modifier)));
}

EMBER_REGISTER_COMPONENT(Spark);

} // namespace emberlane
