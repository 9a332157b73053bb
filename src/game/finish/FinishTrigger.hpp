#pragma once
// The end of the track. The first collider to enter hands its object to the finisher;
// a fire that goes out before that loses the level, and half a second later asks for
// the finishing screen. At the first frame it tells the run progress bar where the
// track ends.
#include "engine/reactive/SubscriptionBag.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

namespace ember {
class Collider;
} // namespace ember

namespace emberlane {

class Finisher;

class FinishTrigger final : public ember::Component {
    EMBER_COMPONENT(FinishTrigger)
public:
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void TriggerAction(ember::Collider& other);
    void ExtinguishLose();

    bool IsActivated() const { return _isActivated; }

protected:
    void Start() override;

private:
    ember::Routine Extinguishing();

    ember::Ref<Finisher> _finisher;
    bool _isActivated = false;
    ember::SubscriptionBag _disposables;
};

} // namespace emberlane
