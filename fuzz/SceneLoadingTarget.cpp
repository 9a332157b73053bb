#include "fuzz/FuzzTargets.hpp"

#include "app/core/SceneNeedsCheck.hpp"
#include "engine/Engine.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/BuildList.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#ifndef EMBERLANE_ASSETS
#define EMBERLANE_ASSETS "assets"
#endif

namespace emberlane::fuzz {

namespace {

namespace fs = std::filesystem;

// One engine for the whole run: loading needs a scene to build objects for, and the
// loaded objects are dropped before they ever join it.
struct World {
    ember::MemorySettingsStore settings;
    ember::Log log; // no sink: nothing piles up over millions of inputs
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ManualInput input;
    ember::Engine engine{ember::EngineServices{settings, log, analytics, haptics, input}, 1};
    // An asset folder whose prefabs are the shipped ones plus the one under test.
    fs::path assets;
    // What the level checker measures build indexes against.
    ember::BuildList builds = ember::BuildList::Load(std::string(EMBERLANE_ASSETS) + "/build.json");

    World() {
        std::string pattern = (fs::temp_directory_path() / "emberlane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        assets = pattern;
        fs::create_directories(assets / "prefabs");
        for (const auto& entry : fs::directory_iterator(fs::path(EMBERLANE_ASSETS) / "prefabs"))
            fs::copy_file(entry.path(), assets / "prefabs" / entry.path().filename());
    }
    ~World() {
        std::error_code ec;
        fs::remove_all(assets, ec);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void Load(ember::SceneLoader& loader, const std::string& text, const ember::BuildList& builds) {
    loader.KeepFieldPlaces(true); // as check loads
    try {
        ember::LoadedScene loaded = loader.LoadText(text, "fuzz.json");
        // What check asks of every component of a scene that loads.
        (void)CheckSceneNeeds("fuzz.json", loaded, builds);
    } catch (const ember::SceneError&) {
        // A refused file is the expected outcome for almost every input.
    }
}

} // namespace

void LoadSceneAndPrefab(const uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        ember::SceneLoader loader(world.engine.ActiveScene(), world.assets.string());
        Load(loader, text, world.builds);
    }
    std::ofstream(world.assets / "prefabs" / "fuzz_input.json", std::ios::binary | std::ios::trunc) << text;
    {
        ember::SceneLoader loader(world.engine.ActiveScene(), world.assets.string());
        Load(loader, R"({"objects": [ {"prefab": "fuzz_input", "name": "Under test"} ]})", world.builds);
    }
    {
        ember::SceneLoader loader(world.engine.ActiveScene(), world.assets.string());
        try {
            auto objects = loader.InstantiatePrefab("fuzz_input", "");
            (void)objects;
        } catch (const ember::SceneError&) {
        }
    }
}

} // namespace emberlane::fuzz
