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
    // Includes angles beyond 180 and turns about several axes at once.
    const Vec3 cases[] = {{0, 90, 0}, {30, 45, 10}, {350, 200, 5}, {10, 0, 270}};
    for (Vec3 e : cases) {
        const Quat q = Quat::FromEuler(e);
        const Quat back = Quat::FromEuler(q.ToEuler());
        // The rotations are compared, not the angles, because different triples can describe the
        // same rotation: 350 and -10 about x, for example.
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
    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the quarter turn
    // takes it to (2, 0, 0), and the parent's position makes it 12.
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    child.GetTransform().SetPosition({10, 4, 0});
    // The same chain undone: 4 above the parent in the world is 2 in its doubled space.
    ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
    EXPECT_EQ(child.Path(), "Parent/Child");
    // Re-parenting keeps the world pose; a cycle is refused.
    child.GetTransform().SetParent(nullptr);
    ExpectNear(child.GetTransform().Position(), {10, 4, 0});
    child.GetTransform().SetParent(&parent.GetTransform());
    // The child hangs under the parent again from the line above, so this request would close a
    // loop.
    EXPECT_FALSE(parent.GetTransform().SetParent(&child.GetTransform()));
}

TEST(TransformTest, LookAtTurnsTheForwardAxisTowardsThePoint) {
    TestEngine t;
    auto& o = t.Scene().CreateObject("Looker");
    o.GetTransform().SetPosition({1, 1, 1});
    o.GetTransform().LookAt({1, 1, -5});
    ExpectNear(o.GetTransform().Forward(), {0, 0, -1});
    o.GetTransform().LookAt({4, 5, 1});
    // The offset to the target is (3, 4, 0), of length 5, so forward is (0.6, 0.8, 0).
    ExpectNear(o.GetTransform().Forward(), Vec3{3, 4, 0}.Normalized());
}

TEST(RefTest, ReadsEmptyOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
    TestEngine t;
    auto& o = t.Scene().CreateObject("Doomed");
    auto& child = t.Scene().CreateObject("Child", &o.GetTransform());
    ember::Ref<ember::GameObject> ref(o);
    // Refers to a component of the child, not to the destroyed object, so it shows that
    // destruction reaches down the hierarchy.
    ember::Ref<ember::Transform> childTransform(child.GetTransform());
    t.Scene().Destroy(o);
    EXPECT_TRUE(ref); // destruction waits for the end of the frame
    t.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(t.Scene().Find("Doomed"), nullptr);
}

} // namespace
