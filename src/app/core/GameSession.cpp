#include "app/core/GameSession.hpp"

#include "engine/platform/GuardedFile.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/scene/SceneError.hpp"
#include "engine/ui/UiPointer.hpp"

#include <filesystem>
#include <optional>

namespace emberlane {

namespace {

// Empty when there is no such file: a folder without a build list or materials still
// anchors prefab lookups. A file that is there but cannot be read is an error naming it.
std::optional<std::string> ReadIfPresent(ember::FileKind kind, const std::string& path) {
    ember::FileRead read = ember::ReadGuardedFile(kind, path);
    if (read.Missing()) return std::nullopt;
    if (!read.Ok()) throw ember::SceneError(ember::FileReadMessage(kind, path, read));
    return std::move(read.text);
}

} // namespace

GameSession::GameSession(ember::EngineServices services, uint64_t seed, const std::string& assets)
    : assets_(assets), engine_(services, seed) {
    // A mistyped --assets is named as such, not as a missing build list inside it.
    std::error_code ec;
    const auto type = std::filesystem::status(assets, ec).type();
    if (type == std::filesystem::file_type::not_found) throw ember::SceneError(assets + ": no asset folder there");
    if (!ec && type != std::filesystem::file_type::directory) throw ember::SceneError(assets + ": the asset folder is not a folder");
    const std::string buildFile = (std::filesystem::path(assets) / "build.json").string();
    if (const auto text = ReadIfPresent(ember::FileKind::BuildList, buildFile))
        engine_.SetBuildList(ember::BuildList::Parse(*text, buildFile));
    else engine_.SetBuildList(ember::BuildList(assets, {}));
    const std::string materials = (std::filesystem::path(assets) / "materials.json").string();
    if (const auto text = ReadIfPresent(ember::FileKind::Materials, materials))
        ember::MaterialLibrary::Global().LoadText(*text, materials);
    // Without a sounds file the game runs silent; a bad one stops the start like a bad scene.
    const std::string sounds = (std::filesystem::path(assets) / "sounds.json").string();
    if (const auto text = ReadIfPresent(ember::FileKind::SoundRecipes, sounds)) engine_.Audio().Bank().LoadText(*text, sounds);
    engine_.SetPostInputHook([this] { ember::ProcessUiPointer(engine_.ActiveScene(), engine_.Input().Pointer()); });
}

bool GameSession::Start(int buildIndex) { return engine_.LoadSceneNow(buildIndex); }

bool GameSession::StartFile(const std::string& sceneFile) { return engine_.LoadSceneFile(sceneFile, -1); }

} // namespace emberlane
