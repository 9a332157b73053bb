#pragma once
// The transfer scene's one job: a moment after it loads, pick the level scene for the
// current level number and load it. Level n plays scene n up to _maxLevel; past that a
// scene is drawn from the repeat range, never the one the player has just left.
// _maxLevel left out (or 0) means the last scene of the build list, so a level added
// to the build list is played without touching the transfer scene.
#include "engine/routines/Routine.hpp"
#include "engine/scene/BuildList.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace emberlane {

class SceneTransition;

class TransferScene1 final : public ember::Component {
    EMBER_COMPONENT(TransferScene1)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // The build index for `level`, drawing from the repeat range past the last level with
    // `previous` excluded. When the range holds nothing but `previous`, that scene is
    // played again rather than drawing forever.
    int32_t ChooseBuildIndex(int32_t level, int32_t previous) const;
    int32_t ChosenBuildIndex() const { return _currentLevel; }
    // The last level scene the chain plays in order: _maxLevel when the scene sets it,
    // else the build list's last index (1 when the list has no level scene at all).
    int32_t LastLevel(const ember::BuildList& builds) const;

protected:
    void Start() override;

private:
    ember::Routine StartDelay();

    ember::Ref<SceneTransition> _sceneTransition;
    int32_t _currentLevel = 0;
    int32_t _minLevel = 1;
    int32_t _maxLevel = kToTheLastLevel;

    static constexpr int32_t kToTheLastLevel = 0;
};

} // namespace emberlane
