// Spline followers: lanes abreast through a bend, node reports, speed and run switch.
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include "engine/splines/Spline.hpp"
#include "engine/splines/SplineFollower.hpp"

#include <gmock/gmock.h>

#include <initializer_list>
#include <vector>

using ember::GameObject;
using ember::NodeConnection;
using ember::Spline;
using ember::SplineFollower;
using ember::Vec3;
using ember::test::TestEngine;
using ::testing::ElementsAre;
using ::testing::FloatNear;

namespace {

// Each test gets its own engine, and so a scene of its own.
struct SplineFollowerTest : ::testing::Test {
    TestEngine t;

    // The nodes are child objects, created in path order under the spline's object. They are all
    // in place before the Spline component is added.
    Spline& MakeSpline(std::initializer_list<Vec3> points) {
        GameObject& o = t.Scene().CreateObject("Spline");
        int i = 0;
        for (Vec3 p : points) {
            GameObject& node = t.Scene().CreateObject("Node" + std::to_string(i++), &o.GetTransform());
            node.GetTransform().SetPosition(p);
        }
        return o.AddComponent<Spline>();
    }
    // Writes the fields directly, before any frame has run. Once frames are running, the tests
    // change speed and switch through the setters instead.
    SplineFollower& MakeFollower(Spline& s, float offset, float speed, bool on = true) {
        auto& f = t.Scene().CreateObject("Lane").AddComponent<SplineFollower>();
        f.spline = &s;
        f.lateralOffset = offset;
        f.followSpeed = speed;
        f.following = on;
        return f;
    }
    static Vec3 At(const SplineFollower& f) { return f.GetTransform().Position(); }
};

TEST_F(SplineFollowerTest, LanesStayAbreastThroughARightAngleBend) {
    // Radius 0 keeps the sharp corner, 2 rounds it; the lanes must stay abreast in both.
    for (float radius : {0.0f, 2.0f}) {
        Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
        s.cornerRadius = radius;
        auto& left = MakeFollower(s, -1.5f, 2);
        auto& right = MakeFollower(s, 1.5f, 2);
        left.height = right.height = 0.5f;
        // One step of 0.2 m, still on the first leg, so the side and the height can be read
        // straight from x and y.
        t.Frames(1, 0.1f);
        EXPECT_THAT(At(right).x, FloatNear(1.5f, 1e-5f)); // right of a heading along +z
        EXPECT_THAT(At(right).y, FloatNear(0.5f, 1e-5f));
        // With the frame above, 121 steps of 0.2 m ask for 24.2 m of a 20 m path, so the loop
        // covers the bend and the stop at the end.
        for (int i = 0; i < 120; ++i) {
            t.Frames(1, 0.1f);
            // Exact equality is intended. Distance is measured along the shared spline, not along
            // each lane's own line, so the outer lane doesn't fall behind in a bend.
            ASSERT_EQ(left.Distance(), right.Distance());
            ASSERT_THAT(Distance(At(left), At(right)), FloatNear(3.0f, 1e-4f)) << "radius " << radius;
        }
        EXPECT_TRUE(right.AtEnd()); // stopped at 20 after 24 s of asking for more
        EXPECT_FLOAT_EQ(right.Distance(), 20.0f);
        // Heading +x: the right lane is on the -z side, the follower faces +x.
        EXPECT_THAT(At(right).z, FloatNear(8.5f, 1e-5f));
        EXPECT_THAT(At(right).x, FloatNear(10.0f, 1e-5f));
        EXPECT_THAT(right.GetTransform().Forward().x, FloatNear(1.0f, 1e-5f));
        // Both passes share one engine, so this spline goes at once, before the next pass builds
        // its own.
        t.Scene().DestroyNow(s.Object());
    }
}

TEST_F(SplineFollowerTest, OneBigStepReportsEveryNodePassedInOrder) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 10}});
    auto& f = MakeFollower(s, 0, 5);
    // One inner list per report, which tells a single call carrying two nodes from two calls
    // carrying one each.
    std::vector<std::vector<int>> reports;
    f.NodePassed()
        .Subscribe([&](std::span<const NodeConnection> passed) {
            auto& r = reports.emplace_back();
            for (const NodeConnection& c : passed) {
                r.push_back(c.index);
                EXPECT_EQ(c.node.Get(), s.Node(c.index));
            }
        })
        .AddTo(f);
    t.Frames(1, 0.5f); // 0 -> 2.5: node 0 was behind the start, nodes 1 and 2 passed
    t.Frames(1, 0.5f); // 2.5 -> 5: none
    // The first of these frames reaches 10 and the second has nowhere to go, so node 3 must be
    // reported once, not again while the follower rests at the end.
    t.Frames(2, 1.0f); // 5 -> 10 (clamped): node 3 reached exactly at the end
    EXPECT_THAT(reports, ElementsAre(ElementsAre(1, 2), ElementsAre(3)));
    EXPECT_TRUE(f.AtEnd());
}

