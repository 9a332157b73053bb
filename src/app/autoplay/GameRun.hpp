#pragma once
// The whole game played by the autopilot in one run: from the transfer scene through
// every level of the build list, tapping Next on each win screen, recorded as a replay.
#include "app/autoplay/LevelRun.hpp"
#include "app/replay/Replay.hpp"

#include <optional>
#include <string>

namespace emberlane {

struct GameRunResult {
    int levelsWon = 0;
    int levels = 0;               // levels of the build list after the transfer scene
    std::string error;            // a scene that failed, a level lost or a run that stalled
    std::optional<Replay> replay; // the run, when it could be kept
};

// `setup.maxSeconds` bounds each level's time; its scene and build index are not used.
GameRunResult PlayGame(const LevelRunSetup& setup);

} // namespace emberlane
