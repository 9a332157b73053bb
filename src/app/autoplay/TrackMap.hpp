#pragma once
// What a player sees of a level's track, read from the loaded scene: the lanes, and
// every object along them (lanterns, rocks, nests, gaps, coins, sparks) with its
// distance along the track and its lane. The autopilot plans on it; nothing here
// changes the scene.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/splines/Spline.hpp"
#include "engine/splines/SplineFollower.hpp"

#include <optional>
#include <vector>

namespace emberlane {

class TutorShow;

struct TrackItem {
    enum class Kind { Lantern, Obstacle, Nest, Gap, Coin, Spark, Tutorial };
    Kind kind = Kind::Obstacle;
    float at = 0;        // centre-line distance of its middle
    float halfDepth = 0; // half its length along the track
    int lane = -1;       // -1: beside the lanes
    ember::Ref<ember::Component> source;
};

class TrackMap {
public:
    // Null when the scene has no lane followers on a spline.
    static std::optional<TrackMap> Read(const ember::Scene& scene);

    // Centre-line distance of the point of the track nearest to `world`, and how far
    // right of the centre line `world` lies.
    float Project(ember::Vec3 world, float* lateral) const;
    int LaneAt(float lateral) const;

    int LaneCount() const { return static_cast<int>(offsets_.size()); }
    float Length() const { return spline_ ? spline_->Length() : 0.0f; }
    // Where the lane followers (and so the flame's row) are now.
    float FlameDistance() const;
    float RunSpeed() const;

    const std::vector<TrackItem>& Items() const { return items_; }

private:
    ember::Ref<ember::Spline> spline_;
    std::vector<ember::Ref<ember::SplineFollower>> lanes_;
    std::vector<float> offsets_;
    std::vector<TrackItem> items_;
};

} // namespace emberlane
