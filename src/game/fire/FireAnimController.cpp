/*
 * Turns bus messages into animator parameters and one timed particle effect. Start makes the
 * subscriptions and ties them to this component; the handlers then set a bool or a trigger at
 * once, or hand a coroutine to the engine's runner when something has to happen later. The
 * parameter names are fields, so they must match those in the animator's controller.
 */
#include "game/fire/FireAnimController.hpp"

#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/track/Spark.hpp"

namespace emberlane {

void FireAnimController::VisitFields(ember::FieldVisitor& v) {
    v("_anim", _anim);
    v("_runningName", _runningName);
    v("_jumpName", _jumpName);
    v("_danceName", _danceName);
    v("_lightningFX", _lightningFX);
}

void FireAnimController::Start() {
    // Replaces whatever reference the field visitor put in _anim; without an animator on this
    // object the handlers below do nothing.
    _anim = GetComponent<ember::Animator>();

    auto& bus = ember::Bus();
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
        .Subscribe([this](const GameMessage&) { SetRunning(true); })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) { SetRunning(false); })
        .AddTo(*this);
    bus.Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_START; })
        .Subscribe([this](const GameMessage&) {
            Jump();
            // The jump trigger is set at once and the dance trigger a second later. Delaying takes
            // a reference, hence the null check before it starts.
            if (ember::Animator* anim = _anim.Get())
                (void)ember::Engine::Current().Routines().Start(Delaying(*anim, _danceName), ember::BoundTo{anim});
        })
        .AddTo(*this);
    bus.Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::SPEED_UP; })
        .Subscribe([this](const FireMessage& m) {
            // A SPEED_UP whose payload is not a SpeedModifier is ignored, as there is no duration
            // to show.
            if (const auto* modifier = m.data.As<Spark::SpeedModifier>()) Lightning(modifier->multiplyingDuration);
        })
        .AddTo(*this);
}

void FireAnimController::Jump(bool /*isStart*/) {
    if (ember::Animator* anim = _anim.Get()) anim->SetTrigger(_jumpName);
}

void FireAnimController::SetRunning(bool isRunning) {
    if (ember::Animator* anim = _anim.Get()) anim->SetBool(_runningName, isRunning);
}

void FireAnimController::Lightning(float time) {
    if (ember::ParticleEffect* fx = _lightningFX.Get())
        (void)ember::Engine::Current().Routines().Start(WaitingFX(*fx, time), ember::BoundTo{fx});
}

// Both routines run on the shared runner, bound to what they act on, and may outlive
// this component.

ember::Routine FireAnimController::Delaying(ember::Animator& anim, std::string danceName) {
    // The name came in by value, so the coroutine holds its own copy across the wait and needs
    // nothing from the component.
    co_await ember::Seconds{1.0f};
    anim.SetTrigger(danceName);
}

ember::Routine FireAnimController::WaitingFX(ember::ParticleEffect& fx, float time) {
    // The object is switched on before the wait and off after it: a time of 2 shows the effect for
    // two seconds.
    if (!fx.Object().ActiveInHierarchy()) fx.Object().SetActive(true);
    co_await ember::Seconds{time};
    if (fx.Object().ActiveInHierarchy()) fx.Object().SetActive(false);
}

EMBER_REGISTER_COMPONENT(FireAnimController);

} // namespace emberlane
