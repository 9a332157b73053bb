#pragma once
// A bright pop on the flame when a lantern of its colour feeds it: the pop object (a
// burst of light that plays as it comes on) is switched on, and off again after a
// moment, ready for the next feed.
#include "engine/scene/Component.hpp"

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

    ember::Ref<ember::GameObject> _pop;
    float _popTime = 0.35f;
    float _left = 0;
};

} // namespace emberlane
