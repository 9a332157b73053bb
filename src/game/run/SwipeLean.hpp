#pragma once
// A swipe refused because of a gap still gets an answer: the flame leans toward the
// lane it was asked to take, springs back, and the phone gives a soft tick. Without
// it the refusal reads as a lost input.
#include "engine/math/Quat.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace emberlane {

class Positioneer;

class SwipeLean final : public ember::Component {
    EMBER_COMPONENT(SwipeLean)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    ember::Ref<Positioneer> _runner;
    ember::Ref<ember::Transform> _body; // what leans
    float _leanAngle = 20;    // degrees at the fullest lean
    float _leanTime = 0.08f;  // seconds to lean over
    float _returnTime = 0.4f; // seconds to spring back upright
    uint32_t _seen = 0;
    float _time = -1; // since the lean began; negative when upright
    int _direction = 0;
    ember::Quat _rest = ember::Quat::Identity();
};

} // namespace emberlane
