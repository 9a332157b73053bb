#include "app/core/SimRunner.hpp"

#include "app/core/DataFolder.hpp"
#include "app/core/GameSessionHost.hpp"
#include "app/core/RunStats.hpp"
#include "app/replay/ReplayFile.hpp"
#include "app/core/WavWriter.hpp"
#include "engine/platform/FileSettingsStore.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/platform/OutputFile.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace emberlane {

namespace {

// Returns the status as well, so that a caller can print and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "emberlane sim: %s\n", message.c_str());
    return 2;
}

} // namespace

int RunSim(const SimOptions& o) {
    SessionSetup setup;
    setup.assets = o.assets;
    setup.scene = o.scene;
    setup.startIndex = o.startIndex;
    setup.seed = o.seed;
    setup.dt = o.dt;
    setup.screen = {o.screenWidth, o.screenHeight};
    setup.watches = o.watches;
    setup.script.emplace(); // a run is always scripted, if only by the empty script
    setup.record = o.record.has_value();
    if (auto problem = LoadRunInput(setup, o.replay, o.input)) return Fail(*problem);

    // A folder the run made for itself goes when the run ends; one given with --data stays.
    struct OwnFolder {
        std::filesystem::path path;
        ~OwnFolder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } ownFolder;
    std::filesystem::path folder;
    if (!o.memorySettings && !o.replay) {
        try {
            folder = o.dataDir ? std::filesystem::path(*o.dataDir) : FreshTemporaryFolder();
            if (!o.dataDir) ownFolder.path = folder;
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
        // A run whose progress would silently not be saved is no run to report as done.
        if (const auto problem = DataFolderProblem(folder))
            return Fail((o.dataDir ? "--data: " : "") + *problem + ", so progress cannot be saved");
    }

    std::unique_ptr<ember::OutputFile> traceFile;
    if (o.trace) {
        std::string error;
        traceFile = ember::OutputFile::Open(*o.trace, &error);
        if (!traceFile) return Fail("--trace: " + error);
        setup.trace = traceFile->Stream();
    }

    WavWriter wav;
    if (o.audio)
        if (const std::string error = wav.Open(*o.audio); !error.empty()) return Fail("--audio: " + error);

    // Nothing kept: the trace hears both through their observers, and a long run's
    // frames stay free of allocation.
    ember::QuietAnalytics analytics;
    ember::SilentHaptics haptics;
    GameSessionHost host;
    const auto settings = [&](ember::Log& log) -> std::unique_ptr<ember::SettingsStore> {
        if (o.memorySettings) return std::make_unique<ember::MemorySettingsStore>();
        return std::make_unique<ember::FileSettingsStore>(folder / kSettingsFileName, log);
    };
    const long replayFrames = setup.replay ? static_cast<long>(setup.replay->frames) : 0;
    if (!host.Open(std::move(setup), {settings, analytics, haptics})) return Fail(host.Error());
    if (o.audio) host.Engine().Audio().SetOutput([&wav](const int16_t* frames, std::size_t n) { wav.Append(frames, n); });

    long frames = host.StepsIn(o.seconds);
    if (o.replay && (!o.secondsGiven || frames > replayFrames)) frames = replayFrames;
    std::optional<RunStats> stats;
    if (o.stats) stats.emplace(static_cast<std::size_t>(frames), host.Engine().SceneLoads());
    for (long i = 0; i < frames; ++i) {
        if (stats) stats->BeginFrame();
        if (!host.Step()) return Fail(host.Error());
        if (stats) {
            const ember::Engine& engine = host.Engine();
            stats->EndFrame(engine.Time().frame, engine.Time().time, engine.SceneLoads());
        }
        if (o.stopWhenInputEnds && host.ScriptFinished()) break;
    }
    if (o.record) {
        const auto replay = host.Recording();
        if (!replay) return Fail("--record: the run is too long to keep as a replay");
        if (const auto problem = SaveReplayFile(*o.record, *replay)) return Fail("--record: " + *problem);
    }
    host.EndRun();
    if (o.audio)
        if (const std::string error = wav.Close(); !error.empty()) return Fail("--audio: " + error);
    if (stats) {
        if (Trace* trace = host.GetTrace()) trace->Write("stats", stats->Fields());
        else std::printf("{\"kind\":\"stats\",%s}\n", stats->Fields().c_str());
    }
    // A trace that did not reach its file is a failed run, however well the game played.
    if (traceFile)
        if (const std::string error = traceFile->Finish(); !error.empty()) return Fail("--trace: " + error);
    // The run played, but what it would have kept is lost: the caller hears it.
    if (const auto problem = host.Settings().SaveProblem()) {
        std::fprintf(stderr, "emberlane sim: progress not saved: %s\n", problem->c_str());
        return 3;
    }
    return 0;
}

} // namespace emberlane
