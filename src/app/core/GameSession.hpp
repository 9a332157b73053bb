#pragma once
// The game around the engine: the build list, the materials, the UI pointer handling
// and the scene to start from, on services the caller owns. Front ends open a whole
// run with GameSessionHost, which builds one of these; tools that bring their own
// services (the checker, benchmarks, tests) use it directly.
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
