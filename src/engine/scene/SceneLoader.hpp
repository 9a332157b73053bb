#pragma once
// Builds scene objects from scene and prefab files. Everything is checked before
// anything is handed to the scene: a bad file leaves the scene untouched and throws a
// SceneError naming the file, the JSON path, the object and the field.
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneError.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ember {

struct LoadedScene {
    std::string name;
    SceneLook look;
    std::vector<std::unique_ptr<GameObject>> objects; // parents before children
    // Where each component field set by a file was last written, "FILE: /json/pointer"
    // (a prefab's, or the override that replaced it), so a problem found later in a
    // loaded value can name the line a designer has to change. Kept only when asked.
    std::map<std::pair<const Component*, std::string>, std::string> fieldWrittenAt;
};

class SceneLoader {
public:
    // assetRoot holds prefabs/NAME.json.
    SceneLoader(Scene& scene, std::string assetRoot);

    // Fill LoadedScene::fieldWrittenAt (the checker does; playing needs none of it).
    void KeepFieldPlaces(bool keep) { keepFieldPlaces_ = keep; }

    LoadedScene LoadFile(const std::string& path);
    LoadedScene LoadText(const std::string& text, const std::string& fileLabel);

    // A prefab instance for use at run time (not yet adopted by the scene).
    std::vector<std::unique_ptr<GameObject>> InstantiatePrefab(const std::string& prefab, const std::string& name);

private:
    struct Impl;
    Scene& scene_;
    std::string assetRoot_;
    std::map<std::string, nlohmann::json> prefabCache_;
    bool keepFieldPlaces_ = false;
    friend struct Impl;
    LoadedScene Load(const nlohmann::json& document, const std::string& fileLabel);
    // `where` names the instance that asks, for a message.
    const nlohmann::json& Prefab(const std::string& name, const std::function<std::string()>& where);
};

} // namespace ember
