// Scene loads and replacements asked for at awkward moments: from a handler in the
// middle of a frame, and with kept objects whose parents are not kept.
#include "support/FieldProbe.hpp"
#include "support/Process.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

using ember::GameObject;
using ember::test::FieldProbe;
using ember::test::TestEngine;
using ::testing::HasSubstr;

namespace {

// Loads a scene file from its update, once.
class Switcher final : public ember::Component {
    EMBER_COMPONENT(Switcher)
public:
    std::string file;
    bool* answer = nullptr; // outside, so it can be read after the object is gone

protected:
    // Must have its answer pointer set before a file is given, since the result is written through
    // it.
    void Update() override {
        if (file.empty()) return;
        *answer = ember::Engine::Current().LoadSceneFile(file);
        // The component still exists here, even after an accepted load, because the new scene
        // takes over at the end of the frame. Clearing the name keeps a refused file from being
        // loaded again on the next update.
        file.clear();
    }
};

class UpdateCounter final : public ember::Component {
    EMBER_COMPONENT(UpdateCounter)
public:
    int* updates = nullptr; // outside, so it can be read after the object is gone

protected:
    // The pointer is followed without a check, so a test sets it before running the first frame.
    void Update() override { ++*updates; }
};

// Uses one fixed file name, so each call overwrites the scene written before it.
std::string WriteScene(const std::string& text) {
    const auto path = ember::test::TempDir() / "next.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // anyone opens the returned path.
    std::ofstream(path) << text;
    return path.string();
}

TEST(SceneLifetimeTest, ASceneFileLoadedFromAnUpdateTakesOverAtTheEndOfTheFrame) {
    TestEngine t;
    auto& switcher = t.Scene().CreateObject("Switcher").AddComponent<Switcher>();
    // Created after the switcher, so its update comes later in the same frame, when the load has
    // already been accepted.
    auto& later = t.Scene().CreateObject("Later").AddComponent<UpdateCounter>();
    int laterUpdates = 0;
    later.updates = &laterUpdates;
    ember::Ref<UpdateCounter> laterRef(later);

    bool answer = false;
    switcher.answer = &answer;
    switcher.file = WriteScene(R"({"name": "Next", "objects": [ {"name": "Fresh"} ]})");
    t.Frames(1);
    EXPECT_TRUE(answer);
    EXPECT_EQ(laterUpdates, 1) << "the rest of the frame runs on the scene it began with";
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(t.Scene().Name(), "Next");
    EXPECT_NE(t.Scene().Find("Fresh"), nullptr);
    EXPECT_EQ(t.Scene().Find("Switcher"), nullptr);
}

TEST(SceneLifetimeTest, ABadSceneFileLoadedFromAnUpdateIsRefusedAtOnceAndTheSceneStays) {
    TestEngine t;
    auto& switcher = t.Scene().CreateObject("Switcher").AddComponent<Switcher>();
    // Starts as true, so the false expected below can only have been written by the refused load.
    bool answer = true;
    switcher.answer = &answer;
    // The text is valid JSON, but the object's name is a number, so it is the scene that gets
    // refused and not the syntax.
    switcher.file = WriteScene(R"({"name": "Next", "objects": [ {"name": 5} ]})");
    t.Frames(2);
    EXPECT_FALSE(answer);
    // Stops the test here if there is no error, since the next line dereferences it.
    ASSERT_TRUE(t.Get().LastLoadError());
    EXPECT_THAT(*t.Get().LastLoadError(), HasSubstr("next.json"));
    EXPECT_NE(t.Scene().Find("Switcher"), nullptr);
}

TEST(SceneLifetimeTest, AKeptChildOfAParentThatGoesStaysAtTheRootWhereItStood) {
    struct Case {
        const char* what;
        bool parentActive;
    };
    for (const Case c : {Case{"active parent", true}, Case{"inactive parent", false}}) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        t.LoadScene(std::string(R"({"objects": [ {"name": "Parent", "active": )") + (c.parentActive ? "true" : "false") +
                    R"(, "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
                          {"name": "Child", "position": [0, 0, 2], "components": [ {"type": "FieldProbe"} ]} ]} ]})");
        GameObject& child = t.Object("Parent/Child");
        // Only the child is marked; its parent is not, so the load has to separate the two.
        child.KeepAcrossLoads();
        // A copy of the world position, taken while the parent still moves and turns the child. A
        // child that merely kept its local [0, 0, 2] at the root would fail the comparison below.
        const ember::Vec3 where = child.GetTransform().Position();
        EXPECT_EQ(child.GetComponent<FieldProbe>()->awakes, c.parentActive ? 1 : 0);

        t.LoadScene(R"({"objects": [ {"name": "New"} ]})");
        ASSERT_EQ(t.Scene().Find("Parent"), nullptr);
        GameObject* kept = t.Scene().Find("Child");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetTransform().Parent(), nullptr);
        EXPECT_EQ(kept->Path(), "Child");
        const ember::Vec3 now = kept->GetTransform().Position();
        EXPECT_NEAR(now.x, where.x, 1e-5f);
        EXPECT_NEAR(now.y, where.y, 1e-5f);
        EXPECT_NEAR(now.z, where.z, 1e-5f);
        // Expected in both cases: once at the root, the child no longer inherits the inactive
        // state of its old parent.
        EXPECT_TRUE(kept->ActiveInHierarchy());
        // Asleep under an inactive parent, it wakes once at the root.
        EXPECT_EQ(kept->GetComponent<FieldProbe>()->awakes, 1);
        // No frame has run before this, so the first one starts the component, and the second
        // shows that it is not started again.
        t.Frames(2);
        EXPECT_EQ(kept->GetComponent<FieldProbe>()->starts, 1);
    }
}

} // namespace

