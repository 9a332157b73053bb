// The lane runner through a three-lane scene: refused and accepted shifts, the hop
// queue, knock-backs, the run switch and the speed factors.
#include "engine/math/Random.hpp"
#include "game/run/RunFixture.hpp"
#include "game/track/Spark.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>

using namespace emberlane;
using emberlane::test::HopLog;
using emberlane::test::JumpCounter;
using emberlane::test::RunSceneOptions;
using emberlane::test::RunWorld;
using Refusal = Positioneer::Refusal;

namespace {

constexpr int kHopFrames = 12; // a 0.2 s hop at 0.02 s a frame, with room to land

// Records every shift attempt through the trace's hook.
struct ShiftLog {
    // Both lists fill while a message is being delivered, so a test can read the newest entry
    // right after it swipes or publishes.
    std::vector<Positioneer::ShiftAttempt> attempts;
    std::vector<Positioneer::KnockBack> knocks;
    ShiftLog() {
        // The observers are static and shared by all runners, and each lambda holds this log's
        // address. Keep one log alive at a time and do not copy or move it.
        Positioneer::shiftObserver = [this](const Positioneer&, const Positioneer::ShiftAttempt& a) { attempts.push_back(a); };
        Positioneer::knockBackObserver = [this](const Positioneer&, const Positioneer::KnockBack& k) { knocks.push_back(k); };
    }
    ~ShiftLog() {
        // The hooks outlive the log, so they must be cleared here; otherwise a runner in the next
        // test would write into a destroyed object.
        Positioneer::shiftObserver = nullptr;
        Positioneer::knockBackObserver = nullptr;
    }
};

TEST(PositioneerTest, EdgesLocksAndGapsRefuseAShiftWithoutATrace) {
    struct Case {
        const char* what;
        bool lockLeft, lockRight;
        int gapLane;
        std::vector<float> swipes;
        int lane;
        int jumps;
        Refusal lastRefusal;
    };
    // The runner begins on lane 1, so two left swipes reach lane 0 and then hit the edge: one jump
    // and a refusal. Just the sign of a swipe picks the side, which is why 0.4 moves a whole lane.
    // Negative zero goes right because -0.0f < 0 is false.
    const Case cases[] = {
        {"a left swipe on lane 0", false, false, -1, {-1, -1}, 0, 1, Refusal::Edge},
        {"a right swipe on the last lane", false, false, -1, {1, 1}, 2, 1, Refusal::Edge},
        {"towards a locked left side", true, false, -1, {-0.4f}, 1, 0, Refusal::Locked},
        {"towards a locked right side", false, true, -1, {0.4f}, 1, 0, Refusal::Locked},
        {"a lock holds its own side only", true, false, -1, {0.4f}, 2, 1, Refusal::None},
        {"towards a lane over a gap", false, false, 2, {1}, 1, 0, Refusal::Gap},
        {"a gap on the other side does not matter", false, false, 2, {-1}, 0, 1, Refusal::None},
        {"a payload of exactly 0 counts as right", false, false, -1, {0.0f}, 2, 1, Refusal::None},
        {"negative zero is not below zero either", false, false, -1, {-0.0f}, 2, 1, Refusal::None},
        {"a refused swipe can be followed by an accepted one", false, true, -1, {1, -1}, 0, 1, Refusal::None},
    };
    for (const Case& c : cases) {
        RunSceneOptions o;
        o.lockLeft = c.lockLeft;
        o.lockRight = c.lockRight;
        RunWorld w(o);
        if (c.gapLane >= 0) {
            w.GapOver(c.gapLane);
            // The lane learns of the gap during a frame, so one must pass before the first swipe.
            w.t.Frames(1);
        }
        JumpCounter jumps;
        ShiftLog log;
        for (float x : c.swipes) {
            w.Swipe(x);
            if (log.attempts.back().refusal != Refusal::None) {
                // Nothing of a refused shift remains: no queue entry, no routine, no jump.
                EXPECT_TRUE(w.Runner().ShiftQueue().empty()) << c.what;
                EXPECT_EQ(log.attempts.back().to, log.attempts.back().from) << c.what;
            }
            // Lets an accepted hop land before the next swipe, so that every row tests single
            // shifts and not the queue.
            w.t.Frames(kHopFrames);
        }
        EXPECT_EQ(w.Runner().CurrentLineIndex(), c.lane) << c.what;
        EXPECT_EQ(jumps.count, c.jumps) << c.what;
        EXPECT_EQ(log.attempts.back().refusal, c.lastRefusal) << c.what;
        EXPECT_TRUE(w.Runner().ShiftQueue().empty()) << c.what;
        // The lane index changes as soon as a shift is accepted; these checks make sure that the
        // flame really arrived there too. The run is not started, so the lanes stand still and the
        // positions can be compared exactly.
        EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(c.lane)) << c.what;
        EXPECT_EQ(w.FlameTransform().Position(), w.Lane(c.lane).Position()) << c.what;
    }
}

