#pragma once
// A bird's nest: hits like a plain obstacle, and on every hit its bird flies off
// towards a random point between two edges; when the flight is over the nest goes.
#include "engine/math/Vec3.hpp"
#include "game/track/Obstacle.hpp"

namespace ember {
class GameObject;
class MeshRenderer;
class Transform;
} // namespace ember

namespace emberlane {

class NestObstacle final : public Obstacle {
    EMBER_COMPONENT(NestObstacle)
public:
    void VisitFields(ember::FieldVisitor& v) override;

protected:
    void TriggerAction(ember::Collider& other) override;

private:
    void StartFlight();
    static ember::Routine Flying(ember::Transform& bird, ember::Ref<ember::GameObject> nest, ember::Vec3 direction,
                                 float flyTime, float flySpeed);

    ember::Ref<ember::MeshRenderer> _nestModel;
    ember::Ref<ember::GameObject> _nestBird;
    ember::Ref<ember::Transform> _flyingBird;
    ember::Ref<ember::Transform> _leftEdge;
    ember::Ref<ember::Transform> _rightEdge;
    float _flySpeed = 1;
    float _flyTime = 5;
};

} // namespace emberlane
