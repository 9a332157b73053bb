#include "game/track/NestObstacle.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void NestObstacle::VisitFields(ember::FieldVisitor& v) {
    Obstacle::VisitFields(v);
    v("_nestModel", _nestModel);
    v("_nestBird", _nestBird);
    v("_flyingBird", _flyingBird);
    v("_leftEdge", _leftEdge);
    v("_rightEdge", _rightEdge);
    v("_flySpeed", _flySpeed);
    v("_flyTime", _flyTime);
}

void NestObstacle::TriggerAction(ember::Collider& other) {
    if (!FlameOf(other)) return;
    Obstacle::TriggerAction(other);
    if (ember::MeshRenderer* model = _nestModel.Get()) model->SetEnabled(false);
    if (ember::GameObject* bird = _nestBird.Get()) bird->SetActive(false);
    if (ember::Transform* flying = _flyingBird.Get()) flying->Object().SetActive(true);
    StartFlight();
}

void NestObstacle::StartFlight() {
    ember::Transform* bird = _flyingBird.Get();
    if (!bird || !_leftEdge || !_rightEdge) return;
    const float f = ember::Engine::Current().Rng().Value();
    const ember::Vec3 left = _leftEdge->Position();
    const ember::Vec3 target = left + (_rightEdge->Position() - left) * f;
    const ember::Vec3 direction = target - bird->Position();
    bird->LookAt(target);
    // On the shared runner, bound to the bird: the flight may outlive the nest.
    (void)ember::Engine::Current().Routines().Start(
        Flying(*bird, ember::Ref<ember::GameObject>(&Object()), direction, _flyTime, _flySpeed), ember::BoundTo{bird});
}

ember::Routine NestObstacle::Flying(ember::Transform& bird, ember::Ref<ember::GameObject> nest, ember::Vec3 direction,
                                    float flyTime, float flySpeed) {
    // A steady flight: each frame's share of the way, for the flight's time.
    co_await ember::tween::Steps(
        flyTime,
        [&](float) { bird.SetPosition(bird.Position() + direction * (ember::Time().deltaTime * flySpeed)); },
        {.writeEnd = false});
    // The nest goes once the bird has flown, unless it went first.
    if (nest) nest->SetActive(false);
}

EMBER_REGISTER_COMPONENT(NestObstacle);

} // namespace emberlane
