// What the renderer's scene gather costs a frame of a running level, on the CPU, with no
// GL: level N of the build list played by the script its autopilot plays
// (BM_SceneGather/N, every level), and level 8 with its obstacles, lanterns and coins standing 100
// times (BM_SceneGatherGrown, bench/GrownLevel.hpp: the copies beside the track, out of
// the camera's view). Each frame runs the game's step untimed, then the gather is timed
// alone (manual time, the thread's CPU time), from the end of the first second of game
// time to the end of the script, at phone size (390x844).
#include "GrownLevel.hpp"
#include "LevelRuns.hpp"
#include "render/HudFont.hpp"
#include "render/SceneGather.hpp"
#include "render/UiGather.hpp"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using bench::kAssets;
using bench::kDt;
constexpr int kSettlingFrames = 50;

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The HUD font, baked once.
const emberlane::render::FontAtlas& Font() {
    static const emberlane::render::FontAtlas font = *emberlane::render::LoadHudFont(kAssets, kAssets, nullptr);
    return font;
}

// Plays the run, timing only the gather of each frame past the first second: the
// scene's, or with `ui` the canvases' (the HUD's shapes and text).
void GatherFrames(benchmark::State& state, int buildIndex, const std::string& sceneFile, bool ui = false) {
    const bench::Played& played = bench::AutopilotScript(buildIndex);
    if (!played.error.empty()) {
        state.SkipWithError(played.error.c_str());
        return;
    }
    for (auto _ : state) {
        bench::Run run(played.script);
        emberlane::GameSession& session = run.session;
        session.Engine().SetFixedDeltaTime(kDt);
        if (!(sceneFile.empty() ? session.Start(buildIndex) : session.StartFile(sceneFile))) {
            state.SkipWithError("the level did not load");
            return;
        }
        emberlane::render::SceneGather gather;
        emberlane::render::SceneDraw draw;
        emberlane::render::UiGather uiGather;
        emberlane::render::UiDraw uiDraw;
        double seconds = 0;
        long gathered = 0;
        for (long frame = 0; frame < played.frames; ++frame) {
            session.Engine().Frame(kDt);
            if (frame < kSettlingFrames) continue;
            const double start = ThreadSeconds();
            if (ui) uiGather.Gather(session.Engine().ActiveScene(), Font(), 390, 844, uiDraw);
            else gather.Gather(session.Engine().ActiveScene(), 390, 844, draw);
            seconds += ThreadSeconds() - start;
            ++gathered;
            benchmark::DoNotOptimize(draw.instances.data());
        }
        state.SetIterationTime(seconds / static_cast<double>(gathered));
        if (ui) state.counters["quads"] = static_cast<double>(uiDraw.indices.size() / 6);
        else state.counters["instances"] = static_cast<double>(draw.instances.size());
    }
}

void BM_UiGather(benchmark::State& state) { GatherFrames(state, static_cast<int>(state.range(0)), "", true); }

void BM_SceneGather(benchmark::State& state) { GatherFrames(state, static_cast<int>(state.range(0)), ""); }

void BM_SceneGatherGrown(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_gather_level8x100.json";
    {
        std::ifstream in(std::string(kAssets) + "/scenes/level8.json");
        std::ofstream(file) << bench::GrowLevel(nlohmann::json::parse(in), 100).dump();
    }
    GatherFrames(state, 8, file.string());
    std::filesystem::remove(file);
}

} // namespace

int main(int argc, char** argv) {
    // Every level of the build list, then the grown one.
    for (int level = 1, last = bench::LevelCount("bench_gather"); level <= last; ++level)
        benchmark::RegisterBenchmark("BM_SceneGather", BM_SceneGather)
            ->Arg(level)
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_UiGather", BM_UiGather)
        ->Arg(8)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SceneGatherGrown", BM_SceneGatherGrown)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