TEST(PositioneerTest, TheSameSwipeIsAcceptedOnceTheGapHasLeftTheLane) {
    RunWorld w;
    w.GapOver(2);
    w.t.Frames(1);
    EXPECT_TRUE(w.LaneFollower(2).OnGap());
    w.Swipe(1);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 1);

    // Lane -1 takes the gap away from all three lanes while it stays in the scene.
    w.GapOver(-1);
    w.t.Frames(1);
    EXPECT_FALSE(w.LaneFollower(2).OnGap());
    // The refused swipe must have left nothing behind: this one moves a single lane, from 1 to 2.
    w.Swipe(1);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 2);
}

TEST(PositioneerTest, AGapTakenOutOfTheSceneNoLongerBlocksItsLane) {
    // The physics reports no exit for a destroyed collider; the lane must still open.
    RunWorld w;
    w.GapOver(2);
    w.t.Frames(1);
    ASSERT_TRUE(w.LaneFollower(2).OnGap());
    w.t.Scene().Destroy(w.t.Object("Gap"));
    w.t.Frames(1);
    EXPECT_FALSE(w.LaneFollower(2).OnGap());
    w.Swipe(1);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 2);
}

TEST(PositioneerTest, ADeactivatedGapStillMarksItsLane) {
    // Deactivation reports no exit either; the lane stays marked, as the track says.
    RunWorld w;
    w.GapOver(2);
    w.t.Frames(1);
    w.t.Object("Gap").SetActive(false);
    w.t.Frames(1);
    EXPECT_TRUE(w.LaneFollower(2).OnGap());
}

TEST(PositioneerTest, TwoQuickSwipesGiveTwoHopsInOrderTheSecondAfterTheFirst) {
    RunWorld w;
    w.Start();
    JumpCounter jumps;
    HopLog hops(w.t.Get());
    // Both swipes come before any frame runs, so the second is accepted while the first hop is
    // still under way. The index goes from 1 to 0 and back to 1.
    w.Swipe(-1);
    w.Swipe(1);
    // The logical lane moved twice at once; both hops are still to come.
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 1);
    w.t.Frames(3 * kHopFrames);
    // Two hops give a start and a landing each. The assertion also guards the indexing below.
    ASSERT_EQ(hops.hops.size(), 4u);
    EXPECT_EQ(hops.hops[0].event, Following::HopEvent::Started);
    EXPECT_EQ(hops.hops[0].target, "Lane0");
    EXPECT_EQ(hops.hops[1].event, Following::HopEvent::Landed);
    EXPECT_EQ(hops.hops[1].target, "Lane0");
    EXPECT_EQ(hops.hops[2].event, Following::HopEvent::Started);
    EXPECT_EQ(hops.hops[2].target, "Lane1");
    // The queued hop starts in a later frame than the landing before it, not within the same one.
    EXPECT_GT(hops.hops[2].frame, hops.hops[1].frame);
    EXPECT_EQ(hops.hops[3].target, "Lane1");
    EXPECT_EQ(jumps.count, 2);
    EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(1));
    EXPECT_TRUE(w.Runner().ShiftQueue().empty());
}

