#include "game/run/Rotationeer.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/run/Following.hpp"

namespace emberlane {

void Rotationeer::VisitFields(ember::FieldVisitor& v) { v("_fire", _fire); }

void Rotationeer::Start() {
    _follower = GetComponent<ember::SplineFollower>();
    // Tied to this component only so that it cannot outlive it; it is never removed.
    if (ember::SplineFollower* follower = _follower.Get())
        follower->NodePassed()
            .Subscribe([this](std::span<const ember::NodeConnection> passed) { OnNodePassed(passed); })
            .AddTo(*this);
}

void Rotationeer::OnNodePassed(std::span<const ember::NodeConnection> passed) {
    // Only the first node of a report counts: nodes passed in one frame give one turn.
    if (passed.empty()) return;
    ember::Transform* node = passed.front().node.Get();
    Following* fire = _fire.Get();
    if (node && fire) fire->SetNewDirection(node->Rotation());
}

EMBER_REGISTER_COMPONENT(Rotationeer);

} // namespace emberlane
