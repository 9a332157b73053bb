#pragma once
// A camera extension that pins chosen coordinates of its rig's position after the body
// stage, so the camera follows its target along the other axes only. Aim and noise run
// after it and act on the pinned position.
#include "engine/camera/CameraExtension.hpp"

namespace emberlane {

class CameraAxisLock final : public ember::CameraExtension {
    EMBER_COMPONENT(CameraAxisLock)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void PostPipelineStageCallback(ember::VirtualCamera& vcam, int stage, ember::CameraState& state,
                                   float deltaTime) override;

private:
    bool m_LockX = false;
    bool m_LockY = false;
    bool m_LockZ = false;
    float m_XPosition = 10;
    float m_YPosition = 10;
    float m_ZPosition = 10;
};

} // namespace emberlane
