#pragma once
// The HUD's fire bar: a slider that shows the fire value, and pulses (grows to a
// maximum and shrinks back to its normal size, again and again) while rage mode lasts.
// It listens from its creation, because the fire keeper announces its value from its
// first frame.
#include "engine/scene/Component.hpp"

namespace ember {
class ReactiveFloat;
class Slider;
} // namespace ember

namespace emberlane {

class FireBar final : public ember::Component {
    EMBER_COMPONENT(FireBar)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // Starts the pulse unless it runs.
    void StartBumping();
    // The pulse ends at its next step; the bar keeps the size it has then.
    void StopBumping() { _isRaging = false; }

    bool IsRaging() const { return _isRaging; }
    float OriginScale() const { return _originScale; }

protected:
    void Awake() override;

private:
    void Watch(ember::ReactiveFloat& fire);
    void Poll();
    ember::Routine Spining();

    ember::Ref<ember::Slider> _slider;
    float _originScale = 0;
    float _maxScale = 0;
    float _scaleStep = 0;
    bool _isRaging = false;

    ember::Ref<ember::ReactiveFloat> fire_;
    float seen_ = 0;
    ember::Subscription polling_;
    ember::Subscription pulse_;
};

} // namespace emberlane
