#pragma once
// A plain obstacle on a lane: every entry of the flame plays the hit effect and the
// failure haptic and, unless the flame is raging, takes `_fireDecrement` from the fire.
// The gap and the nest derive from it and replace what a hit does.
#include "engine/scene/Component.hpp"

namespace ember {
class Collider;
class ParticleEffect;
} // namespace ember

namespace emberlane {

class FireKeeper;

class Obstacle : public ember::Component {
    EMBER_COMPONENT(Obstacle)
public:
    void VisitFields(ember::FieldVisitor& v) override;

protected:
    void Start() override;
    virtual void TriggerAction(ember::Collider& other);

    // The flame's keeper on the entering collider's object, or null for anything else.
    static FireKeeper* FlameOf(ember::Collider& other);

    float _fireDecrement = 0.2f;
    ember::Ref<ember::ParticleEffect> _hitFx;
};

} // namespace emberlane
