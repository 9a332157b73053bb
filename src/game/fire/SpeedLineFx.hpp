#pragma once
// The speed lines: a particle effect that plays while rage mode lasts and stops when it
// ends or when the finish begins, whichever comes first.
#include "engine/scene/Component.hpp"

namespace ember {
class ParticleEffect;
}

namespace emberlane {

class SpeedLineFx final : public ember::Component {
    EMBER_COMPONENT(SpeedLineFx)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // Plays the effect unless it is already playing.
    void Play();
    // Stops it unless it is already stopped.
    void Stop();

protected:
    void Start() override;

private:
    ember::Ref<ember::ParticleEffect> _speedLineFx;
};

} // namespace emberlane
