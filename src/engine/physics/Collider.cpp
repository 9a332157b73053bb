#include "engine/physics/Collider.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

void Collider::OnEnable() {
    // A scene built without a running engine (a loader check) has no physics to join.
    if (Engine::HasCurrent()) Engine::Current().GetPhysics().Register(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Unregister(*this);
}

void Collider::SetMoving(bool isMoving) {
    if (moving == isMoving) return;
    moving = isMoving;
    if (physics_) physics_->Refresh(*this);
}

EMBER_REGISTER_COMPONENT(BoxCollider);
EMBER_REGISTER_COMPONENT(SphereCollider);

} // namespace ember
