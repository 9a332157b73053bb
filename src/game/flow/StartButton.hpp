#pragma once
// Starts the run of a level: the first StartGame publishes START_GAME, later ones do
// nothing, so a run starts exactly once per scene load.
#include "engine/scene/Component.hpp"

namespace emberlane {

class StartButton final : public ember::Component {
    EMBER_COMPONENT(StartButton)
public:
    void StartGame();
    bool IsClicked() const { return _isClicked; }

    void VisitOperations(ember::OperationVisitor& v) override {
        v("StartGame", [this] { StartGame(); });
    }

private:
    bool _isClicked = false;
};

} // namespace emberlane
