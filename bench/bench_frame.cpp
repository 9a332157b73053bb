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
#include "LevelRuns.hpp"

#include "app/core/HeapCount.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

using bench::kDt;
constexpr int kSettlingFrames = 50; // the first second of game time: the start tap, the first pools
constexpr const char* kTestLevel = EMBERLANE_BENCH_ASSETS "/scenes/test_level.json";
constexpr int kTestLevelIndex = -1; // in place of a build index: the test level's file

// The test level's golden run: its script to the end, 40 s of game time.
const bench::Played& TestLevelScript() {
    static const bench::Played played{ember::LoadInputScript(EMBERLANE_BENCH_DATA "/test_level/to_the_end.txt"), 2000, {}};
    return played;
}

const bench::Played& PlayedLevel(int buildIndex) {
    return buildIndex == kTestLevelIndex ? TestLevelScript() : bench::AutopilotScript(buildIndex);
}

// One run from its load.
struct Run : bench::Run {
    Run(const bench::Played& played, uint64_t seed) : bench::Run(played.script, seed) {}
    bool Start(int buildIndex) {
        session.Engine().SetFixedDeltaTime(kDt);
        return buildIndex == kTestLevelIndex ? session.StartFile(kTestLevel) : session.Start(buildIndex);
    }
};

std::size_t Allocations() { return emberlane::HeapAllocationsSoFar().value_or(0); }

void RunningFrames(benchmark::State& state, int buildIndex) {
    const bench::Played& played = PlayedLevel(buildIndex);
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
        if (!run->Start(buildIndex)) return false;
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

void BM_TestLevelFrame(benchmark::State& state) { RunningFrames(state, kTestLevelIndex); }
void BM_LevelFrame(benchmark::State& state) { RunningFrames(state, static_cast<int>(state.range(0))); }

// The golden run: the test level with its script to the end, 40 s of game time, load included.
void BM_WholeTestLevel(benchmark::State& state) {
    const bench::Played& played = TestLevelScript();
    double simulated = 0;
    for (auto _ : state) {
        Run run(played, 1);
        if (!run.Start(kTestLevelIndex)) {
            state.SkipWithError("the test level did not load");
            return;
        }
        for (long i = 0; i < played.frames; ++i) run.session.Engine().Frame(kDt);
        simulated += static_cast<double>(played.frames) * kDt;
    }
    state.counters["simulated_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    if (!emberlane::HeapAllocationsSoFar()) {
        std::fprintf(stderr, "bench_frame: built without the program's allocation counter\n");
        return 2;
    }
    benchmark::RegisterBenchmark("BM_TestLevelFrame", BM_TestLevelFrame)->Iterations(4000);
    for (int level = 1, last = bench::LevelCount("bench_frame"); level <= last; ++level)
        benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)->Arg(level)->Iterations(4000);
    benchmark::RegisterBenchmark("BM_WholeTestLevel", BM_WholeTestLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
