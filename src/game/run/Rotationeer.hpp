#pragma once
// Sits on a lane's spline follower and turns the flame towards each spline node's
// heading as the follower passes it, so the flame follows the bends of the track.
#include "engine/scene/Component.hpp"
#include "engine/splines/SplineFollower.hpp"

#include <span>

namespace emberlane {

class Following;

class Rotationeer final : public ember::Component {
    EMBER_COMPONENT(Rotationeer)
public:
    void VisitFields(ember::FieldVisitor& v) override;

protected:
    void Start() override;

private:
    void OnNodePassed(std::span<const ember::NodeConnection> passed);

    ember::Ref<ember::SplineFollower> _follower;
    ember::Ref<Following> _fire;
};

} // namespace emberlane
