#pragma once
// Closes a level: when the finish sequence asks for it, fades in a dark background and
// slides in the win or the lose screen; after a win, once the screen is in, the skin
// progress grows.
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

namespace emberlane {

class ShowNHideMove;
class ShowNHideOpacity;
class SkinProgress;

class FinishingScreen final : public ember::Component {
    EMBER_COMPONENT(FinishingScreen)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void ShowScreen();
    bool IsWin() const { return _isWin; }

protected:
    void Start() override;

private:
    ember::Routine Showing();

    ember::Ref<ShowNHideOpacity> _background;
    ember::Ref<ShowNHideMove> _winScreen;
    ember::Ref<ShowNHideMove> _loseScreen;
    ember::Ref<SkinProgress> _skinProgress;
    bool _isWin = false;
};

} // namespace emberlane
