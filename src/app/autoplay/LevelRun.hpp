#pragma once
// One level played by the autopilot in a headless session, start to finish: the
// outcome, what the report needs (lowest fire, tightest reaction window, coins, the
// level's length in seconds) and the input script it played.
#include "app/autoplay/Autopilot.hpp"
#include "app/core/GameSessionHost.hpp"
#include "engine/platform/MemorySettingsStore.hpp"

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

// The headless session an autopilot plays in: settings in memory, analytics and
// haptics only recorded, the pointer moved by the autopilot as a mouse would.
struct AutopilotSession {
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    GameSessionHost host;
    // False with the reason in host.Error().
    bool Open(SessionSetup setup) {
        const auto settings = [](ember::Log&) -> std::unique_ptr<ember::SettingsStore> {
            return std::make_unique<ember::MemorySettingsStore>();
        };
        return host.Open(std::move(setup), {settings, analytics, haptics});
    }
};

LevelRunResult PlayLevel(const LevelRunSetup& setup);

} // namespace emberlane
