// Placing by the track: an object given a lane (or a side) and a distance stands where a
// lane follower at that distance stands, faces along the track, and keeps its own pose
// as an offset in the track's frame; mistakes name the file and the JSON path.
#include "engine/splines/SplineFollower.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <ostream>
#include <string>

using ember::Vec3;
using ember::test::TestEngine;
using ::testing::HasSubstr;

namespace {

// Asset root for the tests whose scenes name the prefabs pair and on_track. The other tests leave
// TestEngine at its defaults.
const std::string kFixtureAssets = std::string(EMBERLANE_TEST_DATA) + "/prefabs_fixture";

// A track that runs 10 m north, turns east for 10 m, then turns back south (a turn
// back), with rounded corners; three lanes 1.5 m apart.
std::string TrackScene(const std::string& objects, const std::string& track = R"("track": {"lanes": ["Lanes/L0", "Lanes/L1", "Lanes/L2"]},)") {
    // Both arguments are spliced in as raw JSON. A track block must end with a comma, since
    // "objects" follows it, and may be empty to leave the block out. An objects fragment must
    // begin with a comma, since it follows Props. Path, Lanes and Props take indices 0 to 2, so
    // the first added object is /objects/3, the index the error table relies on. Props is moved
    // and turned so that a placement which let its parent's pose leak in would miss its mark.
    return R"({"name": "Track", )" + track + R"( "objects": [
        {"name": "Path", "components": [{"type": "Spline", "cornerRadius": 2}], "children": [
            {"name": "N0", "position": [0, 0, 0]}, {"name": "N1", "position": [0, 0, 10]},
            {"name": "N2", "position": [10, 0, 10]}, {"name": "N3", "position": [10, 0, -10]}]},
        {"name": "Lanes", "children": [
            {"name": "L0", "components": [{"type": "SplineFollower", "spline": "Path", "lateralOffset": -1.5}]},
            {"name": "L1", "components": [{"type": "SplineFollower", "spline": "Path", "lateralOffset": 0}]},
            {"name": "L2", "components": [{"type": "SplineFollower", "spline": "Path", "lateralOffset": 1.5}]}]},
        {"name": "Props", "position": [100, 5, -3], "rotation": [0, 40, 0]})" + objects + "]}";
}

// Compares each axis on its own. It serves for unit directions as well as for positions in metres.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The follower is the reference: the expected poses come from moving it, not from numbers worked
// out by hand, so rounded corners need no separate formula here.
TEST(TrackPlacementTest, AnObjectOnALaneStandsWhereThatLanesFollowerWouldAtItsDistance) {
    TestEngine t;
    std::string objects;
    // The ends, 0 and 40, are both included. The corners lie at 10 and 20, and 9, 11.2, 19.5 and
    // 21 fall within 2 m of them, where the path is rounded.
    const float distances[] = {0, 4.5f, 9, 10, 11.2f, 15, 19.5f, 21, 30, 40};
    // Builds thirty objects, one for each lane and distance. std::to_string writes six decimals,
    // so lane 0 at 4.5 is named O0_4.500000, and the lookup further down must build its name the
    // same way.
    for (int lane = 0; lane < 3; ++lane)
        for (float d : distances)
            objects += R"(, {"name": "O)" + std::to_string(lane) + "_" + std::to_string(d) + R"(", "parent": "Props", "lane": )" +
                       std::to_string(lane) + R"(, "at": )" + std::to_string(d) + "}";
    t.LoadScene(TrackScene(objects));
    for (int lane = 0; lane < 3; ++lane) {
        auto& follower = t.Find<ember::SplineFollower>("Lanes/L" + std::to_string(lane));
        for (float d : distances) {
            SCOPED_TRACE("lane " + std::to_string(lane) + " at " + std::to_string(d));
            // Takes effect at once: no frame runs between this call and the comparisons, so the
            // follower's transform must already be at d.
            follower.SetDistance(d);
            const auto& placed = t.Object("Props/O" + std::to_string(lane) + "_" + std::to_string(d)).GetTransform();
            ExpectNear(placed.Position(), follower.GetTransform().Position());
            ExpectNear(placed.Forward(), follower.GetTransform().Forward());
        }
    }
}

