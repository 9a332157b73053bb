#include "game/run/FogChanger.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

void FogChanger::Start() {
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage& m) { Activate(m.data.ToBool()); })
        .AddTo(*this);
}

void FogChanger::Activate(bool isWin) {
    if (!isWin) return;
    Object().SetActive(true);
    // On the shared runner, so switching this object off does not stop the change; bound
    // to it, so a scene load (which destroys it) does not let it write the next scene's fog.
    (void)ember::Engine::Current().Routines().Start(Changing(), ember::BoundTo{Object()});
}

// Time first, then the value: the first step already moves and the last one, with the
// elapsed time at or past the duration, writes the end value exactly; nothing after it.
ember::Routine FogChanger::Changing() {
    ember::SceneLook& look = ember::Engine::Current().ActiveScene().Look();
    co_await ember::tween::Value(look.fogEnd, _endValue, _changeTime, [&look](float v) { look.fogEnd = v; },
                                 {.writeEnd = false});
}

EMBER_REGISTER_COMPONENT(FogChanger);

} // namespace emberlane
