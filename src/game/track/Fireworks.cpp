#include "game/track/Fireworks.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

void Fireworks::Start() {
    // Tied to the component: it keeps listening while the object is hidden.
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage& m) { Activate(m.data.ToBool()); })
        .AddTo(*this);
    Object().SetActive(false);
}

void Fireworks::Activate(bool isWin) {
    if (isWin) Object().SetActive(true);
}

EMBER_REGISTER_COMPONENT(Fireworks);

} // namespace emberlane
