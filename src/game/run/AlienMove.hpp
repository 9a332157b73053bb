#pragma once
// A decorative character that wanders inside a box: it walks to a random point, pauses
// and walks on, facing its direction of travel and switching "IsWalking" on its
// animator. It never touches the game's rules.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace ember {
class Animator;
class Transform;
} // namespace ember

namespace emberlane {

class AlienMove final : public ember::Component {
    EMBER_COMPONENT(AlienMove)
public:
    void VisitFields(ember::FieldVisitor& v) override {
        v("m_TopLeftBound", m_TopLeftBound);
        v("m_BottomRightBound", m_BottomRightBound);
        v("m_MinMoveTime", m_MinMoveTime);
        v("m_MaxMoveTime", m_MaxMoveTime);
        v("m_MinWaitTime", m_MinWaitTime);
        v("m_MaxWaitTime", m_MaxWaitTime);
        v("m_Animator", m_Animator);
    }

    // The current target (the start position before the first walk).
    ember::Vec3 Target() const { return m_Position; }

protected:
    void Awake() override;
    void Start() override;

private:
    ember::Routine Wandering();
    ember::Routine Walk(float duration, float pause, ember::Vec3 from, ember::Vec3 to);

    ember::Vec3 m_TopLeftBound{};
    ember::Vec3 m_BottomRightBound{};
    float m_MinMoveTime = 2;
    float m_MaxMoveTime = 5;
    float m_MinWaitTime = 0;
    float m_MaxWaitTime = 2;
    ember::Ref<ember::Animator> m_Animator;
    ember::Ref<ember::Transform> m_Transform;
    ember::Vec3 m_Position{};
};

} // namespace emberlane
