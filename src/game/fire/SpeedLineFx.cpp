/*
 * Switches one particle effect on and off from two message streams, the keeper's rage messages and
 * the game's finish messages. Play and Stop check the effect's state first, so the handlers can
 * call them in whatever order the messages arrive.
 */
#include "game/fire/SpeedLineFx.hpp"

#include "engine/Engine.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"

namespace emberlane {

void SpeedLineFx::VisitFields(ember::FieldVisitor& v) { v("_speedLineFx", _speedLineFx); }

void SpeedLineFx::Start() {
    using Type = FireMessage::Type;
    using GameType = GameMessage::Type;
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == Type::RAGE_START && SenderCarries<FireKeeper>(m); })
        .Subscribe([this](const FireMessage&) { Play(); })
        .AddTo(*this);
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == Type::RAGE_END && SenderCarries<FireKeeper>(m); })
        .Subscribe([this](const FireMessage&) { Stop(); })
        .AddTo(*this);
    // The finish ends the lines even while rage mode still runs.
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) {
            // The keeper's rage routine goes on burning the fire down after the finish begins, so
            // RAGE_END can still follow and call Stop again.
            return m.type == GameType::FINISH_GAME_START || m.type == GameType::FINISH_GAME_FINISH;
        })
        .Subscribe([this](const GameMessage&) { Stop(); })
        .AddTo(*this);
}

void SpeedLineFx::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_speedLineFx", _speedLineFx);
}

void SpeedLineFx::Play() {
    ember::ParticleEffect* fx = _speedLineFx.Get();
    if (fx && !fx->IsPlaying()) fx->Play();
}

void SpeedLineFx::Stop() {
    ember::ParticleEffect* fx = _speedLineFx.Get();
    // Makes a repeated Stop harmless, for instance when both finish messages arrive and the effect
    // has already stopped.
    if (fx && !fx->IsStopped()) fx->Stop();
}

EMBER_REGISTER_COMPONENT(SpeedLineFx);

} // namespace emberlane
