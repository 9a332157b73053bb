#include "game/run/Following.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/fire/FireAnimController.hpp"

namespace emberlane {

void Following::VisitFields(ember::FieldVisitor& v) {
    v("_eulerAdding", _eulerAdding);
    v("_rotatingTime", _rotatingTime);
    v("_rotatingCurve", _rotatingCurve);
    v("_followOffset", _followOffset);
    v("_positioningTime", _positioningTime);
    v("_positioningCurve", _positioningCurve);
    v("_fireAnim", _fireAnim);
}

void Following::Start() {}
bool Following::SetNewPosition(ember::Transform&) { return false; }
void Following::SetNewDirection(ember::Quat) {}

EMBER_REGISTER_COMPONENT(Following);

} // namespace emberlane
