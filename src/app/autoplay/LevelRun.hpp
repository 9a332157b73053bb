#pragma once
// One level played by the autopilot in a headless session, start to finish: the
// outcome, what the report needs (lowest fire, tightest reaction window, coins, the
// level's length in seconds) and the input script it played.
#include "app/autoplay/Autopilot.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace emberlane {

struct LevelRunSetup {
    std::string assets;
    std::optional<std::string> scene; // a scene file; otherwise `buildIndex` of the build list
    int buildIndex = 1;
    uint64_t seed = 1;
    float dt = 1.0f / 50.0f;
    float maxSeconds = 300;
    Autopilot::Options pilot;
    std::FILE* trace = nullptr;
};

struct LevelRunResult {
    enum class Outcome { Won, Lost, NoFinish, TimedOut, Failed };
    Outcome outcome = Outcome::Failed;
    std::string error;          // why it Failed (a scene that does not load)
    std::string sceneName;      // the level's own name, as its scene file gives it
    Autopilot::Stats stats;
    float levelSeconds = 0;     // from the start to the finish (or to the loss)
    int coinsPlaced = 0;
    int coinsTaken = 0;
    int hits = 0;               // rocks and nests run into
    float ranSeconds = 0;       // game time of the whole run, for a replay
    std::string script;
};

const char* OutcomeName(LevelRunResult::Outcome outcome);

LevelRunResult PlayLevel(const LevelRunSetup& setup);

} // namespace emberlane
