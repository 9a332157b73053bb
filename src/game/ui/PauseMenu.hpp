#pragma once
// The run's pause: the pause button (or the page coming back from the background)
// stops game time and shows the pause screen; a tap on that screen hides it and the
// game goes on from where it stopped. While paused, frames still take the pointer, so
// the screen can be tapped away, but nothing of the game runs.
#include "engine/scene/Component.hpp"

namespace emberlane {

class PauseMenu final : public ember::Component {
    EMBER_COMPONENT(PauseMenu)
public:
    void VisitFields(ember::FieldVisitor& v) override { v("_screen", _screen); }
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void VisitOperations(ember::OperationVisitor& v) override;

    void Pause();
    void Resume();
    bool IsPaused() const;

protected:
    void OnDestroy() override;

private:
    ember::Ref<ember::GameObject> _screen;
};

} // namespace emberlane