TEST_F(SplineFollowerTest, SpeedChangeAppliesFromTheNextStepAndTheSwitchStopsMovement) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 100}});
    auto& f = MakeFollower(s, 0, 1, false);
    f.distance = 4;
    t.Frames(2, 0.5f);
    EXPECT_FLOAT_EQ(f.Distance(), 4.0f); // the switch starts off
    // Even with the switch off, the follower is posed at its starting distance.
    EXPECT_FLOAT_EQ(At(f).z, 4.0f);

    f.SetFollowing(true);
    t.Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(f.Distance(), 4.5f);
    f.SetFollowSpeed(3);
    // Setting the speed moves nothing by itself. The next half second at 3 adds 1.5, giving 6.
    EXPECT_FLOAT_EQ(f.Distance(), 4.5f);
    t.Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(f.Distance(), 6.0f);
    EXPECT_FLOAT_EQ(f.FollowSpeed(), 3.0f);

    f.SetFollowing(false);
    EXPECT_FALSE(f.IsFollowing());
    t.Frames(3, 0.5f);
    EXPECT_FLOAT_EQ(f.Distance(), 6.0f);
    EXPECT_FLOAT_EQ(At(f).z, 6.0f);
}

TEST_F(SplineFollowerTest, MovingAndReportingAllocateNothing) {
    // The nodes lie at 0, 1, 2, 3, 8 and 105 m along the path.
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {5, 0, 3}, {5, 0, 100}});
    auto& f = MakeFollower(s, 1.5f, 1);
    int passed = 0;
    f.NodePassed()
        .Subscribe([&](std::span<const NodeConnection> list) { passed += static_cast<int>(list.size()); })
        .AddTo(f);
    // At speed 1 this frame ends at 3.5 and reports nodes 1 to 3 together, a longer list than any
    // that follows.
    t.Frames(1, 3.5f); // the first report sizes the list
    // Counting must start after that first frame, or the list's initial growth would be counted
    // too.
    ember::test::AllocationScope scope;
    // Calls the follower directly, so the rest of an engine frame stays out of the count. Twenty
    // steps of 0.5 m lead from 3.5 to 13.5, past node 4 but well short of node 5.
    for (int i = 0; i < 20; ++i) f.Advance(0.5f);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(passed, 4); // nodes 1 to 3 in the first frame, then node 4 at 8
}

TEST_F(SplineFollowerTest, SceneFilesSetUpLanesOnASharedSpline) {
    // The lane names its spline by object path. It starts at 1 m, and half a second at speed 2
    // takes it to 2 m.
    t.LoadScene(R"({"name": "t", "objects": [
        {"name": "Track", "components": [{"type": "Spline"}], "children": [
            {"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 8]}]},
        {"name": "Lane0", "components": [{"type": "SplineFollower", "spline": "Track", "lateralOffset": -1.5,
                                          "followSpeed": 2, "following": true, "distance": 1}]}]})");
    t.Frames(1, 0.5f);
    auto& f = t.Find<SplineFollower>("Lane0");
    EXPECT_FLOAT_EQ(f.Distance(), 2.0f);
    EXPECT_THAT(At(f).x, FloatNear(-1.5f, 1e-6f));
    EXPECT_THAT(At(f).z, FloatNear(2.0f, 1e-6f));
}

} // namespace
