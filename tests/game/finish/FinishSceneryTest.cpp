// The finish scenery: a win switches objects on and sends others up at their speed,
// whatever the frame rate; a loss leaves everything as it was; an object destroyed
// while rising ends its own rise and no other.
#include "game/core/Messages.hpp"
#include "game/finish/FinisherObjects.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

// Publishes FINISH_GAME_FINISH with a won or lost payload and watches the two lists of
// FinisherObjects: one is switched on, the other rises as frames pass. Scenery loads the scene and
// runs a frame before a test may call Finish. The balloons start at different heights, 2 and 0, so
// their rises can be told apart.
const char* kScene = R"({"objects": [
  {"name": "Sender"},
  {"name": "Scenery", "components": [{"type": "FinisherObjects",
      "_objects": ["Arch", "Banner"], "_flyObjects": ["Balloon A", "Balloon B"]}]},
  {"name": "Arch", "active": false},
  {"name": "Banner", "active": false},
  {"name": "Balloon A", "position": [1, 2, 3]},
  {"name": "Balloon B", "position": [-1, 0, 3]}
]})";

struct Scenery {
    TestEngine t;
    Scenery() {
        t.LoadScene(kScene);
        t.Frames(1);
    }
    void Finish(bool won) {
        t.Get().Bus().Publish(
            GameMessage(&t.Object("Sender").GetTransform(), GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won)));
    }
    float Height(const char* path) { return t.Object(path).GetTransform().Position().y; }
};

TEST(FinishSceneryTest, ALossLeavesTheSceneryOffAndInPlace) {
    Scenery s;
    s.Finish(false);
    s.t.Run(1);
    EXPECT_FALSE(s.t.Object("Arch").ActiveSelf());
    EXPECT_FALSE(s.t.Object("Banner").ActiveSelf());
    EXPECT_EQ(s.Height("Balloon A"), 2);
    EXPECT_EQ(s.Height("Balloon B"), 0);
}

TEST(FinishSceneryTest, AWinSwitchesOnAndRisesAtItsSpeedAtAnyFrameRate) {
    for (const float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144, 0.1f}) {
        SCOPED_TRACE(dt);
        Scenery s;
        s.Finish(true);
        // No frame has run since Finish, so the objects must be switched on while the message is
        // being published.
        EXPECT_TRUE(s.t.Object("Arch").ActiveSelf());
        EXPECT_TRUE(s.t.Object("Banner").ActiveSelf());
        const float a0 = s.Height("Balloon A");
        // Adding 0.5 before the cast rounds to the nearest frame; a quotient just under 60 would
        // otherwise be cut to 59.
        const int frames = static_cast<int>(2.0f / dt + 0.5f);
        s.t.Frames(frames, dt);
        // The time is taken from the frames really run: at 0.1 s a step, 20 frames make 2 s and 20
        // units.
        EXPECT_NEAR(s.Height("Balloon A") - a0, 10.0f * dt * static_cast<float>(frames), 1e-3f) << "10 units a second";
        // Balloon B starts 2 below Balloon A, and equal speeds keep that gap.
        EXPECT_NEAR(s.Height("Balloon B") - s.Height("Balloon A"), -2.0f, 1e-4f) << "side by side";
        EXPECT_EQ(s.t.Object("Balloon A").GetTransform().Position().x, 1) << "straight up";
    }
}

TEST(FinishSceneryTest, AnObjectDestroyedWhileRisingEndsOnlyItsOwnRise) {
    Scenery s;
    s.Finish(true);
    // Counted while both balloons rise, so the check below needs no fixed number of routines, just
    // a drop of one.
    const std::size_t rising = s.t.Get().Routines().ActiveCount();
    s.t.Frames(5);
    s.t.Scene().Destroy(s.t.Object("Balloon A"));
    s.t.Frames(2);
    EXPECT_EQ(s.t.Get().Routines().ActiveCount(), rising - 1);
    const float b = s.Height("Balloon B");
    s.t.Frames(10);
    // Ten frames at the default step of 0.02 s are 0.2 s, so Balloon B must climb 2 more units.
    EXPECT_NEAR(s.Height("Balloon B") - b, 10.0f * 0.2f, 1e-4f) << "the other goes on";
}

} // namespace
