// What loading a level costs once the game is up: every level of the build list
// (BM_LoadLevel/N, N its build index) and level 8 grown to 1, 10 and 100 copies of its
// obstacles, lanterns and coins (BM_LoadGrown/C: 100, 1,000 and 10,000 items;
// GrownLevel.hpp), each read from its file, built, woken and put in place of the
// previous copy of itself, whose teardown is timed too, as a level change has it. The
// session (the build list, the materials, the sounds) is made once, untimed: that is
// the process's start, which `emberlane sim --seconds 0` times with the load
// (scripts/bench-table.sh). Numbers only, nothing is pass/fail.
#include "GrownLevel.hpp"
#include "LevelRuns.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace {

using bench::kAssets;

// Level 8 grown to `copies`, written once per program into a temporary folder.
std::string GrownFile(int copies) {
    static std::map<int, std::string> files;
    auto [it, fresh] = files.try_emplace(copies);
    if (!fresh) return it->second;
    const auto dir = std::filesystem::temp_directory_path() / "emberlane-bench-load";
    std::filesystem::create_directories(dir);
    const auto path = dir / ("level8x" + std::to_string(copies) + ".json");
    std::ifstream in(std::string(kAssets) + "/scenes/level8.json");
    std::ofstream(path) << bench::GrowLevel(nlohmann::json::parse(in), copies).dump();
    return it->second = path.string();
}

template <class LoadOnce>
void Loads(benchmark::State& state, LoadOnce&& load) {
    bench::Run s({}); // no script: nothing is played
    if (!load(s.session)) { // the first copy, so every timed load replaces one
        state.SkipWithError("the level did not load");
        return;
    }
    for (auto _ : state)
        if (!load(s.session)) {
            state.SkipWithError("the level did not load");
            return;
        }
}

void BM_LoadLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Loads(state, [level](emberlane::GameSession& s) { return s.Start(level); });
}

void BM_LoadGrown(benchmark::State& state) {
    const std::string file = GrownFile(static_cast<int>(state.range(0)));
    Loads(state, [&file](emberlane::GameSession& s) { return s.StartFile(file); });
    state.counters["items"] = benchmark::Counter(100.0 * static_cast<double>(state.range(0)));
}

// Fixed counts: repetitions run interleaved, and the library compares only runs of the
// same length.
const bool kRegistered = [] {
    for (int level = 1, last = bench::LevelCount("bench_load"); level <= last; ++level)
        benchmark::RegisterBenchmark("BM_LoadLevel", BM_LoadLevel)->Arg(level)->Unit(benchmark::kMillisecond)->Iterations(20);
    for (const auto& [copies, loads] : {std::pair{1, 20}, {10, 6}, {100, 2}})
        benchmark::RegisterBenchmark("BM_LoadGrown", BM_LoadGrown)->Arg(copies)->Unit(benchmark::kMillisecond)->Iterations(loads);
    return true;
}();

} // namespace