// The rule is a static function of the lane, the draw r and the three gap flags, so it can be
// tested without a scene. It returns -1 for left, +1 for right and 0 for staying. On the middle
// lane r picks the side tried first, and a gap there sends the knock to the other side.
TEST(PositioneerTest, TheKnockBackRule) {
    struct Case {
        const char* what;
        int lane;
        float r;
        bool gap0, gap1, gap2;
        int side;
    };
    // The largest float below 0.5. Together with the row for exactly 0.5 it pins the boundary: 0.5
    // itself still goes left first.
    const float belowHalf = std::nextafter(0.5f, 0.0f);
    const Case cases[] = {
        {"lane 2, middle clear: left", 2, 0.9f, false, false, false, -1},
        {"lane 2, middle over a gap: stay", 2, 0.9f, false, true, false, 0},
        {"lane 0, middle clear: right", 0, 0.1f, false, false, false, +1},
        {"lane 0, middle over a gap: stay", 0, 0.1f, true, true, true, 0},
        {"lane 1, r exactly 0.5: left first", 1, 0.5f, false, false, false, -1},
        {"lane 1, r at the top of the inclusive range: left", 1, 1.0f, false, false, false, -1},
        {"lane 1, r just below 0.5: right first", 1, belowHalf, false, false, false, +1},
        {"lane 1, r 0: right first", 1, 0.0f, false, false, false, +1},
        {"lane 1, r high, left over a gap: right", 1, 0.9f, true, false, false, +1},
        {"lane 1, r low, right over a gap: left", 1, 0.1f, false, false, true, -1},
        {"lane 1, both sides over gaps: stay", 1, 0.9f, true, false, true, 0},
        {"lane 1, both sides over gaps, r low: stay", 1, 0.1f, true, false, true, 0},
        {"lane 3 or more: stay", 3, 0.9f, false, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Positioneer::KnockBackSide(c.lane, c.r, c.gap0, c.gap1, c.gap2), c.side) << c.what;
}

// The first seed from 1 up whose first draw lies on the wanted side of one half.
uint64_t SeedDrawing(bool high) {
    // The loop has no upper bound and ends at the first match. The draw must use the same range as
    // the runner's, or the chosen seed would not steer the knock-back.
    for (uint64_t seed = 1;; ++seed) {
        ember::Random rng(seed);
        if ((rng.Range(0.0f, 1.0f) >= 0.5f) == high) return seed;
    }
}

TEST(PositioneerTest, KnockBacksThroughTheScene) {
    struct Case {
        const char* what;
        const char* sender;
        float before; // a swipe made first (0: none)
        bool lockLeft;
        std::vector<int> gaps;
        bool highDraw;
        int lane;
        bool knocked;
    };
    // The column knocked says that a knock-back was decided, not that the lane changed. With the
    // left side locked and a high draw, left is chosen, the shift is refused, and the runner stays
    // on lane 1 although the right is open.
    const Case cases[] = {
        {"a plain obstacle, r high: left", "Rock", 0, false, {}, true, 0, true},
        {"a plain obstacle, r low: right", "Rock", 0, false, {}, false, 2, true},
        {"a nest hits like an obstacle", "Nest", 0, false, {}, true, 0, true},
        {"a gap obstacle never knocks", "Hole", 0, false, {}, true, 1, false},
        {"a lantern never knocks", "Lamp", 0, false, {}, true, 1, false},
        {"a sender that is no obstacle never knocks", "Keeper", 0, false, {}, true, 1, false},
        {"the chosen side locked: stay, the other side is not tried", "Rock", 0, true, {}, true, 1, true},
        {"the lock on the side not chosen does not matter", "Rock", 0, true, {}, false, 2, true},
        {"one side over a gap: the other, whatever r", "Rock", 0, false, {0}, true, 2, true},
        {"both sides over gaps: stay", "Rock", 0, false, {0, 2}, true, 1, true},
        {"from lane 0: right", "Rock", -1, false, {}, true, 1, true},
        {"from lane 2 with the middle over a gap: stay", "Rock", 1, false, {1}, true, 2, true},
    };
    for (const Case& c : cases) {
        RunSceneOptions o;
        o.lockLeft = c.lockLeft;
        // The world is built on a seed whose first draw falls on the wanted side, so a random
        // choice becomes a fixed one.
        const uint64_t seed = SeedDrawing(c.highDraw);
        RunWorld w(o, seed);
        if (c.before != 0) {
            w.Swipe(c.before);
            // The preparing hop has to land first, so the flame's final lane shows the effect of
            // the knock-back alone.
            w.t.Frames(kHopFrames);
        }
        // A row may need two gaps at the same time, and each needs its own object.
        const char* gapNames[] = {"Gap", "Gap2"};
        for (std::size_t i = 0; i < c.gaps.size(); ++i) w.GapOver(c.gaps[i], gapNames[i]);
        w.t.Frames(1);
        // Created after the preparing swipe and the gaps, so it holds just what the message below
        // causes.
        ShiftLog log;
        w.Publish<FireMessage>(c.sender, FireMessage::Type::DECREASE_FIRE, ember::Payload::Float(0.2f));
        EXPECT_EQ(w.Runner().CurrentLineIndex(), c.lane) << c.what;
        ASSERT_EQ(log.knocks.size(), c.knocked ? 1u : 0u) << c.what;
        if (c.knocked && log.knocks[0].drew) {
            // The draw is the engine's inclusive one, taken from the run's own generator.
            ember::Random rng(seed);
            // A fresh generator with the same seed repeats the run's first draw. The values agree
            // only if nothing in the run has drawn before the knock-back, so new random use at
            // scene start would break this check.
            EXPECT_EQ(log.knocks[0].r, rng.Range(0.0f, 1.0f)) << c.what;
        }
        w.t.Frames(kHopFrames);
        EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(c.lane)) << c.what;
    }
}

