#pragma once
// A plain obstacle on a lane: every collider of the flame that enters takes
// `_fireDecrement` from the fire, unless the flame is raging. The gap and the nest
// derive from it and replace what a hit does.
#include "engine/scene/Component.hpp"

namespace ember {
class Collider;
class ParticleEffect;
} // namespace ember

namespace emberlane {

class Obstacle : public ember::Component {
    EMBER_COMPONENT(Obstacle)
public:
    void VisitFields(ember::FieldVisitor& v) override;

protected:
    void Start() override;
    virtual void TriggerAction(ember::Collider& other);

    float _fireDecrement = 0.2f;
    ember::Ref<ember::ParticleEffect> _hitFx;
};

} // namespace emberlane
