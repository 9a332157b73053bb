#pragma once
// Builds scene objects from scene and prefab files. Everything is checked before
// anything is handed to the scene: a bad file leaves the scene untouched and throws a
// SceneError naming the file, the JSON path, the object and the field.
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneError.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ember {

struct LoadedScene {
    std::string name;
    SceneLook look;
    std::vector<std::unique_ptr<GameObject>> objects; // parents before children
};

class SceneLoader {
public:
    // assetRoot holds prefabs/NAME.json.
    SceneLoader(Scene& scene, std::string assetRoot);

    LoadedScene LoadFile(const std::string& path);
    LoadedScene LoadText(const std::string& text, const std::string& fileLabel);

    // A prefab instance for use at run time (not yet adopted by the scene).
    std::vector<std::unique_ptr<GameObject>> InstantiatePrefab(const std::string& prefab, const std::string& name);

private:
    struct Impl;
    Scene& scene_;
    std::string assetRoot_;
    std::map<std::string, nlohmann::json> prefabCache_;
    friend struct Impl;
    LoadedScene Load(const nlohmann::json& document, const std::string& fileLabel);
    const nlohmann::json& Prefab(const std::string& name, const std::string& where);
};

} // namespace ember
