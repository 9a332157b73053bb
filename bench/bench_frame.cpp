// The cost of one running frame of a level played from a real input script: the test
// level with its golden script (BM_TestLevelFrame) and every shipped level with the
// script its autopilot plays (BM_LevelFrame/N, N its build index), and how many heap
// allocations those frames make (a counter, never asserted); and a whole run of the
// test level from its load, as the runner plays it, in simulated seconds per wall
// second.
//
// A timed frame is one of a run as a player has it: a fresh session, the level loaded
// and its script playing from the start tap, timed from the end of the first second of
// game time to the end of the script (the finish and its mini-game included). When a
// run is over, the next starts untimed, from a fresh session, so no frame of the start
// screen or of a finished level is measured. Allocations are the program's own count
// (src/app/CountingNew.cpp, linked into this benchmark as into the game), in the timed
// frames only.
#include "app/autoplay/LevelRun.hpp"
#include "app/core/GameSession.hpp"
#include "app/core/HeapCount.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/BuildList.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 0.02f;
constexpr int kSettlingFrames = 50; // the first second of game time: the start tap, the first pools
constexpr const char* kAssets = EMBERLANE_BENCH_ASSETS;
constexpr const char* kTestLevel = EMBERLANE_BENCH_ASSETS "/scenes/test_level.json";

// What a run plays: a scene (a build index, or the test level's file), its script and
// how many frames the script lasts.
struct Played {
    int buildIndex = -1; // -1: the test level's file
    std::vector<ember::InputEvent> script;
    long frames = 0;
    std::string error;
};

// The autopilot's script for a level, played once per program and kept.
const Played& PlayedLevel(int buildIndex) {
    static std::map<int, Played> played;
    auto [it, fresh] = played.try_emplace(buildIndex);
    Played& p = it->second;
    if (!fresh) return p;
    p.buildIndex = buildIndex;
    if (buildIndex < 0) {
        p.script = ember::LoadInputScript(EMBERLANE_BENCH_DATA "/test_level/to_the_end.txt");
        p.frames = 2000; // the golden run: 40 s of game time
        return p;
    }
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

// One run from its load, on in-memory platform services.
struct Run {
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ScriptedInput input;
    emberlane::GameSession session;

    Run(const Played& played, uint64_t seed)
        : input(played.script), session({settings, log, analytics, haptics, input}, seed, kAssets) {}
    bool Start(const Played& played) {
        ember::Engine& engine = session.Engine();
        engine.SetFixedDeltaTime(kDt);
        return played.buildIndex < 0 ? session.StartFile(kTestLevel) : session.Start(played.buildIndex);
    }
};

std::size_t Allocations() { return emberlane::HeapAllocationsSoFar().value_or(0); }

void RunningFrames(benchmark::State& state, int buildIndex) {
    const Played& played = PlayedLevel(buildIndex);
    if (!played.error.empty()) {
        state.SkipWithError(played.error.c_str());
        return;
    }
    std::optional<Run> run;
    long frame = 0;
    std::size_t untimedAllocations = 0;
    // A fresh run, past its first second.
    const auto begin = [&] {
        const std::size_t before = Allocations();
        run.reset();
        run.emplace(played, 1);
        if (!run->Start(played)) return false;
        for (frame = 0; frame < kSettlingFrames; ++frame) run->session.Engine().Frame(kDt);
        untimedAllocations += Allocations() - before;
        return true;
    };
    if (!begin()) {
        state.SkipWithError("the level did not load");
        return;
    }
    untimedAllocations = 0;
    const std::size_t before = Allocations();
    long timed = 0;
    for (auto _ : state) {
        run->session.Engine().Frame(kDt);
        ++timed;
        if (++frame == played.frames) {
            state.PauseTiming();
            begin();
            state.ResumeTiming();
        }
    }
    const std::size_t allocations = Allocations() - before - untimedAllocations;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(timed));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations));
}

void BM_TestLevelFrame(benchmark::State& state) { RunningFrames(state, -1); }
void BM_LevelFrame(benchmark::State& state) { RunningFrames(state, static_cast<int>(state.range(0))); }

// The golden run: the test level with its script to the end, 40 s of game time, load included.
void BM_WholeTestLevel(benchmark::State& state) {
    const Played& played = PlayedLevel(-1);
    double simulated = 0;
    for (auto _ : state) {
        Run run(played, 1);
        if (!run.Start(played)) {
            state.SkipWithError("the test level did not load");
            return;
        }
        for (long i = 0; i < played.frames; ++i) run.session.Engine().Frame(kDt);
        simulated += static_cast<double>(played.frames) * kDt;
    }
    state.counters["simulated_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

// Every level of the build list (index 0 is the transfer scene).
int LevelCount() {
    try {
        return ember::BuildList::Load(std::string(kAssets) + "/build.json").Count() - 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_frame: %s\n", e.what());
        return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!emberlane::HeapAllocationsSoFar()) {
        std::fprintf(stderr, "bench_frame: built without the program's allocation counter\n");
        return 2;
    }
    benchmark::RegisterBenchmark("BM_TestLevelFrame", BM_TestLevelFrame)->Iterations(4000);
    for (int level = 1; level <= LevelCount(); ++level)
        benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)->Arg(level)->Iterations(4000);
    benchmark::RegisterBenchmark("BM_WholeTestLevel", BM_WholeTestLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
