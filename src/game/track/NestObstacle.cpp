#include "game/track/NestObstacle.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void NestObstacle::VisitFields(ember::FieldVisitor& v) {
    Obstacle::VisitFields(v);
    v("_nestBird", _nestBird);
    v("_flyingBird", _flyingBird);
    v("_leftEdge", _leftEdge);
    v("_rightEdge", _rightEdge);
    v("_flySpeed", _flySpeed);
    v("_flyTime", _flyTime);
}
void NestObstacle::TriggerAction(ember::Collider&) {}
ember::Routine NestObstacle::Flying() { co_return; }

EMBER_REGISTER_COMPONENT(NestObstacle);

} // namespace emberlane
