/*
 * Carries the level number from the saved store to the label and the scene loads. Start must run
 * first, since it fetches the saver and the number the other methods use. Leaving a level goes
 * through one routine that announces the end, waits and loads; the two Load methods jump directly.
 */
#include "game/flow/SceneTransition.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/VariablesSaver.hpp"

#include <string>

namespace emberlane {

void SceneTransition::VisitFields(ember::FieldVisitor& v) {
    v("_levelText", _levelText);
    v("_saver", _saver);
    v("_isTransferScene", _isTransferScene);
    v("_waitBeforeTransfere", _waitBeforeTransfere);
}

void SceneTransition::VisitNeeds(ember::SceneNeeds& n) const {
    n.Singleton<VariablesSaver>("to read and store the level");
    if (!_isTransferScene) n.Reference("_levelText", _levelText);
}

void SceneTransition::VisitOperations(ember::OperationVisitor& v) {
    v("TransferToNextlevel", [this] { TransferToNextlevel(); });
    v("Restart", [this] { Restart(); });
    v("LoadCurrentLevel", [this] { LoadCurrentLevel(); });
}

void SceneTransition::Start() {
    _saver = VariablesSaver::Instance();
    // `check` names the missing saver; the game plays on from the first level, unsaved.
    if (!_saver) ember::GameLog().Error("SceneTransition: the scene has no VariablesSaver; playing from level 1, unsaved");
    _currentLevel = _saver ? _saver->GetCurrentLevel() : 1;
    ember::GameLog().Info("Current level from SceneTransition: " + std::to_string(_currentLevel));
    if (!_isTransferScene && _levelText) _levelText->SetText("LEVEL " + std::to_string(_currentLevel));
}

// Without a saver this gives 0, the transfer scene's index, which excludes nothing from a repeat
// range starting at 1.
int32_t SceneTransition::GetPreviousLevel() { return _saver ? _saver->GetPreviousLevel() : 0; }

void SceneTransition::TransferToNextlevel() {
    // The second value is a build index, not a level number, so TransferScene1's draw can exclude
    // the scene just left: level 12 played in scene 4 stores 13 and 4.
    if (_saver) _saver->ChangeLevel(_currentLevel + 1, ember::Engine::Current().ActiveScene().BuildIndex());
    (void)StartRoutine(WaitingBeforeTransfer(0));
}

void SceneTransition::Restart() {
    (void)StartRoutine(WaitingBeforeTransfer(ember::Engine::Current().ActiveScene().BuildIndex()));
}

ember::Routine SceneTransition::WaitingBeforeTransfer(int32_t sceneIndex) {
    ember::Bus().Publish(GameMessage(this, GameMessage::Type::END_GAME));
    // Must outlast the transition fader's fade-in, or the load begins before the cover is
    // complete; the defaults are 1 second against 0.3.
    co_await ember::Seconds{_waitBeforeTransfere};
    ember::Engine::Current().LoadScene(sceneIndex);
}

void SceneTransition::LoadCurrentLevel() { ember::Engine::Current().LoadScene(_currentLevel); }

void SceneTransition::LoadChosenLevel(int32_t buildIndex) { ember::Engine::Current().LoadScene(buildIndex); }

EMBER_REGISTER_COMPONENT(SceneTransition);

} // namespace emberlane
