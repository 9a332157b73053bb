#pragma once
// The finish sequence: flies the flame from where it entered the finish trigger to the
// end point, its height along a curve, then runs the tapping mini-game. Its progress
// burns down and every tap of the primary pointer pushes it up; the level is won when
// the time runs out with the progress strictly between 0 and 1, and lost as soon as it
// leaves that range. The HUD's finish panel shows the arrow and the countdown.
#include "engine/math/AnimationCurve.hpp"
#include "engine/reactive/SubscriptionBag.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace emberlane {

class FinishLanternControl;

class Finisher final : public ember::Component {
    EMBER_COMPONENT(Finisher)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void VisitOperations(ember::OperationVisitor& v) override;

    // Called once by the finish trigger with the flame's transform.
    void StartFinisher(ember::Transform& fire);
    void EnableMiniGame();
    // The same as one tap; for a scene control.
    void PreventDecay();

    float CurrentDecayProgress() const { return _currentDecayProgress; }
    bool TapsCount() const { return _disposables.Count() > 0; }
    // Taps the mini-game has counted so far (the instruction stays until the first).
    int32_t CountedTaps() const { return _countedTaps; }

protected:
    void Start() override;

private:
    ember::Routine FireFlying(ember::Transform& fire, ember::Transform& end);
    ember::Routine MiniGame();

    ember::Ref<FinishLanternControl> _lanternControl;
    ember::Ref<ember::Transform> _fireEndPoint;
    float _decaySpeed = 0.2f;
    float _addAmount = 0.15f;
    float _currentDecayProgress = 0.5f;
    float _miniGameDuration = 4;
    float _flyingTime = 1.5f;
    ember::AnimationCurve _yFlyCruve;
    ember::SubscriptionBag _disposables;
    int32_t _countedTaps = 0;
};

} // namespace emberlane
