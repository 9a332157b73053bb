/*
 * Connects the HUD's panels and widgets to the rest of the game by two routes. Start subscribes to
 * the message bus, and its handlers slide panels in or out as the game changes phase; the
 * remaining methods are direct calls that pass straight to one widget. No phase or pending request
 * is stored here, so what is on screen depends on the widgets alone. Each widget reference is
 * resolved at the moment of use, and an empty one turns the call into a no-op.
 */
#include "game/ui/UIManager.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/FinishCounter.hpp"
#include "game/ui/FinishSlider.hpp"
#include "game/ui/FlyNBumpController.hpp"
#include "game/ui/ShowNHideMove.hpp"

namespace emberlane {

void UIManager::VisitFields(ember::FieldVisitor& v) {
    v("_startScreen", _startScreen);
    v("_fireScreen", _fireScreen);
    v("_flyingCoins", _flyingCoins);
    v("_levelScreen", _levelScreen);
    v("_moneyScreen", _moneyScreen);
    v("_finishScreen", _finishScreen);
    v("_finishSlider", _finishSlider);
    v("_finishCounter", _finishCounter);
}

// Only the coin controller is declared as a need; the other seven references are not reported
// here.
void UIManager::VisitNeeds(ember::SceneNeeds& n) const {
    // A picked coin brings its money only by flying to the counter.
    n.Reference("_flyingCoins", _flyingCoins);
}

void UIManager::Start() {
    using GameType = GameMessage::Type;
    // The handlers capture this, so each subscription is handed to the component with AddTo. The
    // durations returned by Show and Hide are discarded because nothing here waits for a panel.
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameType::START_GAME; })
        .Subscribe([this](const GameMessage&) {
            // All four in the same frame: the start screen leaves while the others come in.
            if (ShowNHideMove* s = _startScreen.Get()) (void)s->Hide(false);
            if (ShowNHideMove* s = _fireScreen.Get()) (void)s->Show(false);
            if (ShowNHideMove* s = _levelScreen.Get()) (void)s->Show(false);
            if (ShowNHideMove* s = _moneyScreen.Get()) (void)s->Show(false);
        })
        .AddTo(*this);
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameType::FINISH_GAME_START; })
        .Subscribe([this](const GameMessage&) {
            if (ShowNHideMove* s = _fireScreen.Get()) (void)s->Hide(false);
        })
        .AddTo(*this);
    // A second, independent route to the same Hide: if both messages arrive in one run, the fire
    // panel is told to hide twice.
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) {
            if (ShowNHideMove* s = _fireScreen.Get()) (void)s->Hide(false);
        })
        .AddTo(*this);
}

void UIManager::SendCoins(ember::Vec3 sttartWorldPos, int count, bool isRemove, bool isScreenPoint) {
    if (FlyNBumpController* c = _flyingCoins.Get()) c->SendFlyObjects(sttartWorldPos, count, isRemove, isScreenPoint);
}

// The returned time lets a caller wait for the panel; without a panel it is 0, so there is nothing
// to wait for.
float UIManager::ShowFinishScreen() {
    ShowNHideMove* s = _finishScreen.Get();
    return s ? s->Show(false) : 0.0f;
}

float UIManager::HideFinishScreen() {
    ShowNHideMove* s = _finishScreen.Get();
    return s ? s->Hide(false) : 0.0f;
}

void UIManager::FinishSliderSet(float percent) {
    if (FinishSlider* s = _finishSlider.Get()) s->SetArrow(percent);
}

void UIManager::SetBumper(ember::Ref<Bumper> bumper) {
    if (FlyNBumpController* c = _flyingCoins.Get()) c->SetBumper(bumper);
}

// Without a controller the value is dropped, not kept for a later one.
void UIManager::SetSendDelay(float time) {
    if (FlyNBumpController* c = _flyingCoins.Get()) c->SetSendDelay(time);
}

void UIManager::SetFinishNumber(int number) {
    if (FinishCounter* c = _finishCounter.Get()) c->SetNumber(number);
}

EMBER_REGISTER_COMPONENT(UIManager);

} // namespace emberlane
