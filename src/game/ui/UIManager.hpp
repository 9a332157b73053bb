#pragma once
// The HUD's scene singleton. It switches the panels by game phase (the start screen
// leaves and the run's panels come in at START_GAME; the fire panel leaves at the
// finish or when the flame goes out) and is the one door through which gameplay
// reaches the flying coins and the finish panel. Every operation forwards at once.
#include "engine/math/Vec3.hpp"
#include "game/core/MonoSingleton.hpp"

namespace emberlane {

class Bumper;
class FinishCounter;
class FinishSlider;
class FlyNBumpController;
class ShowNHideMove;

class UIManager final : public MonoSingleton<UIManager> {
    EMBER_COMPONENT(UIManager)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // One request of `count` coins from a point (a world point, or a canvas point when
    // isScreenPoint) to the current destination; isRemove takes money instead of adding.
    void SendCoins(ember::Vec3 sttartWorldPos, int count, bool isRemove, bool isScreenPoint);
    // Animated; the configured duration, even when the panel was busy and dropped it.
    float ShowFinishScreen();
    float HideFinishScreen();
    // The mini-game's arrow, between its two ends by percent (clamped to 0..1).
    void FinishSliderSet(float percent);
    // Coins sent from now on fly to this bumper.
    void SetBumper(ember::Ref<Bumper> bumper);
    void SetSendDelay(float time);
    // Shows the number, then fades it.
    void SetFinishNumber(int number);

    FlyNBumpController* FlyingCoins() const { return _flyingCoins.Get(); }

protected:
    void Start() override;

private:
    ember::Ref<ShowNHideMove> _startScreen;
    ember::Ref<ShowNHideMove> _fireScreen;
    ember::Ref<FlyNBumpController> _flyingCoins;
    ember::Ref<ShowNHideMove> _levelScreen;
    ember::Ref<ShowNHideMove> _moneyScreen;
    ember::Ref<ShowNHideMove> _finishScreen;
    ember::Ref<FinishSlider> _finishSlider;
    ember::Ref<FinishCounter> _finishCounter;
};

} // namespace emberlane
