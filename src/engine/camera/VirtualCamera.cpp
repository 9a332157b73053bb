#include "engine/camera/VirtualCamera.hpp"

#include "engine/camera/CameraExtension.hpp"
#include "engine/camera/CameraRigs.hpp"
#include "engine/math/DetMath.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(VirtualCamera);

namespace {
uint64_t& ActivationCounter() {
    static uint64_t counter = 0;
    return counter;
}
} // namespace

void VirtualCamera::Awake() {
    const Transform& t = GetTransform();
    state_ = {t.Position(), t.Rotation(), fieldOfView};
}

void VirtualCamera::OnEnable() { activationSerial_ = ++ActivationCounter(); }

void VirtualCamera::OnJoinScene() {
    CameraRigs::Join(*this);
    // Room for every extension the object has, while the scene loads: a rig first
    // shown in a running frame (the finish's) gathers them without allocating.
    extensions_.reserve(Object().Components().size());
}
void VirtualCamera::OnLeaveScene() { CameraRigs::Leave(*this); }

void VirtualCamera::RunExtensions(int stage, float deltaTime) {
    const auto& components = Object().Components();
    if (components.size() != extensionsSeen_) {
        extensions_.clear();
        for (const auto& c : components)
            if (auto* extension = dynamic_cast<CameraExtension*>(c.get())) extensions_.push_back(extension);
        extensionsSeen_ = components.size();
    }
    // By index: an extension may add a component (it is gathered next time).
    for (std::size_t i = 0; i < extensions_.size(); ++i) {
        CameraExtension* extension = extensions_[i];
        if (extension->Enabled() && extension->IsAlive())
            extension->PostPipelineStageCallback(*this, stage, state_, deltaTime);
    }
}

const CameraState& VirtualCamera::UpdatePipeline(float deltaTime) {
    Transform& t = GetTransform();
    const Vec3 current = t.Position();
    state_.rawPosition = (hasRun_ && current == writtenPosition_) ? bodyPosition_ : current;
    state_.rawOrientation = t.Rotation();
    state_.fieldOfView = fieldOfView;

    // Body. Damping uses dt / (damping + dt): close to an exponential approach, frame-rate
    // tolerant, and made of plain arithmetic so both builds move the camera identically
    // (screen positions of world objects feed the HUD's flying coins).
    if (const Transform* target = Follow()) {
        const Vec3 goal = target->Position() + followOffset;
        if (damping <= 0 || deltaTime <= 0) state_.rawPosition = goal;
        else state_.rawPosition = Lerp(state_.rawPosition, goal, deltaTime / (damping + deltaTime));
    }
    RunExtensions(CameraExtension::kBodyStage, deltaTime);
    bodyPosition_ = state_.rawPosition;

    // Aim.
    if (const Transform* target = LookAt()) {
        const Vec3 direction = target->Position() + lookAtOffset - state_.rawPosition;
        if (direction.SqrLength() > 1e-10f) state_.rawOrientation = Quat::LookRotation(direction);
    }
    RunExtensions(CameraExtension::kAimStage, deltaTime);

    // Noise: a slow figure-of-eight sway in the camera's own plane.
    if (noiseAmplitude > 0) {
        noiseTime_ += deltaTime;
        const float phase = 2.0f * kPi * noiseFrequency * noiseTime_;
        const Vec3 right = state_.rawOrientation * Vec3::Right();
        const Vec3 up = state_.rawOrientation * Vec3::Up();
        state_.rawPosition += right * (det::Sin(phase) * noiseAmplitude) + up * (det::Sin(2.0f * phase) * noiseAmplitude * 0.5f);
    }
    RunExtensions(CameraExtension::kNoiseStage, deltaTime);

    t.SetPosition(state_.rawPosition);
    t.SetRotation(state_.rawOrientation);
    writtenPosition_ = t.Position();
    hasRun_ = true;
    return state_;
}

} // namespace ember
