#include "game/flow/TransferScene1.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/flow/SceneTransition.hpp"

#include <string>

namespace emberlane {

void TransferScene1::VisitFields(ember::FieldVisitor& v) {
    v("_sceneTransition", _sceneTransition);
    v("_currentLevel", _currentLevel);
    v("_minLevel", _minLevel);
    v("_maxLevel", _maxLevel);
}

void TransferScene1::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_sceneTransition", _sceneTransition);
    n.Rule(_minLevel >= 1, "_minLevel",
           "the repeat range starts at " + std::to_string(_minLevel) + ", but level scenes start at build index 1");
    const ember::BuildList& builds = n.Builds();
    const int count = builds.Count();
    n.Rule(_maxLevel >= 0, "_maxLevel",
           "the last level scene is " + std::to_string(_maxLevel) + "; leave it out (or 0) to play to the build list's end");
    n.Rule(_maxLevel < count, "_maxLevel",
           "the repeat range " + std::to_string(_minLevel) + " to " + std::to_string(_maxLevel) +
               " runs past the build list, which " + builds.DescribeIndexes());
    // A level scene past the last level is never played: the chain goes from it to the
    // repeat range. Name the scenes so the designer sees which one they just added.
    const int32_t last = LastLevel(builds);
    if (_maxLevel > 0 && last + 1 < count) {
        std::string never;
        for (int i = last + 1; i < count; ++i)
            never += (never.empty() ? "" : ", ") + std::to_string(i) + " (" + builds.RelativePathOf(i) + ")";
        n.Problem("_maxLevel", "the chain never plays build index " + never + ": it plays level scenes 1 to " +
                                   std::to_string(last) + "; raise _maxLevel to " + std::to_string(count - 1) +
                                   " or leave it out to play to the build list's end");
    }
    n.Rule(_minLevel <= last, "_minLevel",
           "the repeat range " + std::to_string(_minLevel) + " to " + std::to_string(last) + " holds no scene");
}

int32_t TransferScene1::LastLevel(const ember::BuildList& builds) const {
    if (_maxLevel != kToTheLastLevel) return _maxLevel;
    return builds.Count() > 1 ? builds.Count() - 1 : 1;
}

void TransferScene1::Start() {
    // `check` names the missing reference; without it there is no level to move on to.
    if (!_sceneTransition) {
        ember::GameLog().Error("TransferScene1: _sceneTransition names no SceneTransition; staying in this scene");
        return;
    }
    (void)StartRoutine(StartDelay());
}

namespace {
// How long the transfer scene stands before it loads the level. Not a scene setting:
// by then the transfer scene's SceneTransition has read the current level at its first
// frame, and a shorter wait could read the level before it is known.
constexpr float kStartDelay = 0.3f;
} // namespace

ember::Routine TransferScene1::StartDelay() {
    co_await ember::Seconds{kStartDelay};
    ember::GameLog().Info("Starting transfer scene...");
    const int32_t level = _sceneTransition->GetCurrentLevel();
    // The previous level is read only when a draw needs it.
    const int32_t last = LastLevel(ember::Engine::Current().GetBuildList());
    _currentLevel = level >= 1 && level <= last ? level
                                                      : ChooseBuildIndex(level, _sceneTransition->GetPreviousLevel());
    ember::GameLog().Info("Next level will be " + std::to_string(_currentLevel));
    _sceneTransition->LoadChosenLevel(_currentLevel);
}

int32_t TransferScene1::ChooseBuildIndex(int32_t level, int32_t previous) const {
    // A stored level below 1 (a hand-edited or damaged store) names no level scene;
    // build index 0 is this transfer scene, which would load itself for ever.
    if (level < 1) return 1;
    const int32_t last = LastLevel(ember::Engine::Current().GetBuildList());
    if (level <= last) return level;
    // A range of one scene (or a misconfigured empty one) leaves no other choice: the
    // repeat is allowed, so the transfer scene can never hang here.
    if (last <= _minLevel) return _minLevel;
    const int32_t end = last + 1; // the random range excludes its end
    auto& rng = ember::Engine::Current().Rng();
    // With two or more scenes in the range at least one differs from `previous`, so
    // this ends; each other scene is equally likely.
    int32_t pick = rng.Range(_minLevel, end);
    while (pick == previous) pick = rng.Range(_minLevel, end);
    return pick;
}

EMBER_REGISTER_COMPONENT(TransferScene1);

} // namespace emberlane
