/*
 * Checks the keyboard on each update and acts in the same frame. Space calls the first active
 * start button, if there is one, while Escape and Left publish the finish message. Enter and Right
 * need a live SceneTransition instance.
 */
#include "game/flow/FlowKeys.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/SceneTransition.hpp"
#include "game/flow/StartButton.hpp"

namespace emberlane::test {

void FlowKeys::Update() {
    auto& engine = ember::Engine::Current();
    const auto& input = engine.Input();
    if (input.KeyDown(ember::Key::Space))
        if (auto* start = engine.ActiveScene().FindFirstActive<StartButton>()) start->StartGame();
    // The loss is tried first, so with both keys down in one frame it is published before the win.
    for (const bool won : {false, true})
        if (input.KeyDown(won ? ember::Key::Left : ember::Key::Escape))
            ember::Bus().Publish(GameMessage(this, GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won)));
    if (input.KeyDown(ember::Key::Enter)) SceneTransition::Instance()->TransferToNextlevel();
    if (input.KeyDown(ember::Key::Right)) SceneTransition::Instance()->Restart();
}

EMBER_REGISTER_COMPONENT(FlowKeys);

} // namespace emberlane::test
