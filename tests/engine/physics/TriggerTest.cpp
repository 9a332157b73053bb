// Trigger contacts: enter and exit once to both sides, silence on removal, the exact
// shape tests, the broad phase across grid cells, and the report order.
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/math/Quat.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ember::BoxCollider;
using ember::Collider;
using ember::GameObject;
using ember::Quat;
using ember::SphereCollider;
using ember::Vec3;
using ember::test::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each object made here logs both trigger signals into one shared list, so a test reads who heard
// whom, and in what order, from that list alone. The helpers return references into the scene,
// which must not be used after a test destroys the object.
struct TriggerTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> events; // "+A<B" : A heard B enter; "-A<B" : exit

    GameObject& Make(const std::string& name, Vec3 at) {
        GameObject& o = t.Scene().CreateObject(name);
        o.GetTransform().SetPosition(at);
        // The outer lambda fixes the sign and returns the real handler. That handler holds the
        // object by reference and reads its name when the signal fires, so it must not outlive the
        // object; the subscriptions below are tied to the object's own transform.
        auto log = [this, &o](const char* sign) {
            return [this, &o, sign](Collider& c) { events.push_back(sign + o.Name() + "<" + std::string(c.Name())); };
        };
        // Subscribed before a test can add handlers of its own, so the entry is already logged
        // when a later handler deactivates or destroys the object.
        o.TriggerEnter().Subscribe(log("+")).AddTo(o.GetTransform());
        o.TriggerExit().Subscribe(log("-")).AddTo(o.GetTransform());
        return o;
    }
    // Boxes are static by default and spheres are moving. Two static colliders form no pair even
    // when they overlap, so a test needs at least one mover to see a contact.
    BoxCollider& Box(const std::string& name, Vec3 at, Vec3 size = {1, 1, 1}, bool moving = false) {
        auto& c = Make(name, at).AddComponent<BoxCollider>();
        c.size = size;
        c.moving = moving;
        return c;
    }
    SphereCollider& Sphere(const std::string& name, Vec3 at, float radius = 0.5f, bool moving = true) {
        auto& c = Make(name, at).AddComponent<SphereCollider>();
        c.radius = radius;
        c.moving = moving;
        return c;
    }
    void MoveTo(Collider& c, Vec3 p) { c.GetTransform().SetPosition(p); }
    void Frame() { t.Frames(1); }
};

TEST_F(TriggerTest, EnterAndExitReachBothSidesOnce) {
    Box("Lantern", {0, 0, 10});
    auto& flame = Sphere("Flame", {0, 0, 0});
    Frame();
    EXPECT_THAT(events, IsEmpty());

    // The box spans z 9.5 to 10.5 and the sphere now 9.3 to 10.3. Three frames run so that a
    // contact reported again while it lasts would show up as extra entries.
    MoveTo(flame, {0, 0, 9.8f});
    t.Frames(3);
    EXPECT_THAT(events, ElementsAre("+Lantern<Flame", "+Flame<Lantern"));
    EXPECT_EQ(t.Get().GetPhysics().PairCount(), 1u);

    events.clear();
    MoveTo(flame, {0, 0, 12});
    t.Frames(3);
    EXPECT_THAT(events, ElementsAre("-Lantern<Flame", "-Flame<Lantern"));
    EXPECT_EQ(t.Get().GetPhysics().PairCount(), 0u);
}

TEST_F(TriggerTest, DestroyOrDeactivateReportsNoExitAndReactivationEntersAgain) {
    auto& coin = Box("Coin", {0, 0, 0});
    auto& lamp = Box("Lamp", {0, 0, 0.5f});
    Sphere("Flame", {0, 0, 0.2f});
    Frame();
    // The sphere spans z -0.3 to 0.7 and meets both boxes: two pairs with two sides each give four
    // entries. Coin and Lamp overlap too but are both static, so they add nothing.
    ASSERT_EQ(events.size(), 4u);
    events.clear();

    coin.Object().SetActive(false);
    t.Scene().Destroy(lamp.Object());
    t.Frames(3);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(t.Get().GetPhysics().PairCount(), 0u);
    EXPECT_EQ(t.Get().GetPhysics().ColliderCount(), 1u);

    coin.Object().SetActive(true);
    Frame();
    // Flame hears first here, although Coin was created first: coming back from inactive puts a
    // collider behind the ones that stayed.
    EXPECT_THAT(events, ElementsAre("+Flame<Coin", "+Coin<Flame"));
}

