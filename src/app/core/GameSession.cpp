/*
 * Ties an engine to one asset folder and loads scenes into it. The constructor installs the build
 * list, materials and pointer hook before a scene can be started.
 */
#include "app/core/GameSession.hpp"

#include "engine/render/MaterialLibrary.hpp"
#include "engine/scene/SceneError.hpp"
#include "engine/ui/UiPointer.hpp"

#include <filesystem>

namespace emberlane {

GameSession::GameSession(ember::EngineServices services, uint64_t seed, const std::string& assets)
    : assets_(assets), engine_(services, seed) {
    const std::string buildFile = (std::filesystem::path(assets) / "build.json").string();
    // Without a build list the asset folder still anchors prefab lookups.
    if (std::filesystem::exists(buildFile)) engine_.SetBuildList(ember::BuildList::Load(buildFile));
    else engine_.SetBuildList(ember::BuildList(assets, {}));
    const std::string materials = (std::filesystem::path(assets) / "materials.json").string();
    // The library is global to the process, so sessions share the materials loaded here.
    if (std::filesystem::exists(materials)) ember::MaterialLibrary::Global().LoadFile(materials);
    // The hook captures this, so the session must stay at the same address while its engine runs.
    engine_.SetPostInputHook([this] { ember::ProcessUiPointer(engine_.ActiveScene(), engine_.Input().Pointer()); });
}

bool GameSession::Start(int buildIndex) { return engine_.LoadSceneNow(buildIndex); }

bool GameSession::StartFile(const std::string& sceneFile) { return engine_.LoadSceneFile(sceneFile, -1); }

} // namespace emberlane
