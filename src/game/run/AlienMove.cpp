#include "game/run/AlienMove.hpp"

#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>

namespace emberlane {

void AlienMove::Awake() { m_Transform = ember::Ref<ember::Transform>(&GetTransform()); }

void AlienMove::Start() {
    m_Position = GetTransform().Position();
    // Hosted on the component: deactivating the character stops the wandering; bound to
    // the animator it drives, so losing that ends it too.
    if (m_Animator) (void)StartRoutine(Wandering(), ember::BoundTo{m_Animator});
    else (void)StartRoutine(Wandering());
}

ember::Routine AlienMove::Wandering() {
    auto& rng = ember::Engine::Current().Rng();
    for (;;) {
        // Corners may be given in either order; the draw only needs the two bounds.
        auto between = [&](float a, float b) { return rng.Range(std::min(a, b), std::max(a, b)); };
        ember::Vec3 p;
        p.x = between(m_TopLeftBound.x, m_BottomRightBound.x);
        p.y = between(m_TopLeftBound.y, m_BottomRightBound.y);
        p.z = between(m_TopLeftBound.z, m_BottomRightBound.z);
        // Facing by mirroring: a target straight above or below counts as rightwards.
        GetTransform().SetLocalScale(p.x >= m_Position.x ? ember::Vec3{1, 1, 1} : ember::Vec3{-1, 1, 1});
        m_Position = p;
        const float walk = between(m_MinMoveTime, m_MaxMoveTime);
        const float pause = between(m_MinWaitTime, m_MaxWaitTime);
        co_await Walk(walk, pause, GetTransform().Position(), p);
    }
}

// The position is set from the elapsed time before the frame time is added, so a walk
// stops up to one frame's travel short of its target and the next one starts there.
ember::Routine AlienMove::Walk(float duration, float pause, ember::Vec3 from, ember::Vec3 to) {
    if (ember::Animator* a = m_Animator.Get()) a->SetBool("IsWalking", true);
    ember::Transform& t = *m_Transform;
    co_await ember::tween::Value(from, to, duration, [&t](ember::Vec3 v) { t.SetPosition(v); },
                                 {.order = ember::TweenOrder::EvaluateThenAdd, .writeEnd = false});
    if (ember::Animator* a = m_Animator.Get()) a->SetBool("IsWalking", false);
    co_await ember::Seconds{pause};
}

EMBER_REGISTER_COMPONENT(AlienMove);

} // namespace emberlane
