#pragma once
// One lane's follower: passes the run speed and run switch on to the spline follower on
// its object, and tells the lane runner whether a gap lies under it right now.
#include "engine/scene/Component.hpp"

#include <vector>

namespace ember {
class Collider;
class SplineFollower;
} // namespace ember

namespace emberlane {

class FollowerSpline final : public ember::Component {
    EMBER_COMPONENT(FollowerSpline)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    bool OnGap() const;
    void IsFollowing(bool isFollowing);
    void ChangeSpeed(float speed);

    ember::SplineFollower* Follower() const { return _follower.Get(); }

protected:
    void Awake() override;

private:
    void TriggerEnterAction(ember::Collider& other);
    void TriggerExitAction(ember::Collider& other);

    // The gap colliders overlapping this follower's volume, duplicates kept so that each
    // exit takes back exactly one entry. Built afresh at creation, so not a scene field.
    std::vector<ember::Ref<ember::Collider>> _gapList;
    ember::Ref<ember::SplineFollower> _follower;
};

} // namespace emberlane
