// The mix's share of a whole level, headless: every shipped level played from its load
// to the end of its autopilot script as `emberlane sim` plays it (the mix up to each
// frame's time, then the frame), with the mixing timed and its heap allocations counted
// apart from everything else. BM_LevelWithMix/N (N the build index) reports
//   mix_percent        mixing time over the whole run's, load included (what sim pays);
//   mix_frame_percent  mixing time over the frames' and the mixing's alone (stricter);
//   mix_ms, run_ms     CPU time of the mixing, and of the whole run, per run;
//   mix_allocs         allocations made while mixing, over the whole level;
//   peak_dbfs          the loudest sample of the mix, after the limiter.
// Times are the thread's CPU time, so a busy machine's waits count on neither side;
// allocations are the program's own count (src/app/CountingNew.cpp, linked in as in the
// game). Numbers, never pass/fail.
#include "app/autoplay/LevelRun.hpp"
#include "app/core/GameSession.hpp"
#include "app/core/HeapCount.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/BuildList.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr float kDt = 0.02f;
constexpr const char* kAssets = EMBERLANE_BENCH_ASSETS;

struct Played {
    std::vector<ember::InputEvent> script;
    long frames = 0;
    std::string error;
};

// The autopilot's winning script for a level, played once per program and kept.
const Played& PlayedLevel(int buildIndex) {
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

// One run on in-memory platform services, sound and music on (the defaults).
struct Run {
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ScriptedInput input;
    emberlane::GameSession session;
    explicit Run(const Played& played) : input(played.script), session({settings, log, analytics, haptics, input}, 1, kAssets) {}
};

std::size_t Allocations() { return emberlane::HeapAllocationsSoFar().value_or(0); }

void BM_LevelWithMix(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const Played& played = PlayedLevel(level);
    if (!played.error.empty()) {
        state.SkipWithError(played.error.c_str());
        return;
    }
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const auto since = [&](double t) { return now() - t; };
    double mixSeconds = 0, frameSeconds = 0, runSeconds = 0;
    std::size_t mixAllocations = 0;
    int32_t peak = 0;
    for (auto _ : state) {
        const auto runStart = now();
        Run run(played);
        ember::Engine& engine = run.session.Engine();
        engine.SetFixedDeltaTime(kDt);
        if (!run.session.Start(level)) {
            state.SkipWithError("the level did not load");
            return;
        }
        for (long i = 0; i < played.frames; ++i) {
            const std::size_t before = Allocations();
            const auto mixStart = now();
            engine.Audio().RenderUntil(engine.Time().time + static_cast<double>(kDt));
            mixSeconds += since(mixStart);
            mixAllocations += Allocations() - before;
            const auto frameStart = now();
            engine.Frame(kDt);
            frameSeconds += since(frameStart);
        }
        peak = std::max(peak, engine.Audio().GetMixer().Peak());
        runSeconds += since(runStart);
    }
    state.counters["mix_percent"] = benchmark::Counter(100.0 * mixSeconds / runSeconds);
    state.counters["mix_frame_percent"] = benchmark::Counter(100.0 * mixSeconds / (mixSeconds + frameSeconds));
    const double runs = static_cast<double>(state.iterations());
    state.counters["mix_ms"] = benchmark::Counter(1000.0 * mixSeconds / runs);
    state.counters["run_ms"] = benchmark::Counter(1000.0 * runSeconds / runs);
    state.counters["mix_allocs"] = benchmark::Counter(static_cast<double>(mixAllocations) / runs);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(played.frames));
    state.counters["peak_dbfs"] = benchmark::Counter(peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -200.0);
}

int LastLevel() {
    try {
        return ember::BuildList::Load(std::string(kAssets) + "/build.json").Count() - 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_audio: %s\n", e.what());
        return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!emberlane::HeapAllocationsSoFar()) {
        std::fprintf(stderr, "bench_audio: built without the program's allocation counter\n");
        return 2;
    }
    // Build index 0 is the transfer scene; the levels follow it.
    for (int level = 1; level <= LastLevel(); ++level)
        benchmark::RegisterBenchmark("BM_LevelWithMix", BM_LevelWithMix)->Arg(level)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
