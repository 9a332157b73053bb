/*
 * Runs one swipe lesson from trigger entry to the asked swipe. TriggerAction shows the prompt,
 * sets the slow speed, locks one direction and subscribes to swipes; SwipeCheck undoes this when
 * the right swipe comes. The subscriptions in _disposables double as the state, since IsPrompting
 * only looks at their count.
 */
#include "game/run/TutorShow.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/core/ObjectNeeds.hpp"
#include "game/run/Positioneer.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

namespace emberlane {

void TutorShow::VisitFields(ember::FieldVisitor& v) {
    v("_positioneer", _positioneer);
    v("_speedNew", _speedNew);
    v("_speedOld", _speedOld);
    v("_opacity", _opacity);
    v("_leftSwipe", _leftSwipe);
}

void TutorShow::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_opacity", _opacity);
    n.Reference("_positioneer", _positioneer);
    NeedOnObject<ember::Collider>(n, *this, "to notice the flame");
}

void TutorShow::Start() {
    Object().TriggerEnter().Subscribe([this](ember::Collider& other) { TriggerAction(other); }).AddTo(*this);
}

// No test of what entered and no once-only guard: every entry asks again and adds its
// own swipe subscription.
void TutorShow::TriggerAction(ember::Collider&) {
    _opacity->Show(false);
    _positioneer->ChangeSpeed(_speedNew);
    // Locks the way not asked for, so the asked swipe can still move the lane.
    if (_leftSwipe) _positioneer->_lockRight = true;
    else _positioneer->_lockLeft = true;
    ember::Bus()
        .Receive<InputMessage>()
        .Where([](const InputMessage& m) { return m.type == InputMessage::Type::INPUT_X_CHANGED; })
        .Subscribe([this](const InputMessage& m) { SwipeCheck(m.data.ToFloat()); })
        .AddTo(_disposables);
}

void TutorShow::SwipeCheck(float input) {
    // Zero matches neither way, although the runner takes it as a swipe to the right; the prompt
    // then stays up.
    const bool asked = _leftSwipe ? input < 0 : input > 0;
    if (!asked) return;
    _opacity->Hide(false);
    _positioneer->ChangeSpeed(_speedOld);
    // Ends every swipe subscription at once, so the same swipe reaches no other.
    _disposables.Clear();
    if (_leftSwipe) _positioneer->_lockRight = false;
    else _positioneer->_lockLeft = false;
}

EMBER_REGISTER_COMPONENT(TutorShow);

} // namespace emberlane
