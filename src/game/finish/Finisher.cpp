#include "game/finish/Finisher.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/FinishLanternControl.hpp"
#include "game/ui/UIManager.hpp"

#include <algorithm>

namespace emberlane {

using ember::Engine;

void Finisher::VisitFields(ember::FieldVisitor& v) {
    v("_lanternControl", _lanternControl);
    v("_fireEndPoint", _fireEndPoint);
    v("_decaySpeed", _decaySpeed);
    v("_addAmount", _addAmount);
    v("_currentDecayProgress", _currentDecayProgress);
    v("_miniGameDuration", _miniGameDuration);
    v("_flyingTime", _flyingTime);
    v("_yFlyCruve", _yFlyCruve);
}

void Finisher::VisitNeeds(ember::SceneNeeds& n) const {
    // The mini-game starts when the flame lands there: without it the finish never ends.
    n.Reference("_fireEndPoint", _fireEndPoint);
}

void Finisher::VisitOperations(ember::OperationVisitor& v) {
    v("PreventDecay", [this] { PreventDecay(); });
}

void Finisher::Start() {
    // The lantern shows the start value before the run gets here.
    if (FinishLanternControl* lantern = _lanternControl.Get()) lantern->SetPercent(_currentDecayProgress);
}

void Finisher::StartFinisher(ember::Transform& fire) {
    // The flame leaves the lane follower it rode: the followers run on to the end of
    // their spline, and a flame still hanging from one would drift off the end point.
    fire.SetParent(nullptr, true);
    if (ember::Transform* end = _fireEndPoint.Get())
        (void)Engine::Current().Routines().Start(FireFlying(fire, *end), ember::BoundTo{fire, *end, *this});
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::FINISH_GAME_START));
}

ember::Routine Finisher::FireFlying(ember::Transform& fire, ember::Transform& end) {
    const ember::Vec3 from = fire.Position();
    // x and z go straight to the end point, read anew every frame; the height follows
    // the curve unclamped, so a curve above 1 arcs the flame over the end point.
    ember::TweenOptions flight;
    flight.clamp = false;
    flight.writeEnd = false;
    co_await ember::tween::Steps(
        _flyingTime,
        [&](float u) {
            const ember::Vec3 e = end.Position();
            const float k = std::min(u, 1.0f);
            fire.SetPosition({from.x + (e.x - from.x) * k, from.y + (e.y - from.y) * _yFlyCruve.Evaluate(u),
                              from.z + (e.z - from.z) * k});
        },
        flight);
    fire.SetPosition(end.Position());
    EnableMiniGame();
}

void Finisher::EnableMiniGame() {
    (void)Engine::Current().Routines().Start(MiniGame(), ember::BoundTo{*this});
}

void Finisher::PreventDecay() { _currentDecayProgress += _addAmount; }

ember::Routine Finisher::MiniGame() {
    FinishLanternControl* lantern = _lanternControl.Get();
    if (lantern) lantern->EnableFire();
    UIManager* ui = UIManager::Instance();
    co_await ember::Seconds{ui ? ui->ShowFinishScreen() : 0.0f};

    // Taps count from the panel's arrival on, in the frame they happen.
    Engine::Current()
        .EveryUpdate()
        .Where([] { return Engine::Current().Input().Pointer().pressed; })
        .Subscribe([this] {
            _currentDecayProgress += _addAmount;
            ++_countedTaps;
        })
        .AddTo(_disposables);

    float time = 0;
    const int count = static_cast<int>(_miniGameDuration);
    int minus = 0;
    ui = UIManager::Instance();
    if (ui) ui->SetFinishNumber(count - minus);

    // The time is tested before it is advanced: the game lasts its duration plus at
    // most one frame, and the verdict is the progress when the loop stops.
    while (time < _miniGameDuration && _currentDecayProgress > 0 && _currentDecayProgress < 1) {
        const float dt = ember::Time().deltaTime;
        time += dt;
        _currentDecayProgress -= _decaySpeed * dt;
        const int k = minus + 1;
        ui = UIManager::Instance();
        if (time > static_cast<float>(k) && k < count) {
            minus = k;
            if (ui) ui->SetFinishNumber(count - k);
        }
        if ((lantern = _lanternControl.Get())) lantern->SetPercent(_currentDecayProgress);
        if (ui) ui->FinishSliderSet(_currentDecayProgress);
        co_await ember::NextFrame{};
    }

    if ((lantern = _lanternControl.Get())) lantern->SetPercent(_currentDecayProgress);
    _disposables.Dispose();
    if ((ui = UIManager::Instance())) (void)ui->HideFinishScreen();

    const bool won = _currentDecayProgress > 0 && _currentDecayProgress < 1;
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won)));
    if (won) {
        if ((lantern = _lanternControl.Get())) lantern->FlyHigh();
        co_await ember::Seconds{4.5f};
    } else {
        co_await ember::Seconds{2.0f};
    }
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::FINISH_SCREEN_SHOW));
}

EMBER_REGISTER_COMPONENT(Finisher);

} // namespace emberlane
