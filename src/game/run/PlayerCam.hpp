#pragma once
// On the run camera: lets go of the flame when the fire goes out, so the view stays
// where it stopped while still looking at its look-at target.
#include "engine/scene/Component.hpp"

namespace ember {
class VirtualCamera;
} // namespace ember

namespace emberlane {

class PlayerCam final : public ember::Component {
    EMBER_COMPONENT(PlayerCam)
public:
    void VisitNeeds(ember::SceneNeeds& n) const override;

protected:
    void Start() override;

private:
    ember::Ref<ember::VirtualCamera> _cam; // the rig on this object, taken at the first frame
};

} // namespace emberlane
