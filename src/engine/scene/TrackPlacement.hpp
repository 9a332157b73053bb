#pragma once
// Placing scene objects by the track instead of by world position: an object that says
// `"lane": 2, "at": 48.5` stands on lane 2, 48.5 m along the track's centre line, facing
// along it; `"side": -6` instead of a lane stands 6 m left of the centre line. Its own
// position and rotation then count in the track's frame at that point (x to the right,
// y up, z along the track), so a level reads as rows and keeps its objects on their
// lanes when the track is reshaped. The scene names its lanes once:
//
//   "track": { "lanes": ["Lanes/Lane0", "Lanes/Lane1", "Lanes/Lane2"] }
//
// Each lane is a spline follower; all follow the same spline, and a lane's offset is
// its follower's lateral offset.
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneError.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ember {

class TrackPlacements {
public:
    // The object keys this reads, for the loader's list of known keys.
    static bool IsTrackKey(const std::string& key) { return key == "lane" || key == "side" || key == "at"; }

    // Notes an object's track keys, if it has any. `where` is its JSON path in `file`;
    // prefab files cannot place by track (a prefab does not know the scene's track).
    void Record(GameObject& object, const nlohmann::json& j, const std::string& file, const std::string& where,
                bool insidePrefab);

    // Places every noted object, once parents and references are settled. `track` is
    // the scene's "track" block, or null when it has none. `withPath(path)` gives every
    // object of the scene whose path is `path` (the loader finds them by name, without a
    // walk over every object).
    void Apply(const nlohmann::json* track, const std::function<std::vector<GameObject*>(const std::string&)>& withPath,
               const std::string& file);

private:
    struct Placement {
        GameObject* object;
        std::optional<int> lane;
        float side = 0;
        float at = 0;
        std::string where;
    };
    [[noreturn]] static void Fail(const std::string& file, const std::string& where, const std::string& what);
    static std::string Label(const Placement& p);
    std::vector<Placement> placements_;
};

} // namespace ember
