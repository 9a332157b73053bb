#pragma once
// A bright pop on the flame when a lantern of its colour feeds it: a burst of light
// from the pop effect. The effect stays switched on (switching objects on and off
// costs the running frame allocations); the pop's time left is what the trace watches.
#include "engine/scene/Component.hpp"

namespace ember {
class ParticleEffect;
}

namespace emberlane {

class FeedPop final : public ember::Component {
    EMBER_COMPONENT(FeedPop)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

protected:
    void Start() override;
    void Update() override;

private:
    void Pop();

    ember::Ref<ember::ParticleEffect> _pop;
    float _popTime = 0.35f;
    float _popLeft = 0; // seconds of the last pop still showing
};

} // namespace emberlane
