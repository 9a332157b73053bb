/*
 * Flattens a loaded scene's track into one list of items sorted by distance along the centre line.
 * Reading takes the lanes first and the objects after, because placing an object needs the shared
 * spline and naming its lane needs the sorted offsets. The item list is a snapshot, while the
 * distance and speed queries go through references to the followers and so give current values.
 */
#include "app/autoplay/TrackMap.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Transform.hpp"
#include "game/run/FollowerSpline.hpp"
#include "game/track/Coins.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/NestObstacle.hpp"
#include "game/track/Obstacle.hpp"
#include "game/track/Spark.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace emberlane {

namespace {

// Half the length along the track of the object's first box collider, scaled.
float HalfDepth(const ember::GameObject& o) {
    // Only the z scale counts, so the object is taken to face along the track. A box of size.z 2
    // under a z scale of -1.5 gives 0.5 * 3 = 1.5; fabs keeps a mirrored object's depth positive.
    if (const auto* box = o.GetComponent<ember::BoxCollider>())
        return 0.5f * std::fabs(box->size.z * o.GetTransform().LossyScale().z);
    if (const auto* sphere = o.GetComponent<ember::SphereCollider>())
        return sphere->radius * std::fabs(o.GetTransform().LossyScale().z);
    return 0.5f;
}

} // namespace

std::optional<TrackMap> TrackMap::Read(const ember::Scene& scene) {
    TrackMap map;
    std::vector<std::pair<float, ember::SplineFollower*>> lanes;
    for (FollowerSpline* lane : scene.FindAllOfType<FollowerSpline>()) {
        auto* f = lane->GetComponent<ember::SplineFollower>();
        if (!f || !f->spline) continue;
        // The first follower with a spline decides the track. Followers on another spline are
        // dropped, as distances along two splines cannot be compared.
        if (map.spline_ && f->spline.Get() != map.spline_.Get()) continue;
        map.spline_ = f->spline;
        lanes.emplace_back(f->lateralOffset, f);
    }
    if (lanes.empty()) return std::nullopt;
    // Sorting by offset makes the lane index run from the lowest lateral offset to the highest.
    // offsets_ and lanes_ are filled in the same loop, so one index fits both.
    std::stable_sort(lanes.begin(), lanes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [offset, f] : lanes) {
        map.offsets_.push_back(offset);
        map.lanes_.emplace_back(f);
    }

    auto add = [&](ember::Component& c, TrackItem::Kind kind) {
        float lateral = 0;
        TrackItem item;
        item.kind = kind;
        item.at = map.Project(c.GetTransform().Position(), &lateral);
        item.halfDepth = HalfDepth(c.Object());
        item.lane = map.LaneAt(lateral);
        item.source = ember::Ref<ember::Component>(&c);
        map.items_.push_back(item);
    };
    for (Lantern* l : scene.FindAllOfType<Lantern>()) add(*l, TrackItem::Kind::Lantern);
    for (Obstacle* o : scene.FindAllOfType<Obstacle>()) {
        // Gaps and nests are obstacles too, so the derived types are tested before the plain kind
        // is used.
        if (dynamic_cast<GapObstacle*>(o)) add(*o, TrackItem::Kind::Gap);
        else if (dynamic_cast<NestObstacle*>(o)) add(*o, TrackItem::Kind::Nest);
        else add(*o, TrackItem::Kind::Obstacle);
    }
    for (Coins* c : scene.FindAllOfType<Coins>()) add(*c, TrackItem::Kind::Coin);
    for (Spark* sp : scene.FindAllOfType<Spark>()) add(*sp, TrackItem::Kind::Spark);
    std::stable_sort(map.items_.begin(), map.items_.end(), [](const TrackItem& a, const TrackItem& b) { return a.at < b.at; });
    return map;
}

float TrackMap::Project(ember::Vec3 world, float* lateral) const {
    const ember::Spline& s = *spline_;
    float best = std::numeric_limits<float>::max();
    float bestAt = 0;
    for (int i = 0; i + 1 < s.NodeCount(); ++i) {
        const ember::Vec3 a = s.Node(i)->Position(), b = s.Node(i + 1)->Position();
        // Height is left out here and in the distance below, so an item floating above the track
        // projects like one lying on it. From a = (0, 0) to b = (0, 10) in x and z, a point at (2,
        // 4) gives t = 4 and a squared distance of 4.
        const ember::Vec3 d{b.x - a.x, 0, b.z - a.z};
        const float len = d.Length();
        if (len <= 0) continue;
        const ember::Vec3 f = d / len;
        const float t = std::clamp((world.x - a.x) * f.x + (world.z - a.z) * f.z, 0.0f, len);
        const float dx = world.x - (a.x + f.x * t), dz = world.z - (a.z + f.z * t);
        const float dist = dx * dx + dz * dz;
        if (dist < best) {
            best = dist;
            bestAt = s.NodeDistance(i) + t;
        }
    }
    if (lateral) {
        const ember::SplinePoint p = s.Sample(bestAt);
        *lateral = (world.x - p.position.x) * p.right.x + (world.z - p.position.z) * p.right.z;
    }
    return bestAt;
}

// Picks the nearest lane closer than 0.6. With offsets -1, 0 and 1, a lateral of 1.5 gives lane 2,
// while 1.7 is 0.7 away and gives -1.
int TrackMap::LaneAt(float lateral) const {
    int best = -1;
    float bestDist = 0.6f; // beyond this it stands beside the lanes
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        const float d = std::fabs(lateral - offsets_[i]);
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

float TrackMap::FlameDistance() const {
    // The first follower that still resolves answers for the whole row; with none left the result
    // is 0.
    for (const auto& l : lanes_)
        if (const auto* f = l.Get()) return f->Distance();
    return 0;
}

float TrackMap::RunSpeed() const {
    for (const auto& l : lanes_)
        if (const auto* f = l.Get()) return f->FollowSpeed();
    return 0;
}

} // namespace emberlane