namespace {

// Destroys an object at once from a teardown handler: the handler the engine is in the
// middle of running when the object would be freed.
class Destroyer final : public ember::Component {
    EMBER_COMPONENT(Destroyer)
public:
    enum class When { OnDisable, OnDestroy };
    When when = When::OnDisable;
    GameObject* target = nullptr;
    int* calls = nullptr;

protected:
    void OnDisable() override {
        if (when == When::OnDisable) Fire();
    }
    void OnDestroy() override {
        if (when == When::OnDestroy) Fire();
    }

private:
    void Fire() {
        // Counted before the target is looked at, so a handler that runs a second time is noticed
        // even though it destroys nothing.
        ++*calls;
        if (GameObject* t = target) {
            // Cleared before the destruction, which may run this component's handlers again; a
            // nested call then finds no target and cannot recurse.
            target = nullptr;
            // May destroy the object that owns this component, so nothing after it touches a
            // member.
            ember::Engine::Current().ActiveScene().DestroyNow(*t);
        }
    }
};

// Under the address sanitizer each of these read freed memory before the scene held
// back freeing until its walk ended.
TEST(SceneLifetimeTest, DestroyNowFromATeardownHandlerIsSafe) {
    enum class Target { Self, Parent, Sibling };
    const struct {
        const char* what;
        Destroyer::When when;
        Target target;
        bool byLoad; // torn down by a scene load rather than by SetActive(false) / DestroyNow
    } cases[] = {
        {"OnDisable destroys its own object", Destroyer::When::OnDisable, Target::Self, false},
        {"OnDisable destroys its parent", Destroyer::When::OnDisable, Target::Parent, false},
        {"OnDestroy destroys its own object", Destroyer::When::OnDestroy, Target::Self, false},
        {"OnDestroy in a load destroys a sibling being destroyed", Destroyer::When::OnDestroy, Target::Sibling, true},
        {"OnDestroy in a load destroys its parent", Destroyer::When::OnDestroy, Target::Parent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        GameObject& parent = t.Scene().CreateObject("Parent");
        GameObject& child = t.Scene().CreateObject("Child", &parent.GetTransform());
        GameObject& sibling = t.Scene().CreateObject("Sibling", &parent.GetTransform());
        auto& d = child.AddComponent<Destroyer>();
        // Lives outside the scene, so it can still be read when the component is gone.
        int calls = 0;
        d.calls = &calls;
        d.when = c.when;
        // The component sits on the child, so these stand for its own object, the one above it and
        // the one beside it.
        d.target = c.target == Target::Self ? &child : c.target == Target::Parent ? &parent : &sibling;
        t.Frames(1);
        // Each branch sets off the handler chosen by the case: a load or DestroyNow for OnDestroy,
        // deactivation for OnDisable. The references to child, parent and sibling may dangle
        // afterwards, so the checks look objects up by path.
        if (c.byLoad) {
            ASSERT_TRUE(ember::Engine::Current().LoadSceneFile(WriteScene(R"({"name": "Next", "objects": [ {"name": "Fresh"} ]})")));
            t.Frames(2);
            EXPECT_NE(t.Scene().Find("Fresh"), nullptr);
        } else if (c.when == Destroyer::When::OnDisable) {
            child.SetActive(false);
        } else {
            t.Scene().DestroyNow(child);
        }
        t.Frames(2);
        EXPECT_EQ(calls, 1) << "the handler ran once, not again for the destruction it asked for";
        // Holds in every case, as the child is destroyed directly, along with its parent or by the
        // load.
        EXPECT_EQ(t.Scene().Find("Parent/Child"), nullptr);
        if (c.target == Target::Parent) {
            EXPECT_EQ(t.Scene().Find("Parent"), nullptr);
        }
    }
}

} // namespace
