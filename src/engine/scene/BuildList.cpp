/*
 * Turns the build file's JSON text into an ordered table of scene paths. Load reads the file and
 * hands its text to Parse, which checks the entries in order and throws at the first bad one, so a
 * partly filled list is never returned.
 */
#include "engine/scene/BuildList.hpp"

#include "engine/platform/GuardedFile.hpp"
#include "engine/scene/JsonDocument.hpp"
#include "engine/scene/SceneError.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace ember {

BuildList BuildList::Load(const std::string& buildFile) {
    return Parse(ReadGuardedFileOr<SceneError>(FileKind::BuildList, buildFile), buildFile);
}

BuildList BuildList::Parse(const std::string& text, const std::string& buildFile) {
    const nlohmann::json j = ParseJsonDocument(text, buildFile);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneError(buildFile + ": /scenes: expected a list of scene files");
    std::vector<std::string> scenes;
    // For "assets/build.json" this is "assets"; entries resolve against it, not the working
    // directory.
    const std::string root = std::filesystem::path(buildFile).parent_path().string();
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& s = j["scenes"][i];
        if (!s.is_string()) throw SceneError(buildFile + ": /scenes/" + std::to_string(i) + ": expected a file name");
        const std::string rel = s.get<std::string>();
        // Scene files live inside the asset folder; a path that climbs out of it is refused.
        const auto p = std::filesystem::path(rel).lexically_normal();
        // Normalizing leaves unresolved ".." parts of a relative path in front: "a/../../b"
        // becomes "../b" and is refused, "a/../b" becomes "b" and passes.
        if (p.is_absolute() || (!p.empty() && *p.begin() == ".."))
            throw SceneError(buildFile + ": /scenes/" + std::to_string(i) + ": scene path leaves the asset folder: " + rel);
        // With an error code, a failed lookup becomes a SceneError instead of a filesystem_error.
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::path(root) / p, ec))
            throw SceneError(buildFile + ": /scenes/" + std::to_string(i) + ": no scene file " + rel +
                             (ec ? " (" + ec.message() + ")" : std::string()));
        scenes.push_back(rel);
    }
    return BuildList(root, std::move(scenes));
}

std::string BuildList::PathOf(int index) const {
    // Must precede the cast, which would turn -1 into a huge index.
    if (!Has(index)) return {};
    return (std::filesystem::path(root_) / scenes_[static_cast<std::size_t>(index)]).string();
}

} // namespace ember
