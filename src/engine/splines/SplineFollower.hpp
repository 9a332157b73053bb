#pragma once
// Moves its object along a Spline at a settable speed while its run switch is on.
// Distance is measured along the spline's centre line, and the object sits
// `lateralOffset` to the right of it and `height` above, so several lanes can share
// one centre spline and stay abreast at equal speed.
//
// Nodes passed: a node counts as passed once the distance reaches or goes beyond the
// node's distance while moving forward. Nodes at or behind the start distance (node 0
// at the usual start of 0) are taken as already passed and never reported. Each frame
// in which nodes were passed brings one report listing them in passing order.
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/splines/Spline.hpp"

#include <array>
#include <span>
#include <vector>

namespace ember {

class Transform;

struct NodeConnection {
    int index = 0;
    Ref<Transform> node;
};

class SplineFollower final : public Component {
    EMBER_COMPONENT(SplineFollower)
public:
    Ref<Spline> spline;
    float lateralOffset = 0; // to the right of the path's direction
    float height = 0;        // world up
    float followSpeed = 1;   // centre-line units per second
    bool following = false;  // the run switch
    float distance = 0;      // the start distance, then the current one
    bool faceDirection = true;

    void VisitFields(FieldVisitor& v) override {
        v("spline", spline);
        v("lateralOffset", lateralOffset);
        v("height", height);
        v("followSpeed", followSpeed);
        v("following", following);
        v("distance", distance);
        v("faceDirection", faceDirection);
    }

    // Read at each movement step, so a change applies from the next one.
    void SetFollowSpeed(float speed) { followSpeed = speed; }
    float FollowSpeed() const { return followSpeed; }
    void SetFollowing(bool on) { following = on; }
    bool IsFollowing() const { return following; }
    float Distance() const { return distance; }
    // True at the end of the spline, where movement stops; the run switch is left as
    // it is.
    bool AtEnd() const;

    // Jumps to a distance and places the object there; nodes jumped over are taken
    // as passed without a report.
    void SetDistance(float d);

    using NodeList = std::span<const NodeConnection>;
    Stream<NodeList> NodePassed() { return Stream<NodeList>(nodePassed_); }

    // One movement step of dt seconds (the update phase calls it each frame).
    void Advance(float dt);

protected:
    void Start() override;

private:
    void Place();
    void SyncNextNode();

    Signal<NodeList> nodePassed_;
    std::array<NodeConnection, 8> passed_; // reused every frame
    int nextNode_ = 0;                   // first node not yet passed
};

} // namespace ember
