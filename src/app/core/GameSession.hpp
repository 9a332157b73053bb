#pragma once
// Everything a running game needs around the engine, the same for the headless runner,
// the window and the browser: the services, the build list, the UI pointer handling
// and the scene to start from.
#include "engine/Engine.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/SettingsStore.hpp"

#include <memory>
#include <string>

namespace emberlane {

class GameSession {
public:
    // Throws ember::SceneError when the build list or the materials cannot be read.
    GameSession(ember::EngineServices services, uint64_t seed, const std::string& assets);

    ember::Engine& Engine() { return engine_; }
    const std::string& Assets() const { return assets_; }

    // False (and the reason in the log and LastLoadError) when the scene is bad.
    bool Start(int buildIndex);
    bool StartFile(const std::string& sceneFile);

private:
    std::string assets_;
    ember::Engine engine_;
};

} // namespace emberlane
