/*
 * Turns the track keys of scene objects into world poses in two steps. Record checks the form of
 * one object's keys and queues a placement. Apply runs once after that, when lane followers and
 * their splines can be looked up: it checks the track block, gathers the lanes' lateral offsets,
 * then poses the queued objects. It reads a local pose as an offset and overwrites it, so a second
 * run would offset the result again. A failed check throws through Fail, so the code after it can
 * rely on what was checked.
 */
#include "engine/scene/TrackPlacement.hpp"

#include "engine/scene/JsonText.hpp"
#include "engine/splines/Spline.hpp"
#include "engine/splines/SplineFollower.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ember {

using nlohmann::json;

namespace {

std::string Metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(v));
    return buf;
}

// Number of ancestors: 0 for a root, 2 for C in A/B/C. Apply sorts on it, and a parent's depth is
// always smaller than its child's.
int Depth(const GameObject& o) {
    int d = 0;
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) ++d;
    return d;
}

} // namespace

void TrackPlacements::Fail(const std::string& file, const std::string& where, const std::string& what) {
    throw SceneError(file + ": " + where + ": " + what);
}

std::string TrackPlacements::Label(const Placement& p) { return " (object \"" + p.object->Path() + "\")"; }

void TrackPlacements::Record(GameObject& object, const json& j, const std::string& file, const std::string& where,
                             bool insidePrefab) {
    const bool any = j.contains("lane") || j.contains("side") || j.contains("at");
    if (!any) return;
    // Neither lane nor side is set yet. `where` is kept because Apply can still reject the
    // placement, long after the JSON was read.
    Placement p{&object, std::nullopt, 0, 0, where};
    // Only a message names the object, so its path is worked out only for one.
    const auto fail = [&](const std::string& at, const std::string& what) { Fail(file, at + Label(p), what); };
    if (insidePrefab) {
        // Picks a key that is present, so the reported path exists in the file.
        const char* key = j.contains("at") ? "at" : j.contains("lane") ? "lane" : "side";
        fail(where + "/" + key, "only scene objects can be placed by the track, not a prefab's");
    }
    // Must come before the lookup below: operator[] on a const json is undefined for a missing
    // key.
    if (!j.contains("at")) fail(where, "\"lane\" and \"side\" need \"at\", the distance along the track");
    const json& at = j["at"];
    // Within a float's range: converting a larger double is undefined, not merely infinite.
    const std::optional<float> atValue = JsonFloat(at);
    if (!atValue)
        fail(where + "/at", "expected the distance along the track in metres, got " + DescribeJson(at));
    p.at = *atValue;
    if (j.contains("lane") && j.contains("side"))
        fail(where + "/side", "give either \"lane\" or \"side\", not both");
    if (j.contains("lane")) {
        const json& lane = j["lane"];
        // 2.0 is refused, since it is not stored as an integer. The range is tested on 64 bits,
        // before the cast to int could change the value; whether the track has that lane is known
        // only in Apply.
        if (!lane.is_number_integer() || lane.get<int64_t>() < 0 || lane.get<int64_t>() > 1000)
            fail(where + "/lane", "expected a lane number (0 is the leftmost), got " + DescribeJson(lane));
        p.lane = static_cast<int>(lane.get<int64_t>());
    } else if (j.contains("side")) {
        const json& side = j["side"];
        const std::optional<float> sideValue = JsonFloat(side);
        if (!sideValue)
            fail(where + "/side", "expected metres right of the centre line, got " + DescribeJson(side));
        p.side = *sideValue;
    } else {
        fail(where + "/at", "\"at\" needs a \"lane\" or a \"side\"");
    }
    // The object pointer is borrowed, so the object must live until Apply has run.
    placements_.push_back(std::move(p));
}

