#include "game/run/Follower.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void Follower::VisitFields(ember::FieldVisitor& v) {
    v("_followTarget", _followTarget);
    v("_offset", _offset);
}

void Follower::Start() {
    ember::Engine::Current().EveryUpdate().Subscribe([this] { Follow(); }).AddTo(*this);
}

void Follower::Follow() {
    // A target destroyed before this object (the end of a level) leaves it where it is.
    if (ember::Transform* target = _followTarget.Get()) GetTransform().SetPosition(target->Position() + _offset);
}

EMBER_REGISTER_COMPONENT(Follower);

} // namespace emberlane
