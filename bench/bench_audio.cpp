// The mix's share of a whole level, headless: every shipped level played from its load
// to the end of its autopilot script as `emberlane sim` plays it (the mix up to each
// frame's time, then the frame), with the mixing timed and its heap allocations counted
// apart from everything else. BM_LevelWithMix/N (N the build index) reports
//   mix_percent        mixing time over the whole run's, load included (what sim pays);
//   mix_frame_percent  mixing time over the frames' and the mixing's alone (stricter);
//   mix_ms, run_ms     CPU time of the mixing, and of the whole run, per run;
//   sounds_ms          CPU time of rendering the sounds the level plays, each the first
//                      time it is played (part of the run, not of the mix);
//   mix_allocs         allocations made while mixing and rendering, over the whole level;
//   peak_dbfs          the loudest sample of the mix, after the limiter.
// Times are the thread's CPU time, so a busy machine's waits count on neither side;
// allocations are the program's own count (src/app/CountingNew.cpp, linked in as in the
// game). Numbers, never pass/fail.
#include "LevelRuns.hpp"

#include "app/core/HeapCount.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <time.h>

namespace {

using bench::kDt;

std::size_t Allocations() { return emberlane::HeapAllocationsSoFar().value_or(0); }

void BM_LevelWithMix(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bench::Played& played = bench::AutopilotScript(level);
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
    double mixSeconds = 0, soundSeconds = 0, frameSeconds = 0, runSeconds = 0;
    std::size_t mixAllocations = 0;
    int32_t peak = 0;
    for (auto _ : state) {
        const auto runStart = now();
        bench::Run run(played.script);
        ember::Engine& engine = run.session.Engine();
        engine.SetFixedDeltaTime(kDt);
        if (!run.session.Start(level)) {
            state.SkipWithError("the level did not load");
            return;
        }
        for (long i = 0; i < played.frames; ++i) {
            const std::size_t before = Allocations();
            // The sounds first played in the last frame render before the mix reads them
            // (RenderUntil would do it itself): timed apart, as the bank's work.
            const auto soundStart = now();
            engine.Audio().Bank().RenderWanted();
            soundSeconds += since(soundStart);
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
    state.counters["sounds_ms"] = benchmark::Counter(1000.0 * soundSeconds / runs);
    state.counters["mix_allocs"] = benchmark::Counter(static_cast<double>(mixAllocations) / runs);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(played.frames));
    state.counters["peak_dbfs"] = benchmark::Counter(peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -200.0);
}

} // namespace

int main(int argc, char** argv) {
    if (!emberlane::HeapAllocationsSoFar()) {
        std::fprintf(stderr, "bench_audio: built without the program's allocation counter\n");
        return 2;
    }
    // Build index 0 is the transfer scene; the levels follow it.
    for (int level = 1, last = bench::LevelCount("bench_audio"); level <= last; ++level)
        benchmark::RegisterBenchmark("BM_LevelWithMix", BM_LevelWithMix)->Arg(level)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