void TrackPlacements::Apply(const json* track, const std::function<std::vector<GameObject*>(const std::string&)>& withPath,
                            const std::string& file) {
    if (!track) {
        if (placements_.empty()) return;
        Fail(file, placements_.front().where + Label(placements_.front()),
             "placing by the track needs a \"track\" block in the scene: {\"lanes\": [lane follower paths]}");
    }
    if (!track->is_object()) Fail(file, "/track", "expected {\"lanes\": [...]}, got " + DescribeJson(*track));
    for (auto it = track->begin(); it != track->end(); ++it)
        if (it.key() != "lanes") Fail(file, "/track/" + it.key(), "unknown key \"" + it.key() + "\"");
    // Refusing an empty list also guarantees that `spline` is set once the loop below is done.
    if (!track->contains("lanes") || !(*track)["lanes"].is_array() || (*track)["lanes"].empty())
        Fail(file, "/track/lanes", "expected a list of lane follower paths, left to right");
    const json& lanes = (*track)["lanes"];

    std::vector<float> offsets;
    const Spline* spline = nullptr;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const std::string at = "/track/lanes/" + std::to_string(i);
        if (!lanes[i].is_string()) Fail(file, at, "expected an object path, got " + DescribeJson(lanes[i]));
        const std::string path = lanes[i].get<std::string>();
        const std::vector<GameObject*> hits = withPath(path);
        if (hits.empty()) Fail(file, at, "no object \"" + path + "\"");
        if (hits.size() > 1) Fail(file, at, "ambiguous lane \"" + path + "\": " + std::to_string(hits.size()) + " objects have that path");
        const SplineFollower* f = hits[0]->GetComponent<SplineFollower>();
        if (!f) Fail(file, at, "object \"" + path + "\" has no SplineFollower");
        if (!f->spline) Fail(file, at, "lane \"" + path + "\" follows no spline");
        // One distance must mean the same centre point for every lane, and the offsets must be
        // measured from the same line.
        if (spline && f->spline.Get() != spline)
            Fail(file, at, "lane \"" + path + "\" follows another spline than the first lane");
        spline = f->spline.Get();
        // The position in the list is the lane number.
        offsets.push_back(f->lateralOffset);
    }

    // Parents first, so a child's world pose is worked out under its parent's final one.
    std::stable_sort(placements_.begin(), placements_.end(),
                     [](const Placement& a, const Placement& b) { return Depth(*a.object) < Depth(*b.object); });
    const float length = spline->Length();
    for (const Placement& p : placements_) {
        float lateral = p.side;
        // Tests whether a lane was given, not its value, so lane 0 counts.
        if (p.lane) {
            if (*p.lane >= static_cast<int>(offsets.size()))
                Fail(file, p.where + "/lane" + Label(p), "lane " + std::to_string(*p.lane) + ": the track has lanes 0 to " +
                                        std::to_string(offsets.size() - 1));
            lateral = offsets[static_cast<std::size_t>(*p.lane)];
        }
        // A negative distance counts back from the end, so a finish stays at the end.
        const float s = p.at < 0 ? length + p.at : p.at;
        // On a 200 m track, -5 gives 195, while -201 gives -1 and fails. The millimetre of slack
        // absorbs rounding; Sample clamps to the end.
        if (s < 0 || s > length + 1e-3f)
            Fail(file, p.where + "/at" + Label(p), "at " + Metres(p.at) + " is off the track, which is " + Metres(length) + " long");
        const SplinePoint point = spline->Sample(s);
        Transform& t = p.object->GetTransform();
        // The pose read from the file is an offset in the track's frame at that point.
        const Vec3 offset = t.LocalPosition();
        const Quat turn = t.LocalRotation();
        const Vec3 forward = point.forward;
        // With a lane offset of 2, a file position of (0.5, 1, -3) lands 2.5 m right of the centre
        // line, 1 m up and 3 m back. Up is the world's, even on a slope. SetPosition overwrites
        // the local position, hence the copy taken above.
        t.SetPosition(point.position + point.right * (lateral + offset.x) + Vec3::Up() * offset.y + forward * offset.z);
        // The file's rotation applies first and the track's heading after it, so an unrotated
        // object faces along the track.
        t.SetRotation(Quat::LookRotation(forward, Vec3::Up()) * turn);
    }
}

} // namespace ember
