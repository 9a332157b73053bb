#include "game/run/FogChanger.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"

#include <algorithm>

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
    (void)ember::Engine::Current().Routines().Start(Changing());
}

// Time first, then the value: the first step already moves and the last one, with the
// elapsed time at or past the duration, writes the end value exactly.
ember::Routine FogChanger::Changing() {
    ember::SceneLook& look = ember::Engine::Current().ActiveScene().Look();
    const float start = look.fogEnd;
    float t = 0;
    while (t < _changeTime) {
        t += ember::Time().deltaTime;
        look.fogEnd = start + (_endValue - start) * std::clamp(t / _changeTime, 0.0f, 1.0f);
        co_await ember::NextFrame{};
    }
}

EMBER_REGISTER_COMPONENT(FogChanger);

} // namespace emberlane
