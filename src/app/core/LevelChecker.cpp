#include "app/core/LevelChecker.hpp"

#include "app/core/GameSession.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/SceneError.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cstdio>
#include <filesystem>

namespace emberlane {

namespace {

struct QuietInput final : ember::InputSource {
    ember::PointerState pointer;
    void Sample(double) override {}
    const ember::PointerState& Pointer() const override { return pointer; }
    bool KeyDown(ember::Key) const override { return false; }
};

} // namespace

std::vector<std::string> CheckScenes(const std::string& assets, const std::vector<std::string>& files) {
    std::vector<std::string> problems;
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    QuietInput input;
    std::unique_ptr<GameSession> session;
    try {
        session = std::make_unique<GameSession>(ember::EngineServices{settings, log, analytics, haptics, input}, 1, assets);
    } catch (const ember::SceneError& e) {
        problems.push_back(e.what());
        return problems;
    }
    std::vector<std::string> targets = files;
    if (targets.empty()) {
        const auto& build = session->Engine().GetBuildList();
        for (int i = 0; i < build.Count(); ++i) targets.push_back(build.PathOf(i));
    }
    if (targets.empty()) problems.push_back(assets + "/build.json: no scenes to check");
    for (const std::string& file : targets) {
        ember::SceneLoader loader(session->Engine().ActiveScene(), assets);
        try {
            ember::LoadedScene loaded = loader.LoadFile(file);
            for (const auto& object : loaded.objects)
                for (const auto& c : object->Components())
                    if (auto* r = dynamic_cast<ember::MeshRenderer*>(c.get()))
                        for (const std::string& m : r->Materials())
                            if (auto problem = ember::MaterialLibrary::Global().Check(m))
                                problems.push_back(file + ": object \"" + object->Path() + "\", MeshRenderer: " + *problem);
        } catch (const ember::SceneError& e) {
            problems.push_back(e.what());
        }
    }
    return problems;
}

int RunCheck(const std::vector<std::string>& args, const std::string& assets) {
    std::vector<std::string> files;
    std::string root = assets;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::puts("emberlane check [--assets DIR] [SCENE...]\n\n"
                      "Loads each scene (default: every scene of the build list) with its prefabs and\n"
                      "reports every problem, one line each. Exit status 0 when all load cleanly, 2 otherwise.");
            return 0;
        }
        if (args[i] == "--assets") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "emberlane check: --assets: needs a value\n");
                return 2;
            }
            root = args[++i];
            continue;
        }
        files.push_back(args[i]);
    }
    const auto problems = CheckScenes(root, files);
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (problems.empty()) std::printf("all scenes load cleanly\n");
    return problems.empty() ? 0 : 2;
}

} // namespace emberlane
