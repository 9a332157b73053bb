#pragma once
// Drives the flame's animation controller by game phase: running from the start of the
// run until the fire goes out, a jump at every lane change and at the finish, a dance
// one second into the finish, and the lightning effect while a spark's speed-up lasts.
#include "engine/scene/Component.hpp"

#include <string>

namespace ember {
class Animator;
class ParticleEffect;
} // namespace ember

namespace emberlane {

class FireAnimController final : public ember::Component {
    EMBER_COMPONENT(FireAnimController)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Fires the jump trigger; the flag is accepted for callers that tell a start apart.
    void Jump(bool isStart = false);

protected:
    void Start() override;

private:
    void SetRunning(bool isRunning);
    void Lightning(float time);
    static ember::Routine Delaying(ember::Animator& anim, std::string danceName);
    static ember::Routine WaitingFX(ember::ParticleEffect& fx, float time);

    ember::Ref<ember::Animator> _anim;
    std::string _runningName = "Running";
    std::string _jumpName = "Jump";
    std::string _danceName = "Dance";
    ember::Ref<ember::ParticleEffect> _lightningFX;
};

} // namespace emberlane
