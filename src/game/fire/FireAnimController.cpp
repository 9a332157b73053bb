#include "game/fire/FireAnimController.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void FireAnimController::VisitFields(ember::FieldVisitor& v) {
    v("_runningName", _runningName);
    v("_jumpName", _jumpName);
    v("_danceName", _danceName);
}

void FireAnimController::Start() {}
void FireAnimController::Jump(bool) {}

EMBER_REGISTER_COMPONENT(FireAnimController);

} // namespace emberlane
