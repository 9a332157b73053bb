#pragma once
// A gap in a lane: the flame falls into it and loses its whole fire, rage or not.
#include "engine/math/AnimationCurve.hpp"
#include "game/track/Obstacle.hpp"

namespace ember {
class Transform;
}

namespace emberlane {

class GapObstacle final : public Obstacle {
    EMBER_COMPONENT(GapObstacle)
public:
    void VisitFields(ember::FieldVisitor& v) override;

protected:
    void TriggerAction(ember::Collider& other) override;

private:
    static ember::Routine Falling(ember::Transform& faller, ember::AnimationCurve curve, float duration, float distance);

    float _fallingTime = 1;
    ember::AnimationCurve _curve;
    float _fallDistance = 10;
};

} // namespace emberlane
