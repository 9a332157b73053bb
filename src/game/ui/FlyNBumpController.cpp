/*
 * Passes coin requests and settings on to the referenced pool, and drops them silently when that
 * reference is empty.
 */
#include "game/ui/FlyNBumpController.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/FlyBuffer.hpp"

namespace emberlane {

void FlyNBumpController::VisitFields(ember::FieldVisitor& v) { v("_flyBuffer", _flyBuffer); }

void FlyNBumpController::SendFlyObjects(ember::Vec3 startWorldPos, int count, bool isRemove, bool isScreenPoint) {
    // The point goes on unconverted: despite its name, startWorldPos holds canvas pixels when
    // isScreenPoint is true.
    if (FlyBuffer* b = _flyBuffer.Get()) b->SendFlyObjectsToCounter(startWorldPos, count, isRemove, isScreenPoint);
}

void FlyNBumpController::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_flyBuffer", _flyBuffer);
}

void FlyNBumpController::SetSendDelay(float time) {
    // The pool has one interval for all requests, so this also repaces coins still waiting from
    // earlier ones.
    if (FlyBuffer* b = _flyBuffer.Get()) b->SetSendDelay(time);
}

void FlyNBumpController::SetBumper(ember::Ref<Bumper> bumper) {
    if (FlyBuffer* b = _flyBuffer.Get()) b->SetBumper(bumper);
}

EMBER_REGISTER_COMPONENT(FlyNBumpController);

} // namespace emberlane
