/*
 * Each fire message that passes IsHit refills a countdown, which the camera's noise stage spends
 * to add a fading offset; a new hit restarts the shake, not stacks it.
 */
#include "game/run/CameraShake.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/CameraState.hpp"
#include "engine/math/DetMath.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "game/track/Hits.hpp"

#include <algorithm>

namespace emberlane {

void CameraShake::VisitFields(ember::FieldVisitor& v) {
    v("_amplitude", _amplitude);
    v("_duration", _duration);
    v("_frequency", _frequency);
    v("_shakeLeft", _shakeLeft);
}

void CameraShake::Start() {
    ember::Bus().Receive<FireMessage>().Where(IsHit).Subscribe([this](const FireMessage&) { Shake(); }).AddTo(*this);
}

void CameraShake::PostPipelineStageCallback(ember::VirtualCamera&, int stage, ember::CameraState& state,
                                            float deltaTime) {
    // Letting other stages through would spend the countdown more than once per pass; a zero
    // duration would divide by zero below.
    if (stage != kNoiseStage || _shakeLeft <= 0 || _duration <= 0) return;
    _shakeLeft = std::max(0.0f, _shakeLeft - deltaTime);
    // Time comes off first: by default a 0.07 s first frame gives 0.16 * 0.21 / 0.28 = 0.12.
    const float strength = _amplitude * (_shakeLeft / _duration);
    const float phase = 2 * ember::kPi * _frequency * (_duration - _shakeLeft);
    state.rawPosition.x += strength * ember::det::Sin(phase);
    // At 1.3 times the rate, the vertical swing drifts out of step with the horizontal one.
    state.rawPosition.y += 0.6f * strength * ember::det::Cos(phase * 1.3f);
}

EMBER_REGISTER_COMPONENT(CameraShake);

} // namespace emberlane