TEST(TrackPlacementTest, OwnPoseIsAnOffsetInTheTracksFrameAndNegativeDistancesCountFromTheEnd) {
    TestEngine t;
    // Three cases in one scene: a lane with an own pose, a side distance that belongs to no lane,
    // and a distance counted back from the end.
    t.LoadScene(TrackScene(R"(,
        {"name": "Lifted", "lane": 2, "at": 5, "position": [0.25, 1, 2], "rotation": [0, 90, 0]},
        {"name": "Tree", "side": -6, "at": 15},
        {"name": "Last", "lane": 1, "at": -5})"));
    // Heading north on the first leg: right is east, so lane 2 is at x = 1.5.
    ExpectNear(t.Object("Lifted").GetTransform().Position(), {1.75f, 1, 7});
    // The object's own yaw of 90 is added to the track's heading: north turned a quarter to the
    // right is east.
    ExpectNear(t.Object("Lifted").GetTransform().Forward(), {1, 0, 0});
    // On the eastward leg, 6 m left is north.
    ExpectNear(t.Object("Tree").GetTransform().Position(), {5, 0, 16});
    // 40 m long: 35 m along is 15 m down the southward leg.
    ExpectNear(t.Object("Last").GetTransform().Position(), {10, 0, -5});
    // A negative distance changes only where the object stands. It still faces the direction of
    // travel, not back towards the start.
    ExpectNear(t.Object("Last").GetTransform().Forward(), {0, 0, -1});
}

TEST(TrackPlacementTest, PrefabInstancesAndTheirChildrenFollowTheirPlacedRoot) {
    TestEngine t(1, kFixtureAssets);
    // Lane 0 is 1.5 m left of a path heading north, so 2 m along it the root belongs at x = -1.5,
    // z = 2, whatever the pose of Props.
    t.LoadScene(TrackScene(R"(, {"prefab": "pair", "name": "P", "parent": "Props", "lane": 0, "at": 2})"));
    auto& root = t.Object("Props/P").GetTransform();
    ExpectNear(root.Position(), {-1.5f, 0, 2});
    // The expected position is rebuilt from the root's final pose, so a child left behind where
    // the root stood before placing would fail.
    for (ember::Transform* child : root.Children())
        ExpectNear(child->Position(), root.TransformPoint(child->LocalPosition()));
}

// One row of the error table. The struct owns no text: its pointers must stay valid until the
// tests run, which holds for literals and for strings at namespace scope.
struct BadPlacement {
    const char* objects;
    // The whole block with its trailing comma, or an empty string for a scene without a track.
    const char* track;
    // A part of the expected error, not all of it. It also serves as the case's printed name.
    const char* message;
};
// The test list shows each case by the error it expects, not by its bytes.
void PrintTo(const BadPlacement& c, std::ostream* os) { *os << c.message; }

// Holds no state; it only ties the row type to TEST_P.
class TrackPlacementErrors : public ::testing::TestWithParam<BadPlacement> {};

TEST_P(TrackPlacementErrors, NameTheFileThePathAndTheProblem) {
    TestEngine t(1, kFixtureAssets);
    const BadPlacement& c = GetParam();
    // The file name is passed beside the scene text, and the error has to quote it.
    const std::string error = t.LoadError(TrackScene(c.objects, c.track), "levels/rows.json");
    // The file name and the rest are matched separately, because some rows give only the tail of a
    // message without its JSON path.
    EXPECT_THAT(error, HasSubstr("levels/rows.json: "));
    EXPECT_THAT(error, HasSubstr(c.message));
}

// Same text as TrackScene's default, which never applies in the table test because that passes
// both arguments. It must outlive the rows, which keep pointers into it.
const std::string kLanes = R"("track": {"lanes": ["Lanes/L0", "Lanes/L1", "Lanes/L2"]},)";

// The track is 40 m long, so 41 and -41 lie just past either end. The row parented to Props still
// reports /objects/3, its place in the file, while its object name becomes the full path Props/A.
// In the last three rows the added object is valid and the track block is at fault, so the path
// starts at /track.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackPlacementErrors,
    ::testing::Values(
        BadPlacement{R"(, {"name": "A", "lane": 3, "at": 5})", kLanes.c_str(),
                     "/objects/3/lane (object \"A\"): lane 3: the track has lanes 0 to 2"},
        BadPlacement{R"(, {"name": "A", "lane": 1, "at": 41})", kLanes.c_str(),
                     "/objects/3/at (object \"A\"): at 41.0 m is off the track, which is 40.0 m long"},
        BadPlacement{R"(, {"name": "A", "lane": 1, "at": -41})", kLanes.c_str(), "is off the track"},
        BadPlacement{R"(, {"name": "A", "lane": 1})", kLanes.c_str(), "/objects/3 (object \"A\"): \"lane\" and \"side\" need \"at\""},
        BadPlacement{R"(, {"name": "A", "at": 3})", kLanes.c_str(), "/objects/3/at (object \"A\"): \"at\" needs a \"lane\" or a \"side\""},
        BadPlacement{R"(, {"name": "A", "lane": 1, "side": 2, "at": 3})", kLanes.c_str(), "give either \"lane\" or \"side\""},
        BadPlacement{R"(, {"name": "A", "lane": "2", "at": 3})", kLanes.c_str(), "/objects/3/lane (object \"A\"): expected a lane number"},
        BadPlacement{R"(, {"name": "A", "lane": 1, "at": "far"})", kLanes.c_str(), "/objects/3/at (object \"A\"): expected the distance"},
        BadPlacement{R"(, {"prefab": "pair", "name": "A", "parent": "Props", "lane": 1, "at": 3})", "",
                     "/objects/3 (object \"Props/A\"): placing by the track needs a \"track\" block"},
        BadPlacement{R"(, {"name": "A", "lane": 1, "at": 3})", R"("track": {"lanes": ["Lanes/L0", "Props"]},)",
                     "/track/lanes/1: object \"Props\" has no SplineFollower"},
        BadPlacement{R"(, {"name": "A", "lane": 1, "at": 3})", R"("track": {"lanes": ["Lanes/L9"]},)",
                     "/track/lanes/0: no object \"Lanes/L9\""},
        BadPlacement{R"(, {"name": "A", "lane": 1, "at": 3})", R"("track": {"lanes": [], "spline": 1},)",
                     "/track/spline: unknown key"}));

TEST(TrackPlacementTest, APrefabFileCannotPlaceByTheTrack) {
    TestEngine t(1, kFixtureAssets);
    // The scene has a valid track block, so the refusal comes from the prefab itself. The error
    // must point into the prefab's file rather than the scene's.
    const std::string error = t.LoadError(TrackScene(R"(, {"prefab": "on_track", "name": "A"})"), "rows.json");
    EXPECT_THAT(error, HasSubstr("prefabs/on_track.json: /root/children/0/at"));
    EXPECT_THAT(error, HasSubstr("only scene objects can be placed by the track"));
}

} // namespace
