#include "game/track/Obstacle.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace emberlane {

void Obstacle::VisitFields(ember::FieldVisitor& v) { v("_fireDecrement", _fireDecrement); }
void Obstacle::Start() {}
void Obstacle::TriggerAction(ember::Collider&) {}

EMBER_REGISTER_COMPONENT(Obstacle);

} // namespace emberlane
