#include "game/run/TutorNudge.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/run/InputManager.hpp"
#include "game/run/TutorShow.hpp"
#include "game/settings/Vibration.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

#include <algorithm>

namespace emberlane {

void TutorNudge::VisitFields(ember::FieldVisitor& v) {
    v("_tutor", _tutor);
    v("_bumper", _bumper);
    v("_hand", _hand);
    v("_label", _label);
    v("_backing", _backing);
    v("_backingOpacity", _backingOpacity);
    v("_nudgeAfter", _nudgeAfter);
    v("_nudgeEvery", _nudgeEvery);
    v("_handTravel", _handTravel);
    v("_handPeriod", _handPeriod);
}

void TutorNudge::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_tutor", _tutor);
    n.Reference("_bumper", _bumper);
    n.Reference("_label", _label);
}

void TutorNudge::Start() {
    if (const ember::Transform* hand = _hand.Get()) _handRestX = hand->LocalPosition().x;
    // A swipe the other way while the prompt asks is refused by the locked runner with
    // no sign at all; the prompt answers it instead.
    ember::Bus()
        .Receive<InputMessage>()
        .Where([](const InputMessage& m) { return m.type == InputMessage::Type::INPUT_X_CHANGED; })
        .Subscribe([this](const InputMessage& m) {
            const TutorShow* tutor = _tutor.Get();
            if (!tutor || !tutor->IsPrompting() || _runOver) return;
            const float input = m.data.ToFloat();
            const bool wrongWay = tutor->AsksLeft() ? input > 0 : input < 0;
            if (!wrongWay) return;
            Nudge();
            _nextNudge = _elapsed + _nudgeEvery;
        })
        .AddTo(*this);
    // The level's swipe input, read each frame rather than heard (the finish starts
    // dozens of routines at once, and every live subscription takes from the same
    // recycled memory): it stops for good when the flame goes out.
    _input = ember::Ref<InputManager>(ember::Engine::Current().ActiveScene().FindFirstActive<InputManager>());
}

void TutorNudge::Update() {
    const TutorShow* tutor = _tutor.Get();
    // A flame that went out during the lesson ends it too: no more ticks under the lose
    // screen, and the prompt goes.
    if (const InputManager* input = _input.Get()) {
        if (input->IsRunning()) _runStarted = true;
        else if (_runStarted) _runOver = true;
    }
    const bool prompting = tutor && tutor->IsPrompting() && !_runOver;
    if (prompting && !_prompting) {
        _elapsed = 0;
        _nextNudge = _nudgeAfter;
        _handTime = 0;
        _hidePending = false;
    }
    if (!prompting && _prompting) {
        RestHand();
        _hidePending = true;
    }
    _prompting = prompting;
    if (_hidePending) {
        ShowNHideOpacity* shown = tutor ? tutor->Prompt() : nullptr;
        if (!shown) _hidePending = false;
        else if (!shown->IsFading()) {
            _hidePending = false;
            const ember::Text* label = _label.Get();
            if (label && label->GetColor().a > 0) shown->Hide(false);
        }
    }
    if (!prompting) return;
    _elapsed += ember::Time().deltaTime;
    if (_nudgeAfter > 0 && _elapsed >= _nextNudge) {
        Nudge();
        _nextNudge = _elapsed + std::max(_nudgeEvery, 0.5f);
    }
    MoveHand(tutor->AsksLeft() ? -1.0f : 1.0f);
}

void TutorNudge::LateUpdate() {
    ember::Image* backing = _backing.Get();
    const ember::Text* label = _label.Get();
    if (!backing || !label) return;
    backing->SetAlpha(label->GetColor().a * _backingOpacity);
    if (backing->Object().ActiveSelf() != label->Object().ActiveSelf()) backing->Object().SetActive(label->Object().ActiveSelf());
}

void TutorNudge::Nudge() {
    ++_nudges;
    if (Bumper* bumper = _bumper.Get()) bumper->Bump();
    Vibrate(ember::HapticPattern::Soft);
    _handTime = 0; // the hand starts its stroke again with the pop
}

void TutorNudge::MoveHand(float direction) {
    ember::Transform* hand = _hand.Get();
    if (!hand || _handPeriod <= 0) return;
    _handTime += ember::Time().deltaTime;
    while (_handTime >= _handPeriod) _handTime -= _handPeriod;
    // A stroke over the first 60 % of the period, easing out as a finger does, then a
    // quick return while the finger is lifted.
    const float u = _handTime / _handPeriod;
    float along = 0;
    if (u < 0.6f) {
        const float s = u / 0.6f;
        along = 1 - (1 - s) * (1 - s);
    } else if (u < 0.8f) {
        along = 1 - (u - 0.6f) / 0.2f;
    }
    ember::Vec3 p = hand->LocalPosition();
    p.x = _handRestX + direction * (along - 0.5f) * _handTravel;
    hand->SetLocalPosition(p);
}

void TutorNudge::RestHand() {
    ember::Transform* hand = _hand.Get();
    if (!hand) return;
    ember::Vec3 p = hand->LocalPosition();
    p.x = _handRestX;
    hand->SetLocalPosition(p);
}

EMBER_REGISTER_COMPONENT(TutorNudge);

} // namespace emberlane
