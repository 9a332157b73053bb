#pragma once
// A level grown for the loading and growth benchmarks: the level's obstacles, lanterns
// and coins copied so that there are `copies` of each in all (the original included),
// the copies standing beside the track, further out with each copy, so the run plays as
// the level does (its trace is the level's, byte for byte). Everything else is the
// level's own. An item placed on a lane ("lane": N) is placed by its distance from the
// centre line instead ("side": the lane's offset plus the copy's), so the track keeps
// placing it.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline bool IsGrownItem(const nlohmann::json& o) {
    if (!o.contains("prefab") || !o["prefab"].is_string()) return false;
    const std::string p = o["prefab"].get<std::string>();
    return p == "obstacle" || p == "lantern" || p == "coin";
}

// The lateral offset of each lane the scene's track names ("Lanes/Lane0", ...), from the
// lane objects' SplineFollower override.
inline std::vector<double> LaneOffsets(const nlohmann::json& scene) {
    std::vector<double> out;
    if (!scene.contains("track") || !scene["track"].contains("lanes")) throw std::runtime_error("the level has no /track/lanes");
    for (const nlohmann::json& lane : scene["track"]["lanes"]) {
        const std::string path = lane.get<std::string>();
        bool found = false;
        for (const nlohmann::json& o : scene["objects"]) {
            if (!o.contains("name") || !o.contains("parent")) continue;
            if (o["parent"].get<std::string>() + "/" + o["name"].get<std::string>() != path) continue;
            const nlohmann::json* follower = nullptr;
            if (o.contains("overrides") && o["overrides"].contains("") && o["overrides"][""].contains("SplineFollower"))
                follower = &o["overrides"][""]["SplineFollower"];
            out.push_back(follower && follower->contains("lateralOffset") ? (*follower)["lateralOffset"].get<double>() : 0.0);
            found = true;
        }
        if (!found) throw std::runtime_error("no lane object \"" + path + "\" among the level's top-level objects");
    }
    return out;
}

// Throws std::runtime_error (or nlohmann's errors) for a level it cannot grow.
inline nlohmann::json GrowLevel(nlohmann::json scene, int copies) {
    if (copies < 1) throw std::runtime_error("copies must be at least 1");
    const std::vector<double> lanes = LaneOffsets(scene);
    nlohmann::json grown = nlohmann::json::array();
    std::vector<nlohmann::json> items;
    for (const nlohmann::json& o : scene["objects"]) {
        grown.push_back(o);
        if (IsGrownItem(o)) items.push_back(o);
    }
    // Copy k stands 10 m + 4 m per pair of copies out, on alternate sides.
    for (int k = 1; k < copies; ++k) {
        const double out = (k % 2 ? 1.0 : -1.0) * (10.0 + 4.0 * ((k - 1) / 2));
        for (nlohmann::json o : items) {
            o["name"] = o["name"].get<std::string>() + " x" + std::to_string(k);
            double side = o.contains("side") ? o["side"].get<double>() : 0.0;
            if (o.contains("lane")) {
                const int lane = o["lane"].get<int>();
                if (lane < 0 || lane >= static_cast<int>(lanes.size()))
                    throw std::runtime_error("an item on lane " + std::to_string(lane) + " of " + std::to_string(lanes.size()));
                side = lanes[static_cast<std::size_t>(lane)];
                o.erase("lane");
            }
            o["side"] = side + out;
            grown.push_back(std::move(o));
        }
    }
    scene["objects"] = std::move(grown);
    return scene;
}

} // namespace bench
