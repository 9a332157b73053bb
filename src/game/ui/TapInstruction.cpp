#include "game/ui/TapInstruction.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/finish/Finisher.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

#include <algorithm>

namespace emberlane {

void TapInstruction::VisitFields(ember::FieldVisitor& v) {
    v("_hider", _hider);
    v("_hand", _hand);
    v("_tapPeriod", _tapPeriod);
    v("_tapDepth", _tapDepth);
}

void TapInstruction::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_hider", _hider);
}

void TapInstruction::Start() {
    // The finish lives in the level, the HUD in a prefab of its own: the level's one
    // finisher is the one whose taps count.
    _finisher = ember::Ref<Finisher>(ember::Engine::Current().ActiveScene().FindFirstActive<Finisher>());
    if (const ember::Transform* hand = _hand.Get()) _handRestY = hand->LocalPosition().y;
}

void TapInstruction::Update() {
    const Finisher* finisher = _finisher.Get();
    if (_hidePending) {
        // A hide asked for while the fade-in still runs would be dropped: it waits.
        ShowNHideOpacity* hider = _hider.Get();
        if (!hider || !hider->IsFading()) {
            _hidePending = false;
            if (hider) hider->Hide(false);
        }
    }
    if (!finisher || _phase == Phase::Done) return;
    if (_phase == Phase::Waiting) {
        if (!finisher->TapsCount()) return;
        _phase = Phase::Showing;
        _handTime = 0;
        if (ShowNHideOpacity* hider = _hider.Get()) hider->Show(false);
    }
    // The first counted tap, or a mini-game that ended without one, ends the lesson.
    if (finisher->CountedTaps() > 0 || !finisher->TapsCount()) {
        _phase = Phase::Done;
        _hidePending = true;
        Update();
        return;
    }
    MoveHand();
}

void TapInstruction::MoveHand() {
    ember::Transform* hand = _hand.Get();
    if (!hand || _tapPeriod <= 0) return;
    _handTime += ember::Time().deltaTime;
    while (_handTime >= _tapPeriod) _handTime -= _tapPeriod;
    // A quick press in the first quarter of the period, a slower lift over the next.
    const float u = _handTime / _tapPeriod;
    const float dip = u < 0.25f ? u / 0.25f : std::max(0.0f, 1.0f - (u - 0.25f) / 0.35f);
    ember::Vec3 p = hand->LocalPosition();
    p.y = _handRestY - _tapDepth * dip;
    hand->SetLocalPosition(p);
}

EMBER_REGISTER_COMPONENT(TapInstruction);

} // namespace emberlane
