/*
 * Overwrites the selected coordinates of the camera's raw position with fixed values when the
 * pipeline reports the body stage, and leaves the other coordinates as they were computed.
 */
#include "game/run/CameraAxisLock.hpp"

#include "engine/camera/VirtualCamera.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/ObjectNeeds.hpp"

namespace emberlane {

void CameraAxisLock::VisitFields(ember::FieldVisitor& v) {
    v("m_LockX", m_LockX);
    v("m_LockY", m_LockY);
    v("m_LockZ", m_LockZ);
    v("m_XPosition", m_XPosition);
    v("m_YPosition", m_YPosition);
    v("m_ZPosition", m_ZPosition);
}

void CameraAxisLock::VisitNeeds(ember::SceneNeeds& n) const {
    NeedOnObject<ember::VirtualCamera>(n, *this, "whose position it locks");
}

void CameraAxisLock::PostPipelineStageCallback(ember::VirtualCamera&, int stage, ember::CameraState& state, float) {
    if (stage != kBodyStage) return;
    // The axes are independent: with only m_LockX set and m_XPosition at 10, a position of (3, 4,
    // 5) becomes (10, 4, 5).
    if (m_LockX) state.rawPosition.x = m_XPosition;
    if (m_LockY) state.rawPosition.y = m_YPosition;
    if (m_LockZ) state.rawPosition.z = m_ZPosition;
}

EMBER_REGISTER_COMPONENT(CameraAxisLock);

} // namespace emberlane
