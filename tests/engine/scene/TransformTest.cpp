// Poses under parents, Euler angles and look-at, and Refs that empty on destruction.
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::Quat;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(TransformTest, EulerAnglesRoundTripAndTurnTheRightWay) {
    const Vec3 cases[] = {{0, 90, 0}, {30, 45, 10}, {350, 200, 5}, {10, 0, 270}};
    for (Vec3 e : cases) {
        const Quat q = Quat::FromEuler(e);
        const Quat back = Quat::FromEuler(q.ToEuler());
        EXPECT_LT(ember::AngleBetween(q, back), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
    // A quarter turn about y takes forward (+z) to right (+x).
    ExpectNear(Quat::FromEuler({0, 90, 0}) * Vec3::Forward(), Vec3::Right());
}

TEST(TransformTest, WorldAndLocalPosesFollowTheParentChain) {
    TestEngine t;
    auto& parent = t.Scene().CreateObject("Parent");
    auto& child = t.Scene().CreateObject("Child", &parent.GetTransform());
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    child.GetTransform().SetPosition({10, 4, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
    EXPECT_EQ(child.Path(), "Parent/Child");
    // Re-parenting keeps the world pose; a cycle is refused.
    child.GetTransform().SetParent(nullptr);
    ExpectNear(child.GetTransform().Position(), {10, 4, 0});
    child.GetTransform().SetParent(&parent.GetTransform());
    EXPECT_FALSE(parent.GetTransform().SetParent(&child.GetTransform()));
}

TEST(TransformTest, LookAtTurnsTheForwardAxisTowardsThePoint) {
    TestEngine t;
    auto& o = t.Scene().CreateObject("Looker");
    o.GetTransform().SetPosition({1, 1, 1});
    o.GetTransform().LookAt({1, 1, -5});
    ExpectNear(o.GetTransform().Forward(), {0, 0, -1});
    o.GetTransform().LookAt({4, 5, 1});
    ExpectNear(o.GetTransform().Forward(), Vec3{3, 4, 0}.Normalized());
}

// A spin turns with game time about the parent's vertical axis, from wherever the
// rotation was last set; nothing is updated per frame, so the value is the same
// however often (or rarely) it is read.
TEST(TransformTest, ASpinTurnsWithGameTimeFromTheLastSetRotation) {
    TestEngine t;
    auto& parent = t.Scene().CreateObject("Parent");
    parent.GetTransform().SetLocalEulerAngles({0, 0, 90}); // the parent's up is world -x
    auto& coin = t.Scene().CreateObject("Coin", &parent.GetTransform());
    ember::Transform& c = coin.GetTransform();
    c.SetLocalEulerAngles({30, 0, 0});
    c.SetSpin(90);
    t.Run(1.0f);
    ExpectNear(c.LocalEulerAngles(), {30, 90, 0}, 1e-3f);
    const Quat once = c.Rotation();
    EXPECT_EQ(c.Rotation(), once); // read again in the same frame

    // Read only now and then, the angle is the same as read every frame.
    auto& twin = t.Scene().CreateObject("Twin", &parent.GetTransform());
    twin.GetTransform().SetLocalEulerAngles({30, 90, 0});
    twin.GetTransform().SetSpin(90);
    for (int i = 0; i < 25; ++i) {
        t.Frames(1);
        (void)twin.GetTransform().Rotation();
    }
    EXPECT_LT(ember::AngleBetween(c.LocalRotation(), Quat::FromEuler({30, 135, 0})), 0.01f);
    EXPECT_LT(ember::AngleBetween(twin.GetTransform().LocalRotation(), c.LocalRotation()), 0.01f);

    // Set while spinning: it spins on from the new rotation. Stopped: it stays put.
    c.SetLocalEulerAngles({30, 0, 0});
    t.Run(0.5f);
    ExpectNear(c.LocalEulerAngles(), {30, 45, 0}, 1e-3f);
    c.SetSpin(0);
    const Quat stopped = c.LocalRotation();
    t.Run(0.5f);
    EXPECT_EQ(c.LocalRotation(), stopped);
    EXPECT_EQ(c.Spin(), 0.0f);
}

TEST(RefTest, ReadsEmptyOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
    TestEngine t;
    auto& o = t.Scene().CreateObject("Doomed");
    auto& child = t.Scene().CreateObject("Child", &o.GetTransform());
    ember::Ref<ember::GameObject> ref(o);
    ember::Ref<ember::Transform> childTransform(child.GetTransform());
    t.Scene().Destroy(o);
    EXPECT_TRUE(ref); // destruction waits for the end of the frame
    t.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(t.Scene().Find("Doomed"), nullptr);
}

} // namespace
