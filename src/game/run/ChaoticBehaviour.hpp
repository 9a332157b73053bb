#pragma once
// A decorative jitter: the object keeps moving towards random points close to where it
// started, at a constant speed per frame.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace emberlane {

class ChaoticBehaviour final : public ember::Component {
    EMBER_COMPONENT(ChaoticBehaviour)
public:
    void VisitFields(ember::FieldVisitor& v) override {
        v("_offset", _offset);
        v("_movingSpeed", _movingSpeed);
    }

    ember::Vec3 StartPosition() const { return _startPos; }
    ember::Vec3 ArrivePosition() const { return _arrivePos; }

protected:
    void Start() override;

private:
    void ChooseTarget();
    void Move();

    float _offset = 0.1f;
    ember::Vec3 _startPos{};
    ember::Vec3 _arrivePos{};
    float _movingSpeed = 5;
};

} // namespace emberlane
