#pragma once
// The HUD bar of how far the flame has come from where the run started towards the
// finish trigger: the straight-line distance travelled over the distance from start
// to finish, once per frame, until the level is decided.
#include "engine/math/Vec3.hpp"
#include "engine/reactive/SubscriptionBag.hpp"
#include "engine/scene/Component.hpp"

namespace ember {
class Slider;
class Transform;
} // namespace ember

namespace emberlane {

class CompleteProgressBar final : public ember::Component {
    EMBER_COMPONENT(CompleteProgressBar)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    ember::Vec3 EndPosition() const { return _endPos; }
    ember::Vec3 StartPosition() const { return _startPos; }

protected:
    void Awake() override;

private:
    void CheckDistance();

    ember::Ref<ember::Slider> _slider;
    ember::Vec3 _endPos{};
    ember::Vec3 _startPos{};
    ember::Ref<ember::Transform> _player;
    ember::SubscriptionBag _disposables;
};

} // namespace emberlane
