#include "game/track/NestObstacle.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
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
    (void)ember::Engine::Current().Routines().Start(Flying());
}

ember::Routine NestObstacle::Flying() {
    // Runs on the shared runner and may outlive the nest: copy what it needs now and
    // hold the objects by Ref only.
    const ember::Ref<ember::Transform> bird = _flyingBird;
    const ember::Ref<ember::GameObject> nest(&Object());
    const float flyTime = _flyTime;
    const float flySpeed = _flySpeed;
    if (!bird || !_leftEdge || !_rightEdge) co_return;
    const float f = ember::Engine::Current().Rng().Value();
    const ember::Vec3 left = _leftEdge->Position();
    const ember::Vec3 target = left + (_rightEdge->Position() - left) * f;
    const ember::Vec3 direction = target - bird->Position();
    bird->LookAt(target);
    float elapsed = 0;
    while (elapsed < flyTime) {
        const float dt = ember::Time().deltaTime;
        elapsed += dt;
        if (!bird) co_return;
        bird->SetPosition(bird->Position() + direction * (dt * flySpeed));
        co_await ember::NextFrame{};
    }
    if (bird && nest) nest->SetActive(false);
}

EMBER_REGISTER_COMPONENT(NestObstacle);

} // namespace emberlane
