// The flame and lane follower prefabs, placed as a level places them: the flame rides
// its lane, hops with a jump, swells when fed and shows the lightning of a spark.
#include "engine/animation/Animator.hpp"
#include "engine/splines/SplineFollower.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/run/Following.hpp"
#include "game/run/Positioneer.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/Spark.hpp"
#include "game/ui/Bumper.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

// The lamp's component is switched off because the object only serves as a sender of fire
// messages. The flame starts as a child of the middle lane, so its path stays Lanes/Lane1/Flame
// for the whole test, even after it has hopped to another lane.
const char* kScene = R"({"name": "Prefab lanes", "objects": [
    {"name": "Track", "children": [{"name": "Path", "components": [{"type": "Spline"}], "children": [
        {"name": "N0", "position": [0, 0, 0]}, {"name": "N1", "position": [0, 0, 300]}]}]},
    {"name": "Lanes"},
    {"prefab": "lane_follower", "name": "Lane0", "parent": "Lanes",
     "overrides": {"": {"SplineFollower": {"spline": "Track/Path", "lateralOffset": -1.6}}}},
    {"prefab": "lane_follower", "name": "Lane1", "parent": "Lanes",
     "overrides": {"": {"SplineFollower": {"spline": "Track/Path"}}}},
    {"prefab": "lane_follower", "name": "Lane2", "parent": "Lanes",
     "overrides": {"": {"SplineFollower": {"spline": "Track/Path", "lateralOffset": 1.6}}}},
    {"prefab": "flame", "name": "Flame", "parent": "Lanes/Lane1"},
    {"name": "Runner", "components": [{"type": "Positioneer",
        "_splineFollowers": ["Lanes/Lane0", "Lanes/Lane1", "Lanes/Lane2"], "_fire": "Lanes/Lane1/Flame",
        "_currentSpeed": 6}]},
    {"name": "Lamp", "components": [{"type": "Lantern", "enabled": false}]}
]})";

TEST(RunPrefabsTest, TheFlameRidesItsLaneHopsSwellsAndLightsUp) {
    TestEngine t;
    t.LoadScene(kScene, "prefab_lanes.json");
    t.Frames(1);
    auto& bus = t.Get().Bus();
    ember::Component* runner = &t.Object("Runner").GetTransform();
    bus.Publish(GameMessage(runner, GameMessage::Type::START_GAME));
    t.Run(0.5f);
    const ember::Transform& flame = t.Object("Lanes/Lane1/Flame").GetTransform();
    const ember::Transform& lane1 = t.Object("Lanes/Lane1").GetTransform();
    // At speed 6, half a second covers about 3 units, so a bound of 2 leaves room for the start.
    EXPECT_GT(lane1.Position().z, 2.0f);
    // A frame of 0.02 s moves the lane 0.12 units, so a flame lagging even one frame behind would
    // miss this tolerance.
    EXPECT_NEAR(flame.Position().z, lane1.Position().z, 1e-4f);
    EXPECT_TRUE(t.Find<ember::Animator>("Lanes/Lane1/Flame").GetBool("Running"));

    bus.Publish(InputMessage(runner, InputMessage::Type::INPUT_X_CHANGED, ember::Payload::Float(0.3f)));
    // No frame has run since the swipe, so the trigger has to be raised within the Publish call.
    EXPECT_TRUE(t.Find<ember::Animator>("Lanes/Lane1/Flame").IsTriggerSet("Jump"));
    t.Run(0.5f);
    const ember::Transform& lane2 = t.Object("Lanes/Lane2").GetTransform();
    // Only the followed transform changes with a hop; the flame is still found under Lane1 while
    // it rides at x = 1.6.
    EXPECT_EQ(t.Find<Following>("Lanes/Lane1/Flame").CurrentTransform(), &lane2);
    EXPECT_NEAR(flame.Position().x, lane2.Position().x, 1e-4f);

    // Fed by a lantern, the keeper bumps the flame object (its body is what it scales).
    bus.Publish(FireMessage(&t.Object("Lamp").GetTransform(), FireMessage::Type::INCREASE_FIRE, ember::Payload::Float(0.1f)));
    EXPECT_TRUE(t.Find<Bumper>("Lanes/Lane1/Flame").IsBumping());
    // Again without a frame in between: the bump's first step already enlarges the flame inside
    // the call.
    EXPECT_GT(flame.LocalScale().x, 1.0f);
    t.Run(0.5f);
    // The comparison is exact, so a bump must end on the original scale and leave no remainder
    // that repeated feeding could add up.
    EXPECT_EQ(flame.LocalScale(), ember::Vec3::One());

    // The factor 1.5 lifts the run speed from 6 to 9 for 0.4 s. The 0.5 s run below outlasts it,
    // so both the speed and the lightning must be back to normal by then.
    Spark::SpeedModifier spark(1.5f, 0.4f);
    bus.Publish(FireMessage(runner, FireMessage::Type::SPEED_UP, ember::Payload::Object(spark)));
    EXPECT_TRUE(t.Object("Lanes/Lane1/Flame/Lightning").ActiveInHierarchy());
    EXPECT_FLOAT_EQ(t.Find<ember::SplineFollower>("Lanes/Lane0").FollowSpeed(), 9.0f);
    t.Run(0.5f);
    EXPECT_FALSE(t.Object("Lanes/Lane1/Flame/Lightning").ActiveInHierarchy());
    EXPECT_FLOAT_EQ(t.Find<ember::SplineFollower>("Lanes/Lane0").FollowSpeed(), 6.0f);
}

} // namespace
