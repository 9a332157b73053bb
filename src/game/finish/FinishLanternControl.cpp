/*
 * Turns the progress of the finish game into what the lantern shows. EnableFire switches the flame
 * objects on, SetPercent then places the lantern and scales the fire for each new progress, and
 * FlyHigh starts a routine that lifts the lantern frame by frame. The scene references are tested
 * before use, so a missing one drops its own part of the picture, while a missing end point leaves
 * the lantern where it is.
 */
#include "game/finish/FinishLanternControl.hpp"

#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"

namespace emberlane {

namespace {
void SetActive(ember::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}
} // namespace

void FinishLanternControl::VisitFields(ember::FieldVisitor& v) {
    v("_lantern", _lantern);
    v("_lanternMaxPoint", _lanternMaxPoint);
    v("_lanternMinPoint", _lanternMinPoint);
    v("_anim", _anim);
    v("_burnName", _burnName);
    v("_underFire", _underFire);
    v("_fireAura", _fireAura);
    v("_fireFx", _fireFx);
    v("_underFireCurrentScale", _underFireCurrentScale);
    v("_underFireMinScale", _underFireMinScale);
    v("_underFireMaxScale", _underFireMaxScale);
    v("_flySpeed", _flySpeed);
}

void FinishLanternControl::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_lantern", _lantern);
    n.Reference("_lanternMinPoint", _lanternMinPoint);
    n.Reference("_lanternMaxPoint", _lanternMaxPoint);
}

void FinishLanternControl::EnableFire() {
    if (ember::Transform* fire = _underFire.Get()) fire->Object().SetActive(true);
    SetActive(_fireAura.Get(), true);
    SetActive(_fireFx.Get(), true);
}

void FinishLanternControl::SetPercent(float percent) {
    // The burn animation takes over here: fire scale and lantern position keep the values of the
    // last progress below 1.
    if (percent >= 1) {
        if (ember::Animator* anim = _anim.Get()) anim->SetTrigger(_burnName);
        return;
    }
    // Switching off is one-way within this method: a later progress above 0 scales the fire again,
    // but only EnableFire makes it active.
    if (percent <= 0) {
        if (ember::Transform* fire = _underFire.Get()) fire->Object().SetActive(false);
        SetActive(_fireAura.Get(), false);
        SetActive(_fireFx.Get(), false);
        return;
    }
    // Linear between the two scales: with a minimum of 1 and a maximum of 3, a progress of 0.25
    // gives 1.5.
    const float s = _underFireMinScale + (_underFireMaxScale - _underFireMinScale) * percent;
    _underFireCurrentScale = s;
    if (ember::Transform* fire = _underFire.Get()) fire->SetLocalScale({s, s, s});
    ember::Transform* lantern = _lantern.Get();
    const ember::Transform* low = _lanternMinPoint.Get();
    const ember::Transform* high = _lanternMaxPoint.Get();
    if (lantern && low && high) lantern->SetPosition(ember::Lerp(low->Position(), high->Position(), percent));
}

void FinishLanternControl::FlyHigh() {
    // On the shared runner: it goes on whatever happens to this component, and ends
    // with the lantern.
    if (ember::Transform* lantern = _lantern.Get())
        (void)ember::Engine::Current().Routines().Start(FlyingHigh(*lantern), ember::BoundTo{*lantern});
}

ember::Routine FinishLanternControl::FlyingHigh(ember::Transform& lantern) {
    // Copied once so that the loop does not read the component, which may be destroyed while the
    // lantern is still rising.
    const float speed = _flySpeed;
    for (;;) {
        lantern.SetPosition(lantern.Position() + ember::Vec3{0, speed * ember::Time().deltaTime, 0});
        co_await ember::NextFrame{};
    }
}

EMBER_REGISTER_COMPONENT(FinishLanternControl);

} // namespace emberlane
