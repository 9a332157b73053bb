/*
 * Couples the engine's pause flag with the pause screen's visibility. The flag is kept only in the
 * engine, so IsPaused also reports a pause set elsewhere.
 */
#include "game/ui/PauseMenu.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"

namespace emberlane {

void PauseMenu::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_screen", _screen); }

void PauseMenu::VisitOperations(ember::OperationVisitor& v) {
    v("Pause", [this] { Pause(); });
    v("Resume", [this] { Resume(); });
}

bool PauseMenu::IsPaused() const { return ember::Engine::Current().Paused(); }

// Without a screen the engine still pauses, leaving nothing to tap for Resume.
void PauseMenu::Pause() {
    if (ember::GameObject* screen = _screen.Get()) screen->SetActive(true);
    ember::Engine::Current().SetPaused(true);
}

void PauseMenu::Resume() {
    if (ember::GameObject* screen = _screen.Get()) screen->SetActive(false);
    ember::Engine::Current().SetPaused(false);
}

// Clears the pause whoever set it, and skips this when no engine is current.
void PauseMenu::OnDestroy() {
    // Never leave the engine paused behind a menu that is gone.
    if (ember::Engine::HasCurrent()) ember::Engine::Current().SetPaused(false);
}

EMBER_REGISTER_COMPONENT(PauseMenu);

} // namespace emberlane
