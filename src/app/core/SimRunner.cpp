#include "app/core/SimRunner.hpp"

#include "app/core/DataFolder.hpp"
#include "app/core/GameSession.hpp"
#include "app/core/TraceProbes.hpp"
#include "app/core/Trace.hpp"
#include "engine/platform/FileSettingsStore.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/SceneError.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

namespace emberlane {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f && f != stdout) std::fclose(f);
    }
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "emberlane sim: %s\n", message.c_str());
    return 2;
}

} // namespace

int RunSim(const SimOptions& o) {
    std::vector<ember::InputEvent> events;
    if (o.input) {
        try {
            events = ember::LoadInputScript(*o.input);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }

    // A folder the run made for itself goes when the run ends; one given with --data stays.
    struct OwnFolder {
        std::filesystem::path path;
        ~OwnFolder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } ownFolder;
    ember::Log log;
    std::unique_ptr<ember::SettingsStore> settings;
    if (o.memorySettings) {
        settings = std::make_unique<ember::MemorySettingsStore>();
    } else {
        std::filesystem::path folder;
        try {
            folder = o.dataDir ? std::filesystem::path(*o.dataDir) : FreshTemporaryFolder();
            if (!o.dataDir) ownFolder.path = folder;
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
        settings = std::make_unique<ember::FileSettingsStore>(folder / kSettingsFileName, log);
    }
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ScriptedInput input(std::move(events));

    std::unique_ptr<std::FILE, FileCloser> traceFile;
    if (o.trace) {
        traceFile.reset(*o.trace == "-" ? stdout : std::fopen(o.trace->c_str(), "wb"));
        if (!traceFile) return Fail("--trace: cannot write " + *o.trace);
    }

    std::unique_ptr<GameSession> session;
    try {
        session = std::make_unique<GameSession>(ember::EngineServices{*settings, log, analytics, haptics, input}, o.seed,
                                                o.assets);
    } catch (const ember::SceneError& e) {
        return Fail(e.what());
    }
    ember::Engine& engine = session->Engine();
    engine.SetScreen({o.screenWidth, o.screenHeight});
    engine.SetFixedDeltaTime(o.dt);

    std::unique_ptr<Trace> trace;
    if (traceFile) {
        trace = std::make_unique<Trace>(engine, traceFile.get());
        AddGameTraceProbes(*trace, engine);
    }

    const bool started = o.scene ? session->StartFile(*o.scene) : session->Start(o.startIndex);
    if (!started) return Fail(engine.LastLoadError().value_or("the scene did not load"));

    const long frames = std::lround(static_cast<double>(o.seconds) / static_cast<double>(o.dt));
    for (long i = 0; i < frames; ++i) {
        engine.Frame(o.dt);
        if (trace) trace->EndFrame();
        if (engine.LastLoadError()) return Fail(*engine.LastLoadError());
        if (o.stopWhenInputEnds && input.Finished()) break;
    }
    return 0;
}

} // namespace emberlane