TEST_F(TriggerTest, HandlerThatDeactivatesItsObjectSilencesTheRest) {
    auto& coin = Box("Coin", {0, 0, 0});
    Sphere("Flame", {0, 0, 0});
    // Runs after the logging handler on Coin, the side told first. Coin's entry is therefore
    // present, while Flame, whose turn comes next, must hear nothing.
    coin.Object().TriggerEnter().Subscribe([&](Collider&) { coin.Object().SetActive(false); }).AddTo(coin);
    Frame();
    EXPECT_THAT(events, ElementsAre("+Coin<Flame"));
    EXPECT_EQ(t.Get().GetPhysics().PairCount(), 0u);
}

TEST_F(TriggerTest, AHandlerThatDestroysItsOwnObjectAtOnceEndsTheReportCleanly) {
    // The object, and with it the list of handlers being called, goes in the middle of
    // its own report: the rest of that list and the other side hear nothing.
    for (const std::string destroyer : {"Coin", "Flame"}) {
        SCOPED_TRACE(destroyer + " destroys itself");
        events.clear();
        auto& coin = Box("Coin", {0, 0, 0});
        auto& flame = Sphere("Flame", {0, 0, 0});
        GameObject& doomed = destroyer == "Coin" ? coin.Object() : flame.Object();
        doomed.TriggerEnter().Subscribe([&](Collider&) { t.Scene().DestroyNow(doomed); }).AddTo(doomed.GetTransform());
        // Sits behind the destroying handler in the same list, so an "after" entry would mean the
        // list was still being walked once its object was gone.
        doomed.TriggerEnter().Subscribe([&](Collider&) { events.push_back("after"); }).AddTo(doomed.GetTransform());
        Frame();
        // Coin is told first. If Coin destroys itself, Flame never hears; if Flame does, Coin's
        // entry is already logged and Flame's own logger has run before the destroying handler.
        if (destroyer == "Coin") EXPECT_THAT(events, ElementsAre("+Coin<Flame"));
        else EXPECT_THAT(events, ElementsAre("+Coin<Flame", "+Flame<Coin"));
        EXPECT_EQ(t.Scene().Find(destroyer), nullptr);
        EXPECT_EQ(t.Get().GetPhysics().PairCount(), 0u);
        // Removes the survivor before the next round. A Flame left at the origin would meet the
        // new Coin and add entries, and the lookup by name above could find the wrong object.
        for (const char* name : {"Coin", "Flame"})
            if (GameObject* o = t.Scene().Find(name)) t.Scene().DestroyNow(*o);
    }
}

TEST_F(TriggerTest, SphereAgainstBoxIsExactAtTheCorner) {
    Box("Block", {0, 0, 0}, {2, 2, 2});
    auto& ball = Sphere("Ball", {1.4f, 1.4f, 0}, 0.5f); // bounds overlap, corner is 0.57 away
    Frame();
    EXPECT_THAT(events, IsEmpty());
    MoveTo(ball, {1.3f, 1.3f, 0}); // 0.42 from the corner
    Frame();
    EXPECT_THAT(events, ElementsAre("+Block<Ball", "+Ball<Block"));
}

