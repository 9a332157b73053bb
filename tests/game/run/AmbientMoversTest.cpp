// Decorative movers: the wanderer, the jitterer and the fog that opens after a win.
#include "engine/animation/Animator.hpp"
#include "game/core/Messages.hpp"
#include "game/run/AlienMove.hpp"
#include "game/run/ChaoticBehaviour.hpp"
#include "game/run/FogChanger.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

// The corners, position and scale are passed as JSON arrays in text form. Equal minimum and
// maximum times fix each walk and each pause at 0.1 s, so chance only picks the target between the
// two corners.
std::string Wanderer(const std::string& position, const std::string& scale, const std::string& a, const std::string& b) {
    return R"({"name": "Wander", "objects": [
        {"name": "Alien", "position": )" + position + R"(, "scale": )" + scale + R"(, "components": [
            {"type": "Animator", "bools": ["IsWalking"]},
            {"type": "AlienMove", "m_TopLeftBound": )" + a + R"(, "m_BottomRightBound": )" + b + R"(,
             "m_MinMoveTime": 0.1, "m_MaxMoveTime": 0.1, "m_MinWaitTime": 0.1, "m_MaxWaitTime": 0.1,
             "m_Animator": "Alien"}]}]})";
}

TEST(AlienMoveTest, EqualCornersKeepTheCharacterInPlaceWhileItStillWalksAndPauses) {
    TestEngine t;
    t.LoadScene(Wanderer("[3, 0, 5]", "[1, 1, 1]", "[3, 0, 5]", "[3, 0, 5]"));
    auto& animator = t.Find<ember::Animator>("Alien");
    // Gets an entry only when the state flips, so its size is the number of walking and pausing
    // phases seen.
    std::vector<bool> walking;
    for (int i = 0; i < 40; ++i) {
        t.Frames(1);
        const bool w = animator.GetBool("IsWalking");
        if (walking.empty() || walking.back() != w) walking.push_back(w);
        // Both corners lie on the start position, so whatever target is picked, there is no way to
        // go.
        EXPECT_EQ(t.Object("Alien").GetTransform().Position(), (Vec3{3, 0, 5})) << "frame " << i;
    }
    // 0.1 s walking, 0.1 s pausing, over and over: several switches each way.
    ASSERT_GE(walking.size(), 5u);
    EXPECT_TRUE(walking[0]);
    for (std::size_t i = 1; i < walking.size(); ++i) EXPECT_NE(walking[i], walking[i - 1]);
}

TEST(AlienMoveTest, ATargetStraightAboveFacesRight) {
    TestEngine t;
    // Mirrored to begin with, so only the same-x rule can turn it back to the right.
    t.LoadScene(Wanderer("[2, 0, 0]", "[-1, 1, 1]", "[2, 1, 0]", "[2, 4, 0]"));
    t.Frames(1);
    EXPECT_EQ(t.Object("Alien").GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    // Both corners have x = 2, which fixes the target's x. Its y can be anything from 1 to 4, so
    // only the lower bound is checked.
    EXPECT_EQ(t.Find<AlienMove>("Alien").Target().x, 2.0f);
    EXPECT_GE(t.Find<AlienMove>("Alien").Target().y, 1.0f);
}

TEST(AlienMoveTest, ATargetToTheLeftMirrorsAndTheWalkEndsWithinAFrameOfIt) {
    TestEngine t;
    t.LoadScene(Wanderer("[2, 0, 0]", "[1, 1, 1]", "[-4, 0, 0]", "[-4, 0, 0]"));
    t.Frames(1);
    // Facing left is done by a negative x scale; the other two axes keep their size.
    EXPECT_EQ(t.Object("Alien").GetTransform().LocalScale(), (Vec3{-1, 1, 1}));
    t.Frames(5); // the 0.1 s walk is over: it stopped one frame's travel short
    const float x = t.Object("Alien").GetTransform().Position().x;
    // The way from 2 to -4 is 6 long and 0.2 of it is 1.2, so x has to end between -4 and about
    // -2.8.
    EXPECT_LT(x, -4.0f + 6.0f * 0.2f + 1e-4f);
    EXPECT_GT(x, -4.0f);
}

TEST(ChaoticBehaviourTest, AZeroOffsetStaysPut) {
    TestEngine t;
    t.LoadScene(R"({"name": "Jitter", "objects": [{"name": "Parent", "position": [10, 0, 0], "children": [
        {"name": "Moth", "position": [1, 2, 3], "components": [{"type": "ChaoticBehaviour", "_offset": 0}]}]}]})");
    auto& moth = t.Find<ChaoticBehaviour>("Parent/Moth");
    for (int i = 0; i < 10; ++i) {
        t.Frames(1);
        // The local position is the one to check: with the parent at x = 10 the world position is
        // (11, 2, 3), and a mover that mixed up the two spaces would jump.
        EXPECT_EQ(moth.GetTransform().LocalPosition(), (Vec3{1, 2, 3}));
        EXPECT_EQ(moth.ArrivePosition(), (Vec3{1, 2, 3}));
    }
}

