#include "game/track/GapObstacle.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Transform.hpp"

namespace emberlane {

void GapObstacle::VisitFields(ember::FieldVisitor& v) {
    Obstacle::VisitFields(v);
    v("_fallingTime", _fallingTime);
    v("_curve", _curve);
    v("_fallDistance", _fallDistance);
}
void GapObstacle::TriggerAction(ember::Collider&) {}
ember::Routine GapObstacle::Falling(ember::Ref<ember::Transform>) { co_return; }

EMBER_REGISTER_COMPONENT(GapObstacle);

} // namespace emberlane