TEST_F(TriggerTest, RotatedAndScaledBoxesUseTheirOrientedShape) {
    Box("Wall", {0, 0, 0}, {2, 2, 2});
    // Along the diagonal the wall's corner is 1.41 from its centre and the turned box reaches 1,
    // so they meet below 2.41. At 2.3 the centres are 3.25 apart, at 1.6 only 2.26. The turned
    // bounds reach 1.41 along x and y, down to 0.89, which is inside the wall's 1.
    auto& diamond = Box("Diamond", {2.3f, 2.3f, 0}, {2, 2, 2}, true);
    // Turned 45 degrees about z, its corner points at the wall's corner: the bounds
    // overlap, the boxes do not.
    diamond.GetTransform().SetRotation(Quat::AngleAxis(45, {0, 0, 1}));
    Frame();
    EXPECT_THAT(events, IsEmpty());
    MoveTo(diamond, {1.6f, 1.6f, 0});
    Frame();
    EXPECT_THAT(events, ElementsAre("+Wall<Diamond", "+Diamond<Wall"));

    // A scaled parent stretches the collider: a 1x1x1 box under scale 4 in x reaches
    // x = 2 from its centre.
    events.clear();
    GameObject& parent = t.Scene().CreateObject("Stretch");
    parent.GetTransform().SetPosition({20, 0, 0});
    parent.GetTransform().SetLocalScale({4, 1, 1});
    GameObject& child = Make("Long", {0, 0, 0});
    // With false the child's position counts as local to the parent, which puts Long at x = 20,
    // spanning 18 to 22.
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    child.AddComponent<BoxCollider>();
    // Reaches down to x = 22.05 and misses by 0.05; the move to 22.2 brings it to 21.95, just
    // inside.
    auto& probe = Sphere("Probe", {22.3f, 0, 0}, 0.25f);
    Frame();
    EXPECT_THAT(events, IsEmpty());
    MoveTo(probe, {22.2f, 0, 0});
    Frame();
    EXPECT_THAT(events, ElementsAre("+Long<Probe", "+Probe<Long"));
}

TEST_F(TriggerTest, MovingColliderFindsStaticOnesInAnyGridCell) {
    auto& physics = t.Get().GetPhysics();
    for (int i = 0; i < 50; ++i)
        Box("Post" + std::to_string(i), {0, 0, 7.5f * static_cast<float>(i) + 3.9f}, {0.5f, 0.5f, 0.5f});
    Box("Gate", {0, 0, 500}, {12, 12, 12});          // 64 cells of the grid
    Box("Ground", {0, -5, 0}, {10000, 1, 10000});    // too big for the grid
    auto& flame = Sphere("Flame", {0, 0, -10}, 0.3f);
    Frame();
    EXPECT_THAT(events, IsEmpty());

    // Post31 is centred at z = 236.4 and starts at 236.15; the sphere covers 235.8 to 236.4. A
    // lookup of only the cell holding the sphere's lower end would miss the post.
    MoveTo(flame, {0, 0, 7.5f * 31 + 3.6f}); // straddles the cell edge at z = 236
    Frame();
    EXPECT_THAT(events, ElementsAre("+Post31<Flame", "+Flame<Post31"));
    events.clear();
    // Just inside the far corner of Gate, which ends at 6, 6, 506, so the box must be found from
    // its outermost cells and not only near its centre.
    MoveTo(flame, {5.9f, 5.9f, 505.9f});
    Frame();
    EXPECT_THAT(events, ElementsAre("-Post31<Flame", "-Flame<Post31", "+Gate<Flame", "+Flame<Gate"));
    events.clear();
    MoveTo(flame, {3000, -4.6f, -3000});
    Frame();
    // When one step both ends a contact and starts another, the exit is expected before the enter.
    EXPECT_THAT(events, ElementsAre("-Gate<Flame", "-Flame<Gate", "+Ground<Flame", "+Flame<Ground"));
    EXPECT_EQ(physics.PairCount(), 1u);
}