TEST(ChaoticBehaviourTest, MovesAtTheFixedStepTowardsPointsInsideItsBox) {
    TestEngine t;
    t.Get().SetFixedDeltaTime(0.02f);
    t.LoadScene(R"({"name": "Jitter", "objects": [
        {"name": "Moth", "position": [0, 0, 0], "components": [{"type": "ChaoticBehaviour", "_offset": 2, "_movingSpeed": 1}]}]})");
    auto& moth = t.Find<ChaoticBehaviour>("Moth");
    Vec3 before = moth.GetTransform().LocalPosition();
    for (int i = 0; i < 200; ++i) {
        // The frame time alternates between 0.01 and 0.05 s. A mover that used it would cover up
        // to 0.05 in a long frame, over the limit of 0.02 checked below.
        t.Frames(1, i % 2 ? 0.05f : 0.01f); // the frame time does not matter
        const Vec3 now = moth.GetTransform().LocalPosition();
        // Speed 1 times the fixed step of 0.02, plus a little room for float error.
        EXPECT_LE(ember::Distance(before, now), 1.0f * 0.02f + 1e-5f);
        // The box reaches 2 to each side of the start at the origin. Moving straight between
        // points inside a box never leaves it, so the limit holds on the way too.
        for (float c : {now.x, now.y, now.z}) EXPECT_LE(std::abs(c), 2.0f + 1e-5f);
        before = now;
    }
    // A mover that stood still would pass both limits above, so this makes sure that it moved.
    EXPECT_NE(before, (Vec3{0, 0, 0}));
}

struct FogChangerTest : ::testing::Test {
    TestEngine t;
    void SetUp() override {
        t.LoadScene(R"({"name": "Fog", "look": {"fog": true, "fogEnd": 90}, "objects": [
            {"name": "Fog", "components": [{"type": "FogChanger", "_endValue": 250, "_changeTime": 1}]},
            {"name": "Finish"}]})");
        // Lets FogChanger start before any message is sent, and leaves a quarter second as the
        // latest frame time when a test publishes the finish.
        t.Frames(1, 0.25f);
    }
    float FogEnd() { return t.Scene().Look().fogEnd; }
    void Finish(bool won) {
        auto& sender = t.Object("Finish").GetTransform();
        t.Get().Bus().Publish(GameMessage(&sender, GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won)));
    }
};

TEST_F(FogChangerTest, AOneSecondChangeAtQuarterSecondFramesWritesFourTimesEndingExactly) {
    const std::size_t before = t.Get().Routines().ActiveCount();
    Finish(true);
    // Read before another frame runs, as the first step is taken within the publish itself. The
    // fog goes from 90 to 250, which is 160 in one second or 40 per quarter, hence 130, 170, 210
    // and 250.
    std::vector<float> values{FogEnd()};
    for (int i = 0; i < 6; ++i) {
        t.Frames(1, 0.25f);
        values.push_back(FogEnd());
    }
    EXPECT_THAT(values, ::testing::ElementsAre(130.0f, 170.0f, 210.0f, 250.0f, 250.0f, 250.0f, 250.0f));
    // Once the end value is written the routine must be gone, not idling at 250.
    EXPECT_EQ(t.Get().Routines().ActiveCount(), before); // the change has ended
}

TEST_F(FogChangerTest, TheFourthWriteIsTheLast) {
    Finish(true);
    // One write in the publish and three in these frames make the four.
    t.Frames(3, 0.25f);
    ASSERT_EQ(FogEnd(), 250.0f);
    t.Scene().Look().fogEnd = 42; // anything else that sets the fog now keeps its value
    t.Frames(3, 0.25f);
    EXPECT_EQ(FogEnd(), 42.0f);
}

TEST_F(FogChangerTest, EndsWithItsObjectSoTheNextSceneKeepsItsFog) {
    Finish(true);
    // Destroyed at once, after the first write and before the second. A change that outlived its
    // object would overwrite the 60 set below in the next frame.
    t.Scene().DestroyNow(t.Object("Fog"));
    t.Scene().Look().fogEnd = 60;
    t.Frames(4, 0.25f);
    EXPECT_EQ(FogEnd(), 60.0f);
}

TEST_F(FogChangerTest, ALostLevelKeepsItsFog) {
    Finish(false);
    // Two seconds, twice the change time, so even a late change would show.
    t.Frames(8, 0.25f);
    EXPECT_EQ(FogEnd(), 90.0f);
}

} // namespace
