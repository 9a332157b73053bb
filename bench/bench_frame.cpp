// The cost of one simulation frame of the test level, and how many heap allocations a
// frame makes once the level runs (reported as a counter, never asserted); and a whole
// run of the test level from its load, as the runner plays it, in simulated seconds per
// wall second.
#include "app/core/GameSession.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "support/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kLevelFrames = 2000; // the golden run: 40 s of game time
constexpr const char* kTestLevel = EMBERLANE_BENCH_ASSETS "/scenes/test_level.json";

// The test level with its script to the end, on in-memory platform services.
struct TestLevelRun {
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ScriptedInput input{ember::LoadInputScript(EMBERLANE_BENCH_DATA "/test_level/to_the_end.txt")};
    emberlane::GameSession session;

    explicit TestLevelRun(uint64_t seed)
        : session({settings, log, analytics, haptics, input}, seed, EMBERLANE_BENCH_ASSETS) {}
    // False, with the benchmark marked as skipped, when the level does not load.
    bool Start(benchmark::State& state) {
        if (session.StartFile(kTestLevel)) return true;
        state.SkipWithError("the test level did not load");
        return false;
    }
};

void BM_TestLevelFrame(benchmark::State& state) {
    TestLevelRun run(3);
    if (!run.Start(state)) return;
    emberlane::GameSession& session = run.session;
    ember::Engine& engine = session.Engine();
    // Warm-up: the whole level played once, so every first (the first pickup, hop,
    // rage, flying coin) has grown the pools and lists it needs; then the level again
    // from its start, into the run: past the start tap and the first lanterns.
    for (int i = 0; i < kLevelFrames; ++i) engine.Frame(0.02f);
    session.StartFile(kTestLevel);
    for (int i = 0; i < 150; ++i) engine.Frame(0.02f);
    const std::size_t before = ember::test::AllocationsSoFar();
    std::size_t frames = 0;
    for (auto _ : state) {
        engine.Frame(0.02f);
        ++frames;
        // Once the track is done, start over so every measured frame is a running one.
        if (frames % 1000 == 0) {
            state.PauseTiming();
            session.StartFile(kTestLevel);
            for (int i = 0; i < 150; ++i) engine.Frame(0.02f);
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(ember::test::AllocationsSoFar() - before) / static_cast<double>(frames));
}

// The golden run: the test level with its script to the end, 40 s of game time.
void BM_WholeTestLevel(benchmark::State& state) {
    constexpr float kDt = 0.02f;
    constexpr int kFrames = 2000;
    double simulated = 0;
    for (auto _ : state) {
        TestLevelRun run(1);
        if (!run.Start(state)) return;
        for (int i = 0; i < kFrames; ++i) run.session.Engine().Frame(kDt);
        simulated += static_cast<double>(kFrames) * kDt;
    }
    state.counters["simulated_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_TestLevelFrame)->Iterations(900);
BENCHMARK(BM_WholeTestLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
