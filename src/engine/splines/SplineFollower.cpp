/*
 * Carries an object along a spline by keeping one distance, clamped to the spline's length, and
 * deriving position and facing from it. Start subscribes a per-frame callback that runs Advance
 * while the component is active and enabled. SetDistance and Advance both bring nextNode_ in line
 * with the distance, but only Advance reports the nodes passed.
 */
#include "engine/splines/SplineFollower.hpp"

#include "engine/Engine.hpp"
#include "engine/math/Quat.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>

namespace ember {

bool SplineFollower::AtEnd() const {
    const Spline* s = spline.Get();
    return s && distance >= s->Length();
}

void SplineFollower::SetDistance(float d) {
    distance = d;
    if (const Spline* s = spline.Get()) distance = std::clamp(distance, 0.0f, s->Length());
    SyncNextNode();
    Place();
}

void SplineFollower::SyncNextNode() {
    // Recounting from node 0 works for a move in either direction. With nodes at 0, 10 and 20, a
    // distance of 10 gives 2, since a node reached exactly counts as passed.
    nextNode_ = 0;
    const Spline* s = spline.Get();
    if (!s) return;
    const int n = s->NodeCount();
    while (nextNode_ < n && s->NodeDistance(nextNode_) <= distance) ++nextNode_;
}

void SplineFollower::Start() {
    SetDistance(distance);
    Engine::Current()
        .EveryUpdate()
        .Subscribe([this] {
            if (IsActiveAndEnabled()) Advance(Engine::Current().Time().deltaTime);
        })
        .AddTo(*this);
}

void SplineFollower::Advance(float dt) {
    if (!following) return;
    const Spline* s = spline.Get();
    if (!s) return;
    const float before = distance;
    distance = std::clamp(distance + followSpeed * dt, 0.0f, s->Length());
    // Rewinding nextNode_ lets nodes backed over be reported again on the next forward pass.
    if (distance < before) SyncNextNode(); // running backwards: nothing is reported

    // Placed before any report, so subscribers find the object at its new position.
    Place();
    // The nodes passed, reported in order from a fixed batch: more than a batch in one
    // step (a jump far along a dense spline) comes as several reports, never as an
    // allocation.
    std::size_t passed = 0;
    const int n = s->NodeCount();
    while (nextNode_ < n && s->NodeDistance(nextNode_) <= distance) {
        passed_[passed++] = {nextNode_, Ref<Transform>(s->Node(nextNode_))};
        ++nextNode_;
        if (passed == passed_.size()) {
            nodePassed_.Emit(NodeList(passed_.data(), passed));
            passed = 0;
        }
    }
    if (passed > 0) nodePassed_.Emit(NodeList(passed_.data(), passed));
}

void SplineFollower::Place() {
    const Spline* s = spline.Get();
    if (!s) return;
    const SplinePoint p = s->Sample(distance);
    Transform& t = GetTransform();
    t.SetPosition(p.position + p.right * lateralOffset + Vec3::Up() * height);
    if (faceDirection) t.SetRotation(Quat::LookRotation(p.forward, Vec3::Up()));
}

EMBER_REGISTER_COMPONENT(SplineFollower);

} // namespace ember
