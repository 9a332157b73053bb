#pragma once
// The flying coins' front, the one the UI manager talks to; the pool does the work.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace emberlane {

class Bumper;
class FlyBuffer;

class FlyNBumpController final : public ember::Component {
    EMBER_COMPONENT(FlyNBumpController)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void SendFlyObjects(ember::Vec3 startWorldPos, int count, bool isRemove, bool isScreenPoint);
    void SetSendDelay(float time);
    void SetBumper(ember::Ref<Bumper> bumper);

    FlyBuffer* Buffer() const { return _flyBuffer.Get(); }

private:
    ember::Ref<FlyBuffer> _flyBuffer;
};

} // namespace emberlane
