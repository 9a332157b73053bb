#include "game/fire/FireKeeper.hpp"

#include "engine/Engine.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/Obstacle.hpp"
#include "game/ui/Bumper.hpp"

#include <algorithm>

namespace emberlane {

using ember::Engine;

void FireKeeper::VisitFields(ember::FieldVisitor& v) {
    v("_startFireValue", _startFireValue);
    v("_fireDecaySpeed", _fireDecaySpeed);
    v("_fireTransform", _fireTransform);
    v("_maxScale", _maxScale);
    v("_minScale", _minScale);
    v("_rageFire", _rageFire);
    v("_decreaseFX", _decreaseFX);
    v("_color", _color);
    v("_bumper", _bumper);
}

void FireKeeper::Start() {
    _bumper = GetComponent<Bumper>();
    _currentFireVlaue.SetValue(_startFireValue);
    ActulizeLook();

    auto& bus = ember::Bus();
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
        .Subscribe([this](const GameMessage&) {
            StartGame();
            ember::Bus().Publish(CompletionProgressMessage(this, CompletionProgressMessage::Type::PLAYER_TRANSFORM,
                                                           Payload::Object(GetTransform())));
        })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) {
            return m.type == FireMessage::Type::INCREASE_FIRE && SenderCarries<Lantern>(m);
        })
        .Subscribe([this](const FireMessage& m) { IncreaseFireValue(m.data.ToFloat()); })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) {
            return m.type == FireMessage::Type::DECREASE_FIRE && (SenderCarries<Obstacle>(m) || SenderCarries<Lantern>(m));
        })
        .Subscribe([this](const FireMessage& m) { DecreaseFireValue(m.data.ToFloat()); })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_START; })
        .Subscribe([this](const GameMessage&) { _disposables.Clear(); })
        .AddTo(*this);

    bus.Publish(FireMessage(this, FireMessage::Type::SUBSCRIBE_FIRE, Payload::Object(_currentFireVlaue)));
}

void FireKeeper::StartGame() {
    Engine::Current().EveryUpdate().Subscribe([this] { DecayFireValue(); }).AddTo(_disposables);
}

void FireKeeper::IncreaseFireValue(float increment) {
    _currentFireVlaue.SetValue(_currentFireVlaue.Value() + increment);
    if (Bumper* bumper = _bumper.Get()) bumper->Bump();
    ActulizeLook();
}

void FireKeeper::DecreaseFireValue(float decrement) {
    _currentFireVlaue.SetValue(_currentFireVlaue.Value() - decrement);
    if (ember::ParticleEffect* fx = _decreaseFX.Get()) fx->Play();
    ActulizeLook();
}

void FireKeeper::DecayFireValue() {
    _currentFireVlaue.SetValue(_currentFireVlaue.Value() - _fireDecaySpeed * ember::Time().deltaTime);
    if (_currentFireVlaue.Value() <= 0) {
        // Emptied before publishing: a receiver that runs a frame (or a nested decay)
        // must not find the decay still subscribed and declare extinction again.
        _disposables.Clear();
        ember::Bus().Publish(FireMessage(this, FireMessage::Type::FIRE_EXTINGUISHED));
        // The shrink runs on the shared runner, bound to the flame it shrinks.
        (void)Engine::Current().Routines().Start(Extinguishing(GetTransform()), ember::BoundTo{GetTransform()});
    }
    ActulizeLook();
}

void FireKeeper::ActulizeLook() {
    const float value = std::clamp(_currentFireVlaue.Value(), 0.0f, 1.0f);
    _currentFireVlaue.SetValue(value);
    _currentScale = _minScale + (_maxScale - _minScale) * value;
    if (ember::Transform* t = _fireTransform.Get()) t->SetLocalScale({_currentScale, _currentScale, _currentScale});
    if (value == 1.0f) StartRageMode();
}

void FireKeeper::StartRageMode() {
    // The routine's first step runs inside Start and can come back here through a
    // decay step's look update before its subscription is in the bag; `_isRage`, set
    // by that first step, marks the start as already under way.
    if (_rageRoutine.Count() > 0 || _isRage) return;
    _rageRoutine.Add(Engine::Current().Routines().Start(FadingRage()));
    if (ember::GameObject* rage = _rageFire.Get()) rage->SetActive(true);
    ember::Bus().Publish(FireMessage(this, FireMessage::Type::RAGE_START));
}

ember::Routine FireKeeper::FadingRage() {
    // Hosted in `_rageRoutine`, which ends with the keeper, so `this` is safe here.
    _isRage = true;
    if (ember::Transform* t = _fireTransform.Get()) t->Object().SetActive(false);
    while (_fireTransform && _currentFireVlaue.Value() > 0.5f) {
        DecayFireValue();
        co_await ember::NextFrame{};
    }
    if (!_fireTransform) co_return; // the level is going away: end silently
    _isRage = false;
    StopRageMode();
}

void FireKeeper::StopRageMode() {
    if (ember::GameObject* rage = _rageFire.Get()) rage->SetActive(false);
    if (ember::Transform* t = _fireTransform.Get()) t->Object().SetActive(true);
    ember::Bus().Publish(FireMessage(this, FireMessage::Type::RAGE_END));
    _rageRoutine.Clear();
}

ember::Routine FireKeeper::Extinguishing(ember::Transform& flame) {
    // Shrinks to nothing over a second; the last step of the loop is already at zero.
    const ember::Vec3 start = flame.LocalScale();
    co_await ember::tween::Steps(
        1.0f, [&](float p) { flame.SetLocalScale(start * (1.0f - p)); }, {.writeEnd = false});
}

EMBER_REGISTER_COMPONENT(FireKeeper);

} // namespace emberlane
