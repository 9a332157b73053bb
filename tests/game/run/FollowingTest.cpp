// The flame follower on a three-lane scene: hops, their blend and their end, keeping
// position and rotation, turns at spline nodes, and the plain follower.
#include "game/run/Follower.hpp"
#include "game/run/Rotationeer.hpp"
#include "game/run/RunFixture.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using emberlane::test::HopLog;
using emberlane::test::JumpCounter;
using emberlane::test::RunSceneOptions;
using emberlane::test::RunWorld;
using ember::Quat;
using ember::Vec3;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

RunSceneOptions WithFollowing(const std::string& fields) {
    RunSceneOptions o;
    o.following = fields;
    return o;
}

const Vec3 kOffset{0, 0.5f, 0};
const std::string kLinearHop = R"("_positioningCurve": "linear", "_rotatingCurve": "linear", "_followOffset": [0, 0.5, 0])";

TEST(FollowingTest, AHopRequestedDuringAHopIsRefusedAndFiresNoJump) {
    RunWorld w(WithFollowing(kLinearHop));
    JumpCounter jumps;
    EXPECT_TRUE(w.Flame().SetNewPosition(w.Lane(2)));
    EXPECT_EQ(jumps.count, 1);
    w.t.Frames(3);
    EXPECT_FALSE(w.Flame().SetNewPosition(w.Lane(0)));
    EXPECT_EQ(jumps.count, 1);
    w.t.Frames(12);
    EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(2));
    EXPECT_TRUE(w.Flame().SetNewPosition(w.Lane(1)));
    EXPECT_EQ(jumps.count, 2);
}

TEST(FollowingTest, HalfwayThroughALinearHopTheFlameIsHalfwayBetweenTheMovingLanesPlusTheOffset) {
    RunWorld w(WithFollowing(kLinearHop));
    w.Start();
    w.t.Frames(5);
    // The first step runs within the call and already moves: 0.02 s, then four frames.
    ASSERT_TRUE(w.Flame().SetNewPosition(w.Lane(2)));
    w.t.Frames(4);
    const Vec3 from = w.Lane(1).Position(), to = w.Lane(2).Position();
    ASSERT_GT(from.z, 0.0f); // both ends have moved on meanwhile
    ExpectNear(w.FlameTransform().Position(), (from + to) * 0.5f + kOffset, "halfway");

    // The landing frame shows the target with the offset, and keeping goes on from there.
    w.t.Frames(8);
    ExpectNear(w.FlameTransform().Position(), w.Lane(2).Position() + kOffset, "landed");
    EXPECT_FALSE(w.Flame().IsChangingPosition());
    w.t.Frames(10);
    ExpectNear(w.FlameTransform().Position(), w.Lane(2).Position() + kOffset, "kept");
}

TEST(FollowingTest, AnOvershootingCurveNeverCarriesTheFlamePastTheTarget) {
    RunWorld w(WithFollowing(R"("_positioningCurve": "overshoot", "_followOffset": [0, 0.5, 0])"));
    ASSERT_TRUE(w.Flame().SetNewPosition(w.Lane(2)));
    float furthest = 0;
    for (int i = 0; i < 12; ++i) {
        furthest = std::max(furthest, w.FlameTransform().Position().x);
        w.t.Frames(1);
    }
    // The curve rises to 1.15 on the way; the blend stops at the lane.
    EXPECT_FLOAT_EQ(furthest, w.Lane(2).Position().x);
    ExpectNear(w.FlameTransform().Position(), w.Lane(2).Position() + kOffset, "landed");
}

TEST(FollowingTest, AfterTheExtinctionOnlyTheRunningHopFinishes) {
    RunWorld w(WithFollowing(kLinearHop));
    w.Start();
    JumpCounter jumps;
    ASSERT_TRUE(w.Flame().SetNewPosition(w.Lane(2)));
    w.t.Frames(2);
    w.Extinguish();
    w.t.Frames(12);
    // The hop ran to its end: at the target, without the offset the keeping would add.
    EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(2));
    const Vec3 landed = w.FlameTransform().Position();
    EXPECT_EQ(landed, w.Lane(2).Position());

    EXPECT_FALSE(w.Flame().SetNewPosition(w.Lane(1)));
    EXPECT_EQ(jumps.count, 1);
    const Quat facing = w.FlameTransform().Rotation();
    w.Flame().SetNewDirection(Quat::FromEuler({0, 90, 0}));
    // Nothing moves the flame any more, though the lanes are moved on by hand.
    w.Lane(2).SetPosition(w.Lane(2).Position() + Vec3{0, 0, 5});
    w.t.Frames(40);
    EXPECT_EQ(w.FlameTransform().Position(), landed);
    EXPECT_EQ(w.FlameTransform().Rotation(), facing);
    // The turn still changed the base direction.
    EXPECT_NEAR(ember::AngleBetween(w.Flame().CurrentDirection(), Quat::FromEuler({0, 90, 0})), 0.0f, 0.01f);
}

