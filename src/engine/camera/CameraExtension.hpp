#pragma once
// Base of components that adjust a virtual camera on the same object: after each stage
// of the rig's pipeline (0 body, 1 aim, 2 noise) the rig calls every enabled extension
// on its object, in component order, with its mutable state.
#include "engine/camera/CameraState.hpp"
#include "engine/scene/Component.hpp"

namespace ember {

class VirtualCamera;

class CameraExtension : public Component {
public:
    static constexpr int kBodyStage = 0;
    static constexpr int kAimStage = 1;
    static constexpr int kNoiseStage = 2;

    virtual void PostPipelineStageCallback(VirtualCamera& vcam, int stage, CameraState& state, float deltaTime) = 0;
};

} // namespace ember
