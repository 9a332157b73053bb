#pragma once
// Shows the finish mini-game on the finish lantern: the lantern hangs between a low and
// a high point by the game's progress and the fire under it grows with it; at the top
// the lantern burns, at the bottom the fire dies, and after a win the lantern rises
// away.
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

#include <string>

namespace ember {
class Animator;
} // namespace ember

namespace emberlane {

class FinishLanternControl final : public ember::Component {
    EMBER_COMPONENT(FinishLanternControl)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // Switches on the fire under the lantern, its aura and its effect.
    void EnableFire();
    // Shows a progress: at 1 or more the lantern burns, at 0 or less the fire dies,
    // in between lantern and fire follow it.
    void SetPercent(float percent);
    // Sends the lantern up, on the shared runner, until it is destroyed.
    void FlyHigh();

    float UnderFireCurrentScale() const { return _underFireCurrentScale; }

private:
    ember::Routine FlyingHigh(ember::Transform& lantern);

    ember::Ref<ember::Transform> _lantern;
    ember::Ref<ember::Transform> _lanternMaxPoint;
    ember::Ref<ember::Transform> _lanternMinPoint;
    ember::Ref<ember::Animator> _anim;
    std::string _burnName = "Burn";
    ember::Ref<ember::Transform> _underFire;
    ember::Ref<ember::GameObject> _fireAura;
    ember::Ref<ember::GameObject> _fireFx;
    float _underFireCurrentScale = 0;
    float _underFireMinScale = 0;
    float _underFireMaxScale = 0;
    float _flySpeed = 10;
};

} // namespace emberlane
