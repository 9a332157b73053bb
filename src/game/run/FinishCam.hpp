#pragma once
// On the finish camera: keeps its rig switched off until the finish sequence starts,
// then switches it on for the rest of the level. The scene gives the rig a higher
// priority than the run camera's, so it takes over once active.
#include "engine/scene/Component.hpp"

namespace emberlane {

class FinishCam final : public ember::Component {
    EMBER_COMPONENT(FinishCam)
protected:
    void Start() override;
};

} // namespace emberlane
