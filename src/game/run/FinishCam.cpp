#include "game/run/FinishCam.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

void FinishCam::Start() {
    // Tied to the component, not the object: it still hears the start of the finish
    // after the object has been switched off just below.
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_START; })
        .Subscribe([this](const GameMessage&) { Object().SetActive(true); })
        .AddTo(*this);
    Object().SetActive(false);
}

EMBER_REGISTER_COMPONENT(FinishCam);

} // namespace emberlane
