// Poses under parents, Euler angles and look-at, cached world poses, and Refs that empty
// on destruction.
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <functional>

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

// The world pose worked out through the parent chain on every read, as it was before
// poses were cached: the cache must agree with it bit for bit after any change.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
Pose ThroughTheChain(const ember::Transform& t) {
    if (!t.Parent()) return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    const Pose p = ThroughTheChain(*t.Parent());
    return {p.position + p.rotation * ember::Scale(p.scale, t.LocalPosition()),
            (p.rotation * t.LocalRotation()).Normalized(), ember::Scale(p.scale, t.LocalScale())};
}

// Each change is made after every pose was read (so cached), then every pose is read
// again: it must be the chain's, and the version must have moved for what the change
// reaches (the changed transform and everything under it) and for nothing else.
TEST(TransformTest, CachedWorldPosesAgreeBitForBitWithTheChainAfterEveryChange) {
    TestEngine t;
    auto& root = t.Scene().CreateObject("Root");
    auto& mid = t.Scene().CreateObject("Mid", &root.GetTransform());
    auto& leaf = t.Scene().CreateObject("Leaf", &mid.GetTransform());
    auto& other = t.Scene().CreateObject("Other");
    ember::Transform& r = root.GetTransform();
    ember::Transform& m = mid.GetTransform();
    ember::Transform& l = leaf.GetTransform();
    ember::Transform& o = other.GetTransform();
    r.SetLocalPosition({1, 2, 3});
    m.SetLocalPosition({0.3f, 0, 5});
    l.SetLocalPosition({0, 1.7f, 0.2f});
    o.SetLocalEulerAngles({0, 33, 0});
    struct Change {
        const char* what;
        const ember::Transform* reaches; // the top of what it changes; nullptr: nothing
        std::function<void()> make;
    };
    const Change changes[] = {
        {"root moves", &r, [&] { r.SetLocalPosition({-4, 0.5f, 9}); }},
        {"root turns", &r, [&] { r.SetLocalEulerAngles({10, 70, -5}); }},
        {"root scales", &r, [&] { r.SetLocalScale({2, 2, 2}); }},
        {"mid turns", &m, [&] { m.SetLocalRotation(Quat::FromEuler({0, -20, 40})); }},
        {"mid placed in the world", &m, [&] { m.SetPosition({3, 3, 3}); }},
        {"mid turned in the world", &m, [&] { m.SetRotation(Quat::FromEuler({5, 5, 5})); }},
        {"leaf looks at a point", &l, [&] { l.LookAt({10, 0, 10}); }},
        {"mid moves under another parent", &m, [&] { m.SetParent(&o); }},
        {"other moves with mid under it", &o, [&] { o.SetLocalPosition({2, 0, -1}); }},
        {"mid moves back without keeping its pose", &m, [&] { m.SetParent(&r, false); }},
        {"leaf goes to the root keeping its pose", &l, [&] { l.SetParent(nullptr); }},
        {"leaf comes back under mid", &l, [&] { l.SetParent(&m); }},
        {"root moves while mid is inactive", &r,
         [&] {
             mid.SetActive(false);
             r.SetLocalPosition({7, -1, 2});
             mid.SetActive(true);
         }},
        {"root spins", &r, [&] { r.SetSpin(45); }},
        {"time passes", nullptr, [&] { t.Frames(3); }},
        {"leaf spins under the spinning root", &l, [&] { l.SetSpin(-120); }},
        {"more time passes", nullptr, [&] { t.Frames(7); }},
        {"mid moves while the root spins", &m, [&] { m.SetLocalPosition({1, 1, 1}); }},
        {"root stops", &r, [&] { r.SetSpin(0); }},
        {"time passes with the leaf still spinning", nullptr, [&] { t.Frames(2); }},
        {"leaf stops", &l, [&] { l.SetSpin(0); }},
        {"root scales unevenly", &r, [&] { r.SetLocalScale({1, 3, 0.5f}); }},
    };
    const ember::Transform* all[] = {&r, &m, &l, &o};
    for (const Change& change : changes) {
        uint64_t before[4];
        for (int i = 0; i < 4; ++i) before[i] = all[i]->WorldVersion(); // reads, so caches, each pose
        change.make();
        for (int i = 0; i < 4; ++i) {
            const ember::Transform* x = all[i];
            const Pose want = ThroughTheChain(*x);
            const std::string at = std::string(change.what) + ": " + x->Object().Name();
            EXPECT_EQ(x->Position(), want.position) << at;
            EXPECT_EQ(x->Rotation(), want.rotation) << at;
            EXPECT_EQ(x->LossyScale(), want.scale) << at;
            const bool reached = change.reaches && x->IsChildOf(*change.reaches);
            EXPECT_EQ(x->WorldVersion() != before[i], reached) << at;
        }
    }
    // A spin above makes a pose turn with time; stopped, it no longer does.
    r.SetSpin(10);
    EXPECT_TRUE(l.TurnsWithTime());
    EXPECT_FALSE(o.TurnsWithTime());
    r.SetSpin(0);
    EXPECT_FALSE(l.TurnsWithTime());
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
