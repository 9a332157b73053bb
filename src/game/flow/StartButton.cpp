#include "game/flow/StartButton.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

void StartButton::StartGame() {
    if (_isClicked) return;
    // Set before publishing: a receiver that starts the game again from inside the
    // delivery (a second tap handled synchronously) must not publish a second start.
    _isClicked = true;
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::START_GAME));
}

EMBER_REGISTER_COMPONENT(StartButton);

} // namespace emberlane
