#pragma once
// Test-only: drives a level from the keyboard so an input script can play the level
// loop without the finishing screen. Space starts the run, Enter moves on, Right
// restarts, Escape loses the level and Left wins it.
#include "engine/scene/Component.hpp"

namespace emberlane::test {

class FlowKeys final : public ember::Component {
    EMBER_COMPONENT(FlowKeys)
protected:
    void Update() override;
};

} // namespace emberlane::test
