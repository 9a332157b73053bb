#pragma once
// A short shake of the run camera when the flame is hit: on the rig, after the noise
// stage, the camera's position swings about where the rig put it, strongly at first
// and fading to nothing over the shake's length.
#include "engine/camera/CameraExtension.hpp"

namespace emberlane {

class CameraShake final : public ember::CameraExtension {
    EMBER_COMPONENT(CameraShake)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void PostPipelineStageCallback(ember::VirtualCamera& vcam, int stage, ember::CameraState& state,
                                   float deltaTime) override;
    void Shake() { _shakeLeft = _duration; }

protected:
    void Start() override;

private:
    float _amplitude = 0.16f; // world units at the start of the shake
    float _duration = 0.28f;  // seconds
    float _frequency = 22;    // swings per second
    // Seconds of shake still to come: what the trace watches.
    float _shakeLeft = 0;
};

} // namespace emberlane
