#pragma once
// A camera rig: where a camera would stand and look. The CameraBrain on the main camera
// shows the live rig (the active one with the highest priority) and runs only its
// pipeline each frame: body (follow target + offset, damped; without a target the rig
// stays put), aim (look at the look-at target, if any), noise (a deterministic sway,
// off by default), with the extensions on its object called after each stage. The rig's
// own transform holds its last result, so a rig that is not live keeps its last state.
#include "engine/camera/CameraState.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ember {

class CameraExtension;

class VirtualCamera final : public Component {
    EMBER_COMPONENT(VirtualCamera)
public:
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    int32_t priority = 10;
    Vec3 followOffset{};     // world space, from the follow target
    float damping = 0;       // seconds to close most of the gap; 0 = rigid
    float fieldOfView = 60;  // vertical, degrees
    Vec3 lookAtOffset{};     // world space, added to the look-at target
    float noiseAmplitude = 0; // world units of sway
    float noiseFrequency = 0.5f; // sways per second

    void VisitFields(FieldVisitor& v) override {
        v("follow", follow);
        v("lookAt", lookAt);
        v("priority", priority);
        v("followOffset", followOffset);
        v("damping", damping);
        v("fieldOfView", fieldOfView);
        v("lookAtOffset", lookAtOffset);
        v("noiseAmplitude", noiseAmplitude);
        v("noiseFrequency", noiseFrequency);
    }

    void SetFollow(Transform* target) { follow = Ref<Transform>(target); }
    void ClearFollow() { follow.Reset(); }
    Transform* Follow() const { return follow.Get(); }
    void SetLookAt(Transform* target) { lookAt = Ref<Transform>(target); }
    void ClearLookAt() { lookAt.Reset(); }
    Transform* LookAt() const { return lookAt.Get(); }

    // Runs body, aim and noise with the extensions after each, stores the result on the
    // rig's transform and returns it. The brain calls it for the live rig only.
    const CameraState& UpdatePipeline(float deltaTime);
    // The result of the last UpdatePipeline (the rig's transform before the first).
    const CameraState& State() const { return state_; }

    // Rises each time a rig becomes active, so the brain can prefer the latest.
    uint64_t ActivationSerial() const { return activationSerial_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnJoinScene() override;
    void OnLeaveScene() override;

private:
    void RunExtensions(int stage, float deltaTime);

    // The extensions on this object in component order, gathered again only when the
    // object gains a component (components never leave an object alive).
    std::vector<CameraExtension*> extensions_;
    std::size_t extensionsSeen_ = 0;

    CameraState state_;
    // Where the body stage left the rig. The next frame starts from here rather than
    // from the transform, so aim and noise never feed back into the follow, unless
    // something else has moved the rig since (then its new place counts).
    Vec3 bodyPosition_{};
    Vec3 writtenPosition_{};
    bool hasRun_ = false;
    float noiseTime_ = 0;
    uint64_t activationSerial_ = 0;
};

} // namespace ember
