#include "game/track/GapObstacle.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/run/Following.hpp"

#include <algorithm>

namespace emberlane {

void GapObstacle::VisitFields(ember::FieldVisitor& v) {
    Obstacle::VisitFields(v);
    v("_fallingTime", _fallingTime);
    v("_curve", _curve);
    v("_fallDistance", _fallDistance);
}

void GapObstacle::TriggerAction(ember::Collider& other) {
    if (!other.Object().GetComponent<Following>()) return;
    ember::Bus().Publish(FireMessage(this, FireMessage::Type::DECREASE_FIRE, Payload::Float(1.0f)));
    (void)ember::Engine::Current().Routines().Start(Falling(ember::Ref<ember::Transform>(other.GetTransform())));
}

ember::Routine GapObstacle::Falling(ember::Ref<ember::Transform> faller) {
    // Runs on the shared runner and may outlive the gap: copy what it needs now.
    const float duration = _fallingTime;
    const ember::AnimationCurve curve = _curve;
    if (!faller) co_return;
    const ember::Vec3 start = faller->Position();
    const ember::Vec3 end = start - ember::Vec3{0, _fallDistance, 0};
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += ember::Time().deltaTime;
        const float p = std::clamp(curve.Evaluate(elapsed / duration), 0.0f, 1.0f);
        if (!faller) co_return;
        faller->SetPosition(start + (end - start) * p);
        co_await ember::NextFrame{};
    }
}

EMBER_REGISTER_COMPONENT(GapObstacle);

} // namespace emberlane
