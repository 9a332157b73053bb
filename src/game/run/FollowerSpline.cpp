#include "game/run/FollowerSpline.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/splines/SplineFollower.hpp"
#include "game/track/GapObstacle.hpp"

#include <algorithm>

namespace emberlane {

void FollowerSpline::VisitFields(ember::FieldVisitor& v) { v("_follower", _follower); }

void FollowerSpline::Awake() {
    _follower = GetComponent<ember::SplineFollower>();
    _gapList.clear();
    _gapList.reserve(4); // the gaps under the flame at once; reserved so a running frame never grows it
    Object().TriggerEnter().Subscribe([this](ember::Collider& other) { TriggerEnterAction(other); }).AddTo(*this);
    Object().TriggerExit().Subscribe([this](ember::Collider& other) { TriggerExitAction(other); }).AddTo(*this);
}

bool FollowerSpline::OnGap() const {
    // A destroyed gap reports no exit; it must not block the lane for the rest of the
    // level, so only gaps that still exist count.
    return std::any_of(_gapList.begin(), _gapList.end(), [](const ember::Ref<ember::Collider>& c) { return c.Get() != nullptr; });
}

void FollowerSpline::IsFollowing(bool isFollowing) {
    if (ember::SplineFollower* f = _follower.Get()) f->SetFollowing(isFollowing);
}

void FollowerSpline::ChangeSpeed(float speed) {
    if (ember::SplineFollower* f = _follower.Get()) f->SetFollowSpeed(speed);
}

void FollowerSpline::TriggerEnterAction(ember::Collider& other) {
    if (!other.Object().GetComponent<GapObstacle>()) return;
    // Entries of destroyed gaps are swept out here, since no exit will come to remove them.
    std::erase_if(_gapList, [](const ember::Ref<ember::Collider>& c) { return c.Get() == nullptr; });
    _gapList.emplace_back(&other);
}

void FollowerSpline::TriggerExitAction(ember::Collider& other) {
    if (!other.Object().GetComponent<GapObstacle>()) return;
    const auto it = std::find_if(_gapList.begin(), _gapList.end(),
                                 [&](const ember::Ref<ember::Collider>& c) { return c.Get() == &other; });
    // Takes out a single entry: after two enters and one exit of the same collider one entry is
    // left, and OnGap stays true until the second exit.
    if (it != _gapList.end()) _gapList.erase(it);
}

EMBER_REGISTER_COMPONENT(FollowerSpline);

} // namespace emberlane
