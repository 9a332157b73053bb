/*
 * Replaces the plain obstacle's hit with a fall. The inherited Start subscribes to the trigger and
 * reaches this TriggerAction by virtual call; it publishes the fire loss first, then starts a
 * routine that lowers the faller.
 */
#include "game/track/GapObstacle.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/routines/Tween.hpp"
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
    // A fixed 1.0, not the inherited _fireDecrement.
    ember::Bus().Publish(FireMessage(this, FireMessage::Type::DECREASE_FIRE, Payload::Float(1.0f)));
    // On the shared runner, bound to the faller: the fall may outlive the gap, so it
    // takes its own copy of the curve.
    ember::Transform& faller = other.GetTransform();
    (void)ember::Engine::Current().Routines().Start(Falling(faller, _curve, _fallingTime, _fallDistance),
                                                    ember::BoundTo{faller});
}

// Static, with its settings passed by value, so no step of the fall reads the gap itself.
ember::Routine GapObstacle::Falling(ember::Transform& faller, ember::AnimationCurve curve, float duration,
                                   float distance) {
    // Fixed once, before the first wait: a faller at height 2 with distance 10 heads for -8.
    const ember::Vec3 end = faller.Position() - ember::Vec3{0, distance, 0};
    co_await ember::tween::Position(faller, end, duration, {.curve = &curve, .writeEnd = false});
}

EMBER_REGISTER_COMPONENT(GapObstacle);

} // namespace emberlane
