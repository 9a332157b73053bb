#include "game/finish/FinishTrigger.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/core/ObjectNeeds.hpp"
#include "game/finish/Finisher.hpp"

namespace emberlane {

void FinishTrigger::VisitNeeds(ember::SceneNeeds& n) const {
    NeedOnObject<ember::Collider>(n, *this, "to notice the flame");
    n.Singleton<Finisher>("to start the finish when the flame arrives");
}

void FinishTrigger::Start() {
    _finisher = ember::Ref<Finisher>(Object().GetScene().FindFirstActive<Finisher>());
    _isActivated = false;
    Object().TriggerEnter().Subscribe([this](ember::Collider& other) { TriggerAction(other); }).AddTo(*this);
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) { ExtinguishLose(); })
        .AddTo(_disposables);
    // The progress bar registered at its creation, before any first frame.
    ember::Bus().Publish(CompletionProgressMessage(this, CompletionProgressMessage::Type::END_POSITION,
                                                   ember::Payload::Object(GetTransform())));
}

void FinishTrigger::TriggerAction(ember::Collider& other) {
    if (_isActivated) return;
    _isActivated = true;
    if (Finisher* finisher = _finisher.Get()) finisher->StartFinisher(other.Object().GetTransform());
}

void FinishTrigger::ExtinguishLose() {
    // Disposed on the first delivery: the lost path runs once, however often the
    // extinction is announced.
    _disposables.Dispose();
    // On the shared runner, so switching the trigger off does not hold back the screen.
    (void)ember::Engine::Current().Routines().Start(Extinguishing(), ember::BoundTo{*this});
}

ember::Routine FinishTrigger::Extinguishing() {
    ember::GameLog().Info("Failed");
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(false)));
    co_await ember::Seconds{0.5f};
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::FINISH_SCREEN_SHOW));
}

EMBER_REGISTER_COMPONENT(FinishTrigger);

} // namespace emberlane
