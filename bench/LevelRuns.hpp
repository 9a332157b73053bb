#pragma once
// What the benchmarks that play levels share: how many levels the build list has, the
// script each level's autopilot plays (played once per program and kept), and a run of
// a session on in-memory platform services.
#include "app/autoplay/LevelRun.hpp"
#include "app/core/GameSession.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/BuildList.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr float kDt = 0.02f;
constexpr const char* kAssets = EMBERLANE_BENCH_ASSETS;

// The levels of the build list (index 0 is the transfer scene, the levels follow it);
// 0, with the reason on standard error under the program's name, when it cannot be read.
inline int LevelCount(const char* program) {
    try {
        return ember::BuildList::Load(std::string(kAssets) + "/build.json").Count() - 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 0;
    }
}

// An input script and how many frames of kDt it lasts; `error` says why there is none.
struct Played {
    std::vector<ember::InputEvent> script;
    long frames = 0;
    std::string error;
};

// The script the autopilot plays to win a level of the build list.
inline const Played& AutopilotScript(int buildIndex) {
    static std::map<int, Played> played;
    auto [it, fresh] = played.try_emplace(buildIndex);
    Played& p = it->second;
    if (!fresh) return p;
    emberlane::LevelRunSetup setup;
    setup.assets = kAssets;
    setup.buildIndex = buildIndex;
    setup.dt = kDt;
    const emberlane::LevelRunResult r = emberlane::PlayLevel(setup);
    if (r.outcome == emberlane::LevelRunResult::Outcome::Failed) {
        p.error = r.error;
        return p;
    }
    p.script = ember::ParseInputScript(r.script, "autopilot script");
    p.frames = std::lround(static_cast<double>(r.ranSeconds) / static_cast<double>(kDt));
    return p;
}

// One session playing a script as `emberlane sim` plays it: settings in memory, haptics
// and analytics calls dropped (keeping a list of them would allocate in frames the game
// does not), sound and music on (the defaults).
struct Run {
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::QuietAnalytics analytics;
    ember::SilentHaptics haptics;
    ember::ScriptedInput input;
    emberlane::GameSession session;

    explicit Run(const std::vector<ember::InputEvent>& script, uint64_t seed = 1)
        : input(script), session({settings, log, analytics, haptics, input}, seed, kAssets) {}
};

} // namespace bench