TEST_F(TriggerTest, ReportsFollowIdOrderAndSkipPlainPairsAndSameObject) {
    // A pair needs at least one trigger. This plain sphere meets the trigger boxes but not Solid,
    // while the trigger box added to the same object below meets Solid as well, and never its own
    // sphere.
    auto& flame = Sphere("Flame", {0, 0, -5}, 0.5f);
    flame.isTrigger = false;
    Box("B", {0, 0, 0});
    Box("A", {0, 0, 0.2f});
    Box("Solid", {0, 0, -0.2f}).isTrigger = false; // never meets the plain sphere
    flame.Object().AddComponent<BoxCollider>().moving = true; // trigger, newest id, same object
    Frame();
    EXPECT_THAT(events, IsEmpty());

    MoveTo(flame, {0, 0, 0});
    Frame();
    // Within a pair the older collider hears first, so Flame leads for its sphere and comes second
    // for its newer box. B was created before A, so sorting by name would fail here.
    EXPECT_THAT(events, ElementsAre("+Flame<B", "+B<Flame", "+Flame<A", "+A<Flame",          // sphere
                                    "+B<Flame", "+Flame<B", "+A<Flame", "+Flame<A",          // box
                                    "+Solid<Flame", "+Flame<Solid"));
}

TEST_F(TriggerTest, TwoMovingCollidersMeetAndCollidersFromSceneFilesWork) {
    auto& a = Sphere("A", {0, 0, 0});
    Sphere("B", {5, 0, 0});
    Frame();
    MoveTo(a, {4.2f, 0, 0});
    Frame();
    EXPECT_THAT(events, ElementsAre("+A<B", "+B<A"));

    t.LoadScene(R"({"name": "t", "objects": [
        {"name": "Box", "position": [0, 0, 3],
         "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]})");
    // Only the box from the file is counted: loading a scene also takes the colliders of A and B
    // out of the physics.
    EXPECT_EQ(t.Get().GetPhysics().ColliderCount(), 1u);
}

TEST_F(TriggerTest, RemovedStaticCollidersAreForgottenAfterTheSweep) {
    std::vector<BoxCollider*> boxes;
    // Ten boxes share each z from 0 to 9, so one stale entry at z = 3 would be enough to break the
    // silence expected below.
    for (int i = 0; i < 100; ++i) boxes.push_back(&Box("Box" + std::to_string(i), {0, 0, static_cast<float>(i % 10)}));
    auto& flame = Sphere("Flame", {0, 0, -20});
    Frame();
    for (auto* b : boxes) b->Object().SetActive(false);
    Frame(); // sweeps the removed entries out of the grid
    MoveTo(flame, {0, 0, 3});
    Frame();
    EXPECT_THAT(events, IsEmpty());
    // Box13 stands at z = 3, where the sphere already waits. The contact must be found although
    // neither of them moves in this step.
    boxes[13]->Object().SetActive(true);
    Frame();
    EXPECT_THAT(events, ElementsAre("+Flame<Box13", "+Box13<Flame"));
}

TEST_F(TriggerTest, AStaticColliderMadeMovingKeepsItsContacts) {
    auto& door = Box("Door", {0, 0, 0});
    Sphere("Flame", {0, 0, 0.5f});
    Box("Post", {0, 0, 30});
    Frame();
    events.clear();
    door.SetMoving(true);
    Frame();
    EXPECT_THAT(events, IsEmpty()); // same id, same contact
    // Post is static, so this enter can only appear if Door is really treated as moving now.
    MoveTo(door, {0, 0, 30});
    Frame();
    EXPECT_THAT(events, ElementsAre("-Door<Flame", "-Flame<Door", "+Door<Post", "+Post<Door"));
}

// A mover's shape and the statics around it are kept from step to step; none of that
// may hide a change: its own size or centre, a static joining or leaving its cells (or
// another collider taking a static's place in the table), or a parent's spin.
TEST_F(TriggerTest, AMoverAtRestStillSeesEveryChangeToItselfAndAroundIt) {
    auto& physics = t.Get().GetPhysics();
    auto& flame = Sphere("Flame", {0, 0, 0}, 0.3f);
    BoxCollider& post = Box("Post", {0, 0, 1}, {0.5f, 0.5f, 0.5f}); // from z = 0.75
    Frame();
    EXPECT_THAT(events, IsEmpty());

    flame.radius = 0.8f;
    Frame();
    EXPECT_THAT(events, ElementsAre("+Flame<Post", "+Post<Flame"));
    events.clear();
    flame.center = {0, 0, -2};
    Frame();
    EXPECT_THAT(events, ElementsAre("-Flame<Post", "-Post<Flame"));
    events.clear();

    Box("Late", {0, 0, -2.5f}); // joins the grid under the resting flame
    Frame();
    EXPECT_THAT(events, ElementsAre("+Flame<Late", "+Late<Flame"));
    events.clear();
    flame.center = {0, 0, 0};
    Frame();
    EXPECT_THAT(events, ElementsAre("-Flame<Late", "-Late<Flame", "+Flame<Post", "+Post<Flame"));
    events.clear();
    post.Object().SetActive(false);
    Sphere("Mover", {0, 0, 0.9f}, 0.2f); // takes the post's place in the table
    Frame();
    EXPECT_THAT(events, ElementsAre("+Flame<Mover", "+Mover<Flame"));
    events.clear();
    post.Object().SetActive(true); // back with a new id
    Frame();
    EXPECT_THAT(events, ElementsAre("+Flame<Post", "+Post<Flame", "+Mover<Post", "+Post<Mover"));
    EXPECT_EQ(physics.PairCount(), 3u);
}

TEST_F(TriggerTest, AMoverUnderASpinningParentTurnsWithIt) {
    auto& physics = t.Get().GetPhysics();
    GameObject& table = Make("Table", {0, 0, 0});
    BoxCollider& arm = Box("Arm", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, true);
    arm.center = {0, 0, 3};
    arm.GetTransform().SetParent(&table.GetTransform());
    Box("East", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    Box("West", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
    table.GetTransform().SetSpin(90);
    Frame();
    EXPECT_EQ(physics.PairCount(), 0u);
    t.Run(1.0f); // a quarter turn: the arm points east or west
    EXPECT_EQ(physics.PairCount(), 1u);
    t.Run(1.0f); // and on to the south
    EXPECT_EQ(physics.PairCount(), 0u);
}

TEST_F(TriggerTest, SteadyStateStepAllocatesNothing) {
    auto& physics = t.Get().GetPhysics();
    for (int i = 0; i < 200; ++i) Box("Post" + std::to_string(i), {0, 0, 2.0f * static_cast<float>(i)});
    std::vector<ember::SphereCollider*> flames;
    for (int i = 0; i < 4; ++i) flames.push_back(&Sphere("Flame" + std::to_string(i), {0, 0, 0}));
    int heard = 0;
    for (auto* f : flames) {
        f->Object().TriggerEnter().Subscribe([&](Collider&) { ++heard; }).AddTo(*f);
        f->Object().TriggerExit().Subscribe([&](Collider&) { ++heard; }).AddTo(*f);
    }
    auto run = [&] {
        for (int step = 0; step < 400; ++step) {
            for (std::size_t i = 0; i < flames.size(); ++i)
                MoveTo(*flames[i], {0, 0, 0.5f * static_cast<float>(step) + static_cast<float>(i)});
            // Steps the physics directly instead of running a frame, so the count covers the step,
            // the moves and the handlers, but no other engine work.
            physics.Step();
        }
    };
    run(); // the first passes size the working lists (the second one starts with a wrap)
    run();
    events.clear();
    events.shrink_to_fit();
    // Reserved before counting starts, well above the roughly 1600 entries of one run, so logging
    // does not grow the list. An entry such as "+Flame0<Post100" has 15 characters, which common
    // standard libraries keep inside the string; longer names could allocate and fail the test.
    events.reserve(8000);
    heard = 0;
    ember::test::AllocationScope scope;
    run();
    EXPECT_EQ(scope.Count(), 0u);
    // Guards against a run that allocates nothing because nothing happens. Each of the four
    // spheres passes about 100 posts and hears an enter and an exit for each.
    EXPECT_GT(heard, 800);
}

} // namespace
