#pragma once
// The finish mini-game's instruction ("TAP TO KEEP IT AFLOAT" over a hand that taps).
// It fades in when the mini-game starts counting taps and fades out once the first tap
// has been counted: mashing the screen, the genre's habit, loses at once, so the game
// says what it wants before the first tap and gets out of the way after it.
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace emberlane {

class Finisher;
class ShowNHideOpacity;

class TapInstruction final : public ember::Component {
    EMBER_COMPONENT(TapInstruction)
public:
    enum class Phase : int32_t { Waiting, Showing, Done };

    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    Phase CurrentPhase() const { return _phase; }

protected:
    void Start() override;
    void Update() override;

private:
    void MoveHand();

    ember::Ref<Finisher> _finisher;
    ember::Ref<ShowNHideOpacity> _hider;
    // The finger that taps: it dips by _tapDepth pixels once every _tapPeriod seconds.
    ember::Ref<ember::Transform> _hand;
    float _tapPeriod = 0.7f;
    float _tapDepth = 36;
    Phase _phase = Phase::Waiting;
    bool _hidePending = false;
    float _handTime = 0;
    float _handRestY = 0;
};

} // namespace emberlane