TEST(FollowingTest, AfterTheFinishStartsOnlyARequestedHopMovesTheFlame) {
    // The lanes stand still here, so whatever moves the flame is this component.
    RunWorld w(WithFollowing(kLinearHop));
    w.t.Frames(3);
    w.Publish<GameMessage>("Runner", GameMessage::Type::FINISH_GAME_START);
    // The finisher moves the flame now; this component leaves it where it is put.
    w.FlameTransform().SetPosition({7, 7, 7});
    w.FlameTransform().SetRotation(Quat::FromEuler({0, 30, 0}));
    const Vec3 put = w.FlameTransform().Position();
    const Quat turned = w.FlameTransform().Rotation();
    w.t.Frames(5);
    EXPECT_EQ(w.FlameTransform().Position(), put);
    EXPECT_EQ(w.FlameTransform().Rotation(), turned);

    ASSERT_TRUE(w.Flame().SetNewPosition(w.Lane(0)));
    w.t.Frames(12);
    // Landed on the follower, without the offset, and not kept there afterwards.
    EXPECT_FALSE(w.Flame().IsChangingPosition());
    EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(0));
    EXPECT_EQ(w.FlameTransform().Position(), w.Lane(0).Position());
    w.Lane(0).SetPosition(w.Lane(0).Position() + Vec3{0, 0, 5});
    w.t.Frames(5);
    EXPECT_EQ(w.FlameTransform().Position(), (w.Lane(0).Position() - Vec3{0, 0, 5}));
}

TEST(FollowingTest, TheExtraRotationIsAppliedOnTopOfTheBaseDirection) {
    RunWorld w(WithFollowing(R"("_eulerAdding": [0, 180, 0])"));
    w.t.Frames(1);
    const Vec3 forward = w.FlameTransform().Forward();
    ExpectNear(forward, {0, 0, -1}, "faces backwards along a track that runs along +z");
    w.Flame().SetNewDirection(Quat::FromEuler({0, 90, 0}));
    w.t.Run(1.0f);
    ExpectNear(w.FlameTransform().Forward(), {-1, 0, 0}, "and still backwards after a turn to +x");
}

TEST(FollowingTest, TurnsBlendByTheCurveWithTheFractionClampedAndEndOnTheTarget) {
    struct Case {
        const char* curve;
        float halfwayAngle; // degrees from the start after half the turn
    };
    // A linear blend of rotations 90 degrees apart is 45 degrees at its middle; the
    // overshooting curve passes 1 before the end, but the blend stops at the target.
    const Case cases[] = {{"\"linear\"", 45.0f}, {"\"overshoot\"", -1.0f}};
    for (const Case& c : cases) {
        RunWorld w(WithFollowing(std::string("\"_rotatingTime\": 0.2, \"_rotatingCurve\": ") + c.curve));
        const Quat start = w.Flame().CurrentDirection();
        const Quat target = Quat::FromEuler({0, 90, 0});
        w.Flame().SetNewDirection(target);
        float most = 0;
        for (int i = 0; i < 12; ++i) {
            if (i == 4 && c.halfwayAngle >= 0) { // 0.02 s in the call, then four frames
                EXPECT_NEAR(ember::AngleBetween(start, w.Flame().CurrentDirection()), c.halfwayAngle, 0.05f) << c.curve;
            }
            most = std::max(most, ember::AngleBetween(start, w.Flame().CurrentDirection()));
            w.t.Frames(1);
        }
        EXPECT_LE(most, 90.0f + 0.01f) << c.curve;
        EXPECT_NEAR(ember::AngleBetween(w.Flame().CurrentDirection(), target), 0.0f, 0.01f) << c.curve;
        ExpectNear(w.FlameTransform().Forward(), {1, 0, 0}, c.curve);
    }
}

TEST(FollowingTest, TheRotationeerTurnsTheFlameAtEachNodeItsFollowerPasses) {
    // A track that bends right at z = 2: the node there says to head along +x.
    RunSceneOptions o = WithFollowing(R"("_rotatingTime": 0.1, "_rotatingCurve": "linear")");
    o.extraObjects = R"(,
        {"name": "Bend", "components": [{"type": "Spline"}], "children": [
            {"name": "B0", "position": [10, 0, 0]},
            {"name": "B1", "position": [10, 0, 2], "rotation": [0, 90, 0]},
            {"name": "B2", "position": [20, 0, 2], "rotation": [0, 90, 0]}]},
        {"name": "Turner", "components": [
            {"type": "SplineFollower", "spline": "Bend", "followSpeed": 10},
            {"type": "Rotationeer", "_fire": "Lane1/Flame"}]})";
    RunWorld w(o);
    w.t.Find<ember::SplineFollower>("Turner").SetFollowing(true);
    w.t.Frames(5); // 1 unit along: no node yet
    ExpectNear(w.FlameTransform().Forward(), {0, 0, 1}, "before the node");
    w.t.Frames(15);
    ExpectNear(w.FlameTransform().Forward(), {1, 0, 0}, "after the node");
}

TEST(FollowingTest, AFollowerKeepsItsOffsetFromItsTargetInTheUpdatePhase) {
    RunSceneOptions o;
    o.extraObjects = R"(,
        {"name": "Halo", "components": [{"type": "Follower", "_followTarget": "Lane1", "_offset": [0, 2, -1]}]})";
    RunWorld w(o);
    w.Start();
    Vec3 seenInLatePhase{};
    w.t.Get().EveryLateUpdate().Subscribe([&] { seenInLatePhase = w.t.Object("Halo").GetTransform().Position(); })
        .AddTo(w.t.Find<Positioneer>("Runner"));
    w.t.Frames(10);
    ExpectNear(seenInLatePhase, w.Lane(1).Position() + Vec3{0, 2, -1}, "this frame's target position");
}

} // namespace
