#pragma once
// Knows the current level number, writes it on the level label, and performs the two
// ways out of a level scene: on to the next level (through the transfer scene) and the
// same level again. Both announce END_GAME, wait, then load. One per scene.
#include "engine/routines/Routine.hpp"
#include "game/core/MonoSingleton.hpp"

#include <cstdint>

namespace ember {
class Text;
} // namespace ember

namespace emberlane {

class VariablesSaver;

class SceneTransition final : public MonoSingleton<SceneTransition> {
    EMBER_COMPONENT(SceneTransition)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void VisitOperations(ember::OperationVisitor& v) override;

    int32_t GetCurrentLevel() const { return _currentLevel; }
    // The stored previous level, read from the store.
    int32_t GetPreviousLevel();

    // Stores the next level and the build index being left, then goes to the transfer
    // scene. The number held here stays: the next scene reads the new one.
    void TransferToNextlevel();
    // Reloads the active scene; stores nothing.
    void Restart();
    // At once, without a message or a wait.
    void LoadCurrentLevel();
    void LoadChosenLevel(int32_t buildIndex);

protected:
    void Start() override;

private:
    ember::Routine WaitingBeforeTransfer(int32_t sceneIndex);

    int32_t _currentLevel = 0;
    ember::Ref<ember::Text> _levelText;
    ember::Ref<VariablesSaver> _saver;
    bool _isTransferScene = false;
    float _waitBeforeTransfere = 1;
};

} // namespace emberlane