TEST(PositioneerTest, SpeedFactorsOfRageAndOverlappingSparksMultiplyAndUndoInAnyOrder) {
    RunWorld w;
    // Reads the runner's speed and also checks that all three splines have exactly the same one,
    // so each use below covers the lanes as well.
    auto speed = [&] {
        const float s = w.Runner().CurrentSpeed();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Spline(i).FollowSpeed(), s) << "lane " << i;
        return s;
    };
    // The first frame hands the runner's speed to every lane (the scene said 1).
    EXPECT_FLOAT_EQ(speed(), 1.5f);
    w.Publish<FireMessage>("Keeper", FireMessage::Type::RAGE_START);
    // Rage doubles the speed: 1.5 * 2 = 3.0. The spark below multiplies that by 1.3, which gives
    // 3.9.
    EXPECT_FLOAT_EQ(speed(), 3.0f);
    auto spark = std::make_unique<Spark::SpeedModifier>(1.3f, 1.0f);
    w.Publish<FireMessage>("Rock", FireMessage::Type::SPEED_UP, ember::Payload::Object(*spark));
    spark.reset(); // receivers only read the record during delivery
    EXPECT_FLOAT_EQ(speed(), 3.9f);
    // Rage messages from anything but a fire keeper are ignored.
    w.Publish<FireMessage>("Rock", FireMessage::Type::RAGE_END);
    EXPECT_FLOAT_EQ(speed(), 3.9f);
    w.t.Frames(10);
    w.Publish<FireMessage>("Keeper", FireMessage::Type::RAGE_END);
    // Ending rage divides by its own factor and leaves the spark's in place: 3.9 / 2 = 1.95.
    EXPECT_FLOAT_EQ(speed(), 1.95f);
    // With the 10 frames before it, 1.2 s have passed since the spark began, beyond its duration
    // of 1 s; 1.95 / 1.3 is 1.5 again.
    w.t.Run(1.0f);
    EXPECT_FLOAT_EQ(speed(), 1.5f);

    // Two overlapping sparks end in the order they started, each undoing its own factor.
    Spark::SpeedModifier longer(2.0f, 1.0f), shorter(1.25f, 0.4f);
    w.Publish<FireMessage>("Rock", FireMessage::Type::SPEED_UP, ember::Payload::Object(longer));
    w.t.Frames(5);
    w.Publish<FireMessage>("Rock", FireMessage::Type::SPEED_UP, ember::Payload::Object(shorter));
    // 1.5 * 2 * 1.25 = 3.75. After the shorter spark 3.75 / 1.25 = 3.0 is left, and after the
    // longer one 3.0 / 2 = 1.5.
    EXPECT_FLOAT_EQ(speed(), 3.75f);
    w.t.Run(0.5f);
    EXPECT_FLOAT_EQ(speed(), 3.0f);
    w.t.Run(0.5f);
    EXPECT_FLOAT_EQ(speed(), 1.5f);

    // An absolute speed set meanwhile is what a later division acts on.
    w.Publish<FireMessage>("Keeper", FireMessage::Type::RAGE_START);
    w.Runner().ChangeSpeed(1.0f);
    w.Publish<FireMessage>("Keeper", FireMessage::Type::RAGE_END);
    // Rage raised 1.5 to 3.0, the absolute change replaced that with 1.0, and the end of rage
    // halves it to 0.5. The speed from before the rage is not stored and brought back.
    EXPECT_FLOAT_EQ(speed(), 0.5f);
}

