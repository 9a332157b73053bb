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

} // namespace
