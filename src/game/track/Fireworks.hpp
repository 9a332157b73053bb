#pragma once
// The winner's fireworks at the end of a level: the object hides itself at the first
// frame and comes back, with the effects under it, only when the level is won. The
// object must start active so that it gets its first frame at all.
#include "engine/scene/Component.hpp"

namespace emberlane {

class Fireworks final : public ember::Component {
    EMBER_COMPONENT(Fireworks)
public:
    void Activate(bool isWin);

protected:
    void Start() override;
};

} // namespace emberlane