TEST(PositioneerTest, TheRunSwitchFollowsTheStartAndTheExtinction) {
    RunWorld w;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Spline(i).IsFollowing());
    w.t.Frames(5);
    // Frames alone do not move the lanes; they wait at z 0 for the start message.
    EXPECT_EQ(w.Lane(1).Position().z, 0.0f);
    w.Start();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.Spline(i).IsFollowing());
    w.t.Frames(10);
    EXPECT_GT(w.Lane(1).Position().z, 0.0f);
    // All lanes run at one speed from the same z, so the outer two stay exactly level.
    EXPECT_EQ(w.Lane(0).Position().z, w.Lane(2).Position().z);
    w.Extinguish();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Spline(i).IsFollowing());
}

TEST(PositioneerTest, AfterTheExtinctionAcceptedShiftsWaitForAHopThatNeverComes) {
    RunWorld w;
    w.Start();
    w.Extinguish();
    JumpCounter jumps;
    w.Swipe(1);
    // The runner still accepts the shift and moves its index, although the flame will not follow.
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 2);
    w.t.Frames(3 * kHopFrames);
    // The flame refuses new hops once the fire is out, so the entry stays queued and no jump is
    // fired. Code that waits for an empty queue would wait forever here.
    EXPECT_EQ(w.Runner().ShiftQueue().size(), 1u);
    EXPECT_EQ(jumps.count, 0);
    EXPECT_EQ(w.Flame().CurrentTransform(), &w.Lane(1));
}

TEST(PositioneerTest, ASparkThatOutlivesTheRunnerEndsQuietly) {
    RunWorld w;
    Spark::SpeedModifier spark(2.0f, 0.5f);
    w.Publish<FireMessage>("Rock", FireMessage::Type::SPEED_UP, ember::Payload::Object(spark));
    // Leaves a hop in progress as well, so the runner is destroyed with both a shift and a speed
    // change pending.
    w.Swipe(1);
    w.t.Scene().Destroy(w.t.Object("Runner"));
    // Runs past the spark's 0.5 s, the moment at which its factor would be undone on a runner that
    // is already gone. The test passes if this raises no error.
    w.t.Run(1.0f);
    EXPECT_EQ(w.t.Scene().Find("Runner"), nullptr);
}

} // namespace
