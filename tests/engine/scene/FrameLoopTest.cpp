// The frame loop visits only components with work (a pending start, an update, a late
// update), kept current on activation, deactivation, enabling and destruction, and in
// the order a walk over every object and component gives, even when a pass changes the
// scene under it.
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using ember::GameObject;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

std::vector<std::string>* gCalls = nullptr;

// Logs its updates and runs an action in one of them.
class Logger final : public ember::Component {
    EMBER_COMPONENT(Logger)
public:
    std::string name;
    std::function<void()> action;

protected:
    void Start() override { gCalls->push_back("start " + name); }
    void Update() override {
        gCalls->push_back(name);
        if (action) std::exchange(action, nullptr)();
    }
};

class LateOnly final : public ember::Component {
    EMBER_COMPONENT(LateOnly)

protected:
    void LateUpdate() override { gCalls->push_back("late"); }
};

class Idle final : public ember::Component {
    EMBER_COMPONENT(Idle)
};

// Updated only while it has frames of work left.
class Countdown final : public ember::Component {
    EMBER_COMPONENT(Countdown)
public:
    std::string name;
    int left = 0;
    void Give(int frames) {
        left = frames;
        SetWantsUpdate(left > 0);
    }

protected:
    void Start() override { SetWantsUpdate(left > 0); }
    void Update() override {
        gCalls->push_back(name + std::to_string(left));
        SetWantsUpdate(--left > 0);
    }
};

struct FrameLoopTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> calls;
    FrameLoopTest() { gCalls = &calls; }
    ~FrameLoopTest() override { gCalls = nullptr; }

    Logger& Log(GameObject& o, const std::string& name) {
        auto& l = o.AddComponent<Logger>();
        l.name = name;
        return l;
    }
    GameObject& Make(const std::string& name) { return t.Scene().CreateObject(name); }
};

TEST_F(FrameLoopTest, OnlyComponentsWithWorkAreListedAndTheListsFollowTheirState) {
    ember::Scene& scene = t.Scene();
    GameObject& a = Make("A");
    Log(a, "a");
    a.AddComponent<Idle>();
    GameObject& b = Make("B");
    b.AddComponent<LateOnly>();
    Make("Empty");
    EXPECT_EQ(scene.PendingStartCount(), 2u);
    EXPECT_EQ(scene.UpdateCount(), 1u);
    EXPECT_EQ(scene.LateUpdateCount(), 1u);
    t.Frames(1);
    EXPECT_EQ(scene.PendingStartCount(), 0u);

    b.SetActive(false);
    EXPECT_EQ(scene.LateUpdateCount(), 0u);
    b.SetActive(true);
    EXPECT_EQ(scene.LateUpdateCount(), 1u);
    a.GetComponent<Logger>()->SetEnabled(false);
    EXPECT_EQ(scene.UpdateCount(), 0u);
    a.GetComponent<Logger>()->SetEnabled(true);

    // Under an inactive parent, and back when the parent is moved away.
    GameObject& parent = Make("Parent");
    parent.SetActive(false);
    GameObject& child = Make("Child");
    Log(child, "child");
    child.GetTransform().SetParent(&parent.GetTransform());
    EXPECT_EQ(scene.UpdateCount(), 1u);
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_EQ(scene.UpdateCount(), 2u);

    scene.Destroy(a);
    t.Frames(1);
    EXPECT_EQ(scene.UpdateCount(), 1u);
    scene.DestroyNow(b);
    EXPECT_EQ(scene.LateUpdateCount(), 0u);
}

TEST_F(FrameLoopTest, APassThatChangesTheSceneCallsWhatAWalkOverEveryObjectWould) {
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    GameObject& third = Make("Third");
    Logger& one = Log(first, "1");
    Log(second, "2");
    Log(third, "3");
    GameObject& asleep = Make("Asleep");
    Log(asleep, "asleep");
    asleep.SetActive(false);
    t.Frames(1);
    calls.clear();

    // Whatever starts during a frame is started by the next one, and updated from then.
    one.action = [&] {
        Log(first, "1b");           // on the object being walked
        Log(Make("New"), "new");    // on a new object
        second.SetActive(false);    // ahead and now inactive: skipped
        asleep.SetActive(true);     // ahead and now active: reached, but not started
        t.Scene().Destroy(third);   // ahead and pending destruction: skipped
    };
    t.Frames(1);
    EXPECT_THAT(calls, ElementsAre("1"));
    calls.clear();
    second.SetActive(true);
    t.Frames(1);
    EXPECT_THAT(calls, ElementsAre("start 1b", "start asleep", "start new", "1", "1b", "2", "asleep", "new"));

    // A component that deactivates its own object and turns it back on goes on with
    // the rest of that object.
    calls.clear();
    Logger& x = Log(second, "2c");
    t.Frames(1);
    calls.clear();
    second.GetComponent<Logger>()->action = [&] {
        second.SetActive(false);
        second.SetActive(true);
    };
    t.Frames(1);
    EXPECT_THAT(calls, ElementsAre("1", "1b", "2", "2c", "asleep", "new"));
    (void)x;
}

TEST_F(FrameLoopTest, AComponentThatStopsAskingForUpdatesIsLeftOutUntilItAsksAgain) {
    ember::Scene& scene = t.Scene();
    Logger& first = Log(Make("First"), "first");
    auto& down = Make("Down").AddComponent<Countdown>();
    down.name = "down";
    Logger& last = Log(Make("Last"), "last");
    t.Frames(1); // started with nothing to do: out of the list from then on
    EXPECT_EQ(scene.UpdateCount(), 2u);
    EXPECT_FALSE(down.WantsUpdate());
    calls.clear();

    // Asked for from a component the walk has not reached yet: updated in this pass.
    first.action = [&] { down.Give(2); };
    t.Frames(1);
    EXPECT_THAT(calls, ElementsAre("first", "down2", "last"));
    t.Frames(1);
    EXPECT_EQ(scene.UpdateCount(), 2u);
    // From one the walk has passed: from the next pass on.
    last.action = [&] { down.Give(1); };
    t.Frames(2);
    EXPECT_THAT(calls, ElementsAre("first", "down2", "last", "first", "down1", "last", "first", "last", "first",
                                   "down1", "last"));

    // The wish holds across deactivation.
    calls.clear();
    down.Give(1);
    down.Object().SetActive(false);
    EXPECT_EQ(scene.UpdateCount(), 2u);
    down.Object().SetActive(true);
    EXPECT_EQ(scene.UpdateCount(), 3u);
    t.Frames(1);
    EXPECT_THAT(calls, ElementsAre("first", "down1", "last"));
}

} // namespace
