// Scene files: what a good file builds, and a table of bad files, each rejected with
// its own message naming the file, the place and the problem, and loading nothing.
#include "support/FieldProbe.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::SceneLoader;
using ember::test::FieldProbe;
using ember::test::TestEngine;
using ::testing::HasSubstr;

namespace {

// The folder in which the tests' prefab names are looked up: numbered_root, for example, is read
// from prefabs/numbered_root.json below it.
const std::string kFixtureAssets = std::string(EMBERLANE_TEST_DATA) + "/prefabs_fixture";

TEST(SceneLoaderTest, BuildsObjectsFieldsReferencesAndPrefabInstances) {
    TestEngine t(1, kFixtureAssets);
    t.LoadScene(R"({
      "name": "Fixture",
      "look": { "fog": true, "fogEnd": 42 },
      "objects": [
        { "name": "Track", "children": [
            { "name": "Lane0", "position": [-1, 0, 0] },
            { "name": "Lane1", "position": [0, 0, 0], "rotation": [0, 90, 0] } ] },
        { "name": "Probe", "parent": "Track/Lane1", "position": [0, 1, 0], "components": [
            { "type": "FieldProbe", "speed": 3, "count": 7, "flag": true, "label": "hi", "offset": [1, 2, 3],
              "tint": "#ff8000", "curve": [[0, 0], [1, 2]], "shade": "Bright",
              "target": "Track", "partner": "Track/Lane1/Probe", "lanes": ["Track/Lane0", "Track/Lane1"], "weights": [0.5, 1],
              "shades": ["Bright", "Dark"] } ] },
        { "prefab": "pair", "name": "P1", "position": [5, 0, 0],
          "overrides": { "Other": { "FieldProbe": { "label": "overridden" } } } },
        { "name": "Sleeper", "active": false, "components": [ { "type": "FieldProbe" } ] }
      ] })");
    auto& probe = t.Find<FieldProbe>("Track/Lane1/Probe");
    EXPECT_EQ(probe.speed, 3.0f);
    EXPECT_EQ(probe.count, 7);
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.label, "hi");
    EXPECT_EQ(probe.offset, ember::Vec3(1, 2, 3));
    // The green part of #ff8000 is hex 80, which is 128 of 255, about 0.502.
    EXPECT_NEAR(probe.tint.g, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(probe.curve.Evaluate(1), 2.0f);
    EXPECT_EQ(probe.shade, ember::test::Shade::Bright);
    EXPECT_THAT(probe.shades, ::testing::ElementsAre(ember::test::Shade::Bright, ember::test::Shade::Dark));
    EXPECT_EQ(probe.target.Get(), &t.Object("Track"));
    // The path given for the partner is the probe's own, so a component can refer to itself; that
    // works only if references are resolved after the components exist.
    EXPECT_EQ(probe.partner.Get(), &probe);
    // Stops the test on a wrong size, because the next line indexes the list.
    ASSERT_EQ(probe.lanes.size(), 2u);
    // The file names an object, but the list holds transforms, so the path resolves to that
    // object's component.
    EXPECT_EQ(probe.lanes[1].Get(), &t.Object("Track/Lane1").GetTransform());
    // Local pose under a turned parent: one up from Lane1.
    EXPECT_NEAR(probe.GetTransform().Position().y, 1.0f, 1e-5);
    EXPECT_EQ(t.Scene().Look().fogEnd, 42.0f);

    // Prefab: references inside are relative to the instance; overrides apply per object.
    auto& root = t.Find<FieldProbe>("P1");
    // The instance's name, P1, takes the place of the prefab root's own name in every path to its
    // parts.
    auto& inner = t.Find<FieldProbe>("P1/Other");
    // This value is not in the scene text: it comes from the prefab, while the label checked below
    // comes from the override.
    EXPECT_EQ(root.speed, 2.0f);
    EXPECT_EQ(root.partner.Get(), &inner);
    EXPECT_EQ(root.target.Get(), &t.Object("P1"));
    EXPECT_EQ(inner.label, "overridden");
    // The instance stands at x = 5 and the inner object 1 further along inside the prefab, which
    // makes 6.
    EXPECT_NEAR(inner.GetTransform().Position().x, 6.0f, 1e-5);

    // Creation handlers ran for active objects only; first-frame handlers wait for a frame.
    EXPECT_EQ(probe.awakes, 1);
    EXPECT_EQ(probe.starts, 0);
    // Loaded but inactive, so it has not been woken; activating it below wakes it within the call,
    // without waiting for a frame.
    EXPECT_EQ(t.Find<FieldProbe>("Sleeper").awakes, 0);
    t.Frames(1);
    EXPECT_EQ(probe.starts, 1);
    t.Object("Sleeper").SetActive(true);
    EXPECT_EQ(t.Find<FieldProbe>("Sleeper").awakes, 1);
}

// A link may name a parent that only gets its path from later links, inside a prefab
// instance too; the scene still receives parents before children.
TEST(SceneLoaderTest, LinksParentsDeclaredInAnyOrder) {
    TestEngine t(1, kFixtureAssets);
    // The file runs from leaf to root, so Leaf waits for Mid, Mid for an object inside the prefab
    // instance, and that instance for Root, which comes last.
    t.LoadScene(R"({"objects": [
        {"name": "Leaf", "parent": "Root/P/Other/Mid"},
        {"name": "Mid", "parent": "Root/P/Other"},
        {"prefab": "pair", "name": "P", "parent": "Root"},
        {"name": "Root"} ]})");
    EXPECT_EQ(t.Object("Root/P/Other/Mid/Leaf").GetTransform().Parent(), &t.Object("Root/P/Other/Mid").GetTransform());
    // Four entries make five objects, because the prefab brings Other with it. The order shows the
    // parents first: Root, P, Other, Mid, Leaf.
    std::vector<std::string> order;
    for (const auto& o : t.Scene().Objects()) order.push_back(o->Name());
    EXPECT_THAT(order, ::testing::ElementsAre("Root", "P", "Other", "Mid", "Leaf"));
}

TEST(SceneLoaderTest, RejectsBadFilesWithAMessageNamingThePlace) {
    struct Case {
        const char* what;
        const char* json;
        // A part of the message, enough to pin down the place and the problem without repeating
        // the whole text.
        const char* message;
    };
    // Some numbers sit just past a limit. 4294967297 is 2^32 + 1 and would turn into 1 if cut to
    // 32 bits; -4e38 and 1e39 fit a double but not a float, whose largest value is about 3.4e38.
    // In the second row, byte 29 is the last digit of 1e400, counting from 1.
    const Case cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "A",] })", "bad.json: /objects/0: malformed JSON at byte"},
        {"number too large for a double", R"({"objects": [], "name": 1e400})", "bad.json: /name: malformed JSON at byte 29: number overflow"},
        {"number too large for a double in a list", R"({"objects": [ {"name": "A", "position": [0, -1e999, 0]} ]})",
         "bad.json: /objects/0/position/1: malformed JSON"},
        {"number too large for a float", R"({"objects": [ {"name": "A", "position": [1e300, 0, 0]} ]})",
         "/objects/0/position (object \"A\"): expected [x, y, z] within a float's range"},
        {"field too large for a float", R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "speed": -4e38} ]} ]})",
         "/objects/0/components/0/speed (object \"A\", FieldProbe): expected a number within a float's range, got -4e+38"},
        {"track distance too large for a float", R"({"objects": [ {"name": "A", "lane": 0, "at": 1e300} ]})",
         "/objects/0/at (object \"A\"): expected the distance along the track in metres, got 1e+300"},
        {"look too large for a float", R"({"objects": [], "look": {"fogEnd": 1e39}})", "bad.json: /look/fogEnd: expected a number"},
        {"prefab root name that is not text", R"({"objects": [ {"prefab": "numbered_root"} ]})",
         "prefabs/numbered_root.json: /root/name: expected a non-empty name, got 5"},
        {"prefab with a number too large for a double", R"({"objects": [ {"prefab": "huge_number"} ]})",
         "prefabs/huge_number.json: /root/position/0: malformed JSON at byte"},
        {"no object list", R"({"name": "x"})", "bad.json: /objects: expected a list of objects"},
        {"object without a name", R"({"objects": [ {"position": [0,0,0]} ]})", "/objects/0/name: every object needs a non-empty name"},
        {"unknown component", R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})",
         "/objects/0/components/0/type (object \"A\"): unknown component \"Nope\""},
        {"unknown field", R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "sped": 1} ]} ]})",
         "/objects/0/components/0/sped (object \"A\", FieldProbe): unknown field \"sped\" of FieldProbe"},
        {"wrong type", R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "speed": "x"} ]} ]})",
         "/objects/0/components/0/speed (object \"A\", FieldProbe): expected a number, got \"x\""},
        {"fraction for a whole number", R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "count": 1.5} ]} ]})",
         "/objects/0/components/0/count (object \"A\", FieldProbe): expected a whole number, got 1.5"},
        {"bad enum name", R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "shade": "Grey"} ]} ]})",
         "/components/0/shade (object \"A\", FieldProbe): expected one of Dark, Bright, got \"Grey\""},
        {"bad name in a list of choices",
         R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "shades": ["Dark", "Grey"]} ]} ]})",
         "/components/0/shades/1 (object \"A\", FieldProbe): expected one of Dark, Bright, got \"Grey\""},
        {"missing reference", R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "target": "Ghost"} ]} ]})",
         "/components/0/target (object \"A\", FieldProbe): no object \"Ghost\""},
        {"reference to an object without the component",
         R"({"objects": [ {"name": "B"}, {"name": "A", "components": [ {"type": "FieldProbe", "partner": "B"} ]} ]})",
         "/objects/1/components/0/partner (object \"A\", FieldProbe): object \"B\" has no FieldProbe"},
        {"ambiguous reference",
         R"({"objects": [ {"name": "B"}, {"name": "B"}, {"name": "A", "components": [ {"type": "FieldProbe", "target": "B"} ]} ]})",
         "/objects/2/components/0/target (object \"A\", FieldProbe): ambiguous reference \"B\": 2 objects have that path"},
        {"parent cycle", R"({"objects": [ {"name": "A", "parent": "B"}, {"name": "B", "parent": "A"} ]})", "parent cycle through"},
        {"missing parent", R"({"objects": [ {"name": "A", "parent": "Nowhere"} ]})", "no object \"Nowhere\" to be the parent"},
        {"ambiguous parent", R"({"objects": [ {"name": "B"}, {"name": "B"}, {"name": "A", "parent": "B"} ]})",
         "/objects/2/parent (object \"A\"): ambiguous parent \"B\""},
        {"bad position", R"({"objects": [ {"name": "A", "position": [0, 1]} ]})", "/objects/0/position (object \"A\"): expected [x, y, z]"},
        {"unknown object key", R"({"objects": [ {"name": "A", "colour": 1} ]})", "/objects/0/colour (object \"A\"): unknown key \"colour\""},
        {"missing prefab", R"({"objects": [ {"prefab": "nothing"} ]})", "/objects/0/prefab (object \"nothing\"): no prefab \"nothing\""},
        {"prefab name leaving the folder", R"({"objects": [ {"prefab": "../secret"} ]})", "not a prefab name: \"../secret\""},
        {"prefab that contains itself", R"({"objects": [ {"prefab": "self"} ]})", "prefabs nest too deeply"},
        {"override of a missing child", R"({"objects": [ {"prefab": "pair", "overrides": {"Ghost": {}}} ]})",
         "/objects/0/overrides/Ghost (object \"Pair\"): the prefab has no object \"Ghost\""},
        {"override of a missing component", R"({"objects": [ {"prefab": "pair", "overrides": {"Other": {"Camera": {}}}} ]})",
         "the object has no component \"Camera\" to override"},
        {"a 32-bit field given 4294967297",
         R"({"objects": [ {"name": "A", "components": [ {"type": "FieldProbe", "count": 4294967297} ]} ]})",
         "/objects/0/components/0/count (object \"A\", FieldProbe): expected a 32-bit whole number, got 4294967297"},
        {"override naming no field of the component",
         R"({"objects": [ {"prefab": "pair", "overrides": {"Other": {"FieldProbe": {"lables": "x"}}}} ]})",
         "/objects/0/overrides/Other/FieldProbe/lables (object \"Pair/Other\", FieldProbe): unknown field \"lables\" of FieldProbe"},
    };
    for (const Case& c : cases) {
        // A new engine for each row, so neither objects nor errors carry over from the row before.
        TestEngine t(1, kFixtureAssets);
        // Put there first so that the count of 1 checked below shows two things: the refused file
        // added nothing, and it did not clear what was there.
        t.Scene().CreateObject("Existing");
        const std::string error = t.LoadError(c.json, "bad.json");
        EXPECT_THAT(error, HasSubstr(c.message)) << c.what;
        // Every message starts with the file it is about: the scene, or the prefab at fault.
        EXPECT_TRUE(error.rfind("bad.json: ", 0) == 0 || error.rfind("prefabs/", 0) == 0) << error;
        // Nothing of a rejected file reaches the scene.
        EXPECT_EQ(t.Scene().Objects().size(), 1u) << c.what;
    }
}

// A designer fixes a file in one go: every problem is reported, in the order found
// (objects in file order, then parent links, then references), each once.
TEST(SceneLoaderTest, ReportsEveryProblemOfAFile) {
    TestEngine t(1, kFixtureAssets);
    std::vector<std::string> problems;
    try {
        // Calls the loader directly, because the test needs the exception with its whole list of
        // problems and not just one message.
        SceneLoader loader(t.Scene(), kFixtureAssets);
        (void)loader.LoadText(R"({"objects": [
          {"name": "A", "colour": 1, "components": [ {"type": "Nope"},
              {"type": "FieldProbe", "speed": "x", "count": 1.5, "sped": 2} ]},
          {"name": "B", "position": [0, 1], "components": [ {"type": "FieldProbe", "target": "Ghost"} ]},
          {"prefab": "pair", "overrides": {"Ghost": {}}},
          {"prefab": "pair", "name": "P2", "overrides": {"Ghost": {}}},
          {"prefab": "numbered_root"}, {"prefab": "numbered_root"},
          {"name": "C", "parent": "Nowhere"}
        ]})", "bad.json");
        // Reached only when the file is accepted; the list then stays empty and the comparison
        // below fails as well.
        ADD_FAILURE() << "accepted";
    } catch (const ember::SceneError& e) {
        // Copied out, so the list can be checked after the exception is gone.
        problems = e.Problems();
        // The exception's own text is the first problem, so a caller that shows only what() still
        // gives the designer a place to begin.
        EXPECT_EQ(std::string(e.what()), problems.front());
    }
    // The missing target of B comes last although B is the second object, since references are
    // resolved after all objects and parent links. The bad prefab is used twice but reported once,
    // as the fault is in its own file; the two bad overrides are separate faults of the scene and
    // are both listed.
    EXPECT_THAT(problems, ::testing::ElementsAre(
        HasSubstr("bad.json: /objects/0/colour (object \"A\"): unknown key \"colour\""),
        HasSubstr("bad.json: /objects/0/components/0/type (object \"A\"): unknown component \"Nope\""),
        HasSubstr("bad.json: /objects/0/components/1/speed (object \"A\", FieldProbe): expected a number, got \"x\""),
        HasSubstr("bad.json: /objects/0/components/1/count (object \"A\", FieldProbe): expected a whole number"),
        HasSubstr("bad.json: /objects/0/components/1/sped (object \"A\", FieldProbe): unknown field \"sped\""),
        HasSubstr("bad.json: /objects/1/position (object \"B\"): expected [x, y, z]"),
        HasSubstr("bad.json: /objects/2/overrides/Ghost (object \"Pair\"): the prefab has no object \"Ghost\""),
        HasSubstr("bad.json: /objects/3/overrides/Ghost (object \"P2\"): the prefab has no object \"Ghost\""),
        HasSubstr("prefabs/numbered_root.json: /root/name: expected a non-empty name, got 5"),
        HasSubstr("bad.json: /objects/6/parent (object \"C\"): no object \"Nowhere\" to be the parent"),
        HasSubstr("bad.json: /objects/1/components/0/target (object \"B\", FieldProbe): no object \"Ghost\"")));
    // The valid parts of the file are not kept either: one problem is enough for nothing to be
    // created.
    EXPECT_TRUE(t.Scene().Objects().empty());
}

// Trees deep enough to exhaust the stack of anything that walks them are refused with
// the place they go too deep, whether nested in the file or chained by parent links.
TEST(SceneLoaderTest, TreesTooDeepAreRefusedNotOverflowingTheStack) {
    // Wraps a leaf in the given number of parents, so a depth of 63 gives 64 nested objects. Each
    // parent adds two levels of JSON, its own braces and its list of children.
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += R"({"name": "n", "children": [)";
            close += "]}";
        }
        return R"({"objects": [)" + open + R"({"name": "leaf"})" + close + "]}";
    };
    // Builds 71 objects, o0 to o70, in a flat list where each names the one before as its parent.
    // The text is shallow, so only following the links reveals the depth.
    std::string chained = R"({"objects": [ {"name": "o0"})";
    std::string path = "o0";
    for (int i = 1; i <= 70; ++i) {
        // The path still ends at the previous object here and is extended afterwards: for i = 2
        // the parent is o0/o1.
        chained += R"(, {"name": "o)" + std::to_string(i) + R"(", "parent": ")" + path + R"("})";
        path += "/o" + std::to_string(i);
    }
    chained += "]}";
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    // The first two rows load the same text and check two parts of one message, its beginning and
    // its reason, because a long path stands between them. With a depth of 80 the JSON is 2 + 160
    // + 1 = 163 levels deep, under the limit of 256, so the limit of 64 on objects is the one that
    // refuses it.
    const Case cases[] = {
        {"10,000 levels of children", nested(10000), "bad.json: /objects/0/children/0/children/0/children/0/"},
        {"10,000 levels of children", nested(10000), ": nested more than 256 levels deep"},
        {"children deeper than objects may nest", nested(80), "/children/0: objects nest more than 64 levels deep"},
        {"parent links deeper than objects may nest", chained, "objects nest more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        TestEngine t(1, kFixtureAssets);
        EXPECT_THAT(t.LoadError(c.json, "bad.json"), HasSubstr(c.message)) << c.what;
        EXPECT_TRUE(t.Scene().Objects().empty()) << c.what;
    }
    // Depth up to the limit still loads.
    TestEngine t(1, kFixtureAssets);
    EXPECT_EQ(t.LoadError(nested(63), "good.json"), "");
}

TEST(SceneLoaderTest, ABuildIndexWithoutASceneIsReportedAndTheSceneStays) {
    TestEngine t;
    // A build list without any scene, so no index can be found in it.
    t.Get().SetBuildList(ember::BuildList(EMBERLANE_ASSETS, {}));
    t.Scene().CreateObject("Keep");
    // Answers at once with false; no frame has to run before the error can be read.
    EXPECT_FALSE(t.Get().LoadSceneNow(3));
    EXPECT_THAT(*t.Get().LastLoadError(), HasSubstr("build index 3 has no scene"));
    // The error is written to the log too, so it is seen even if the caller ignores the returned
    // value.
    EXPECT_TRUE(t.log.Contains(ember::LogLevel::Error, "build index 3 has no scene"));
    EXPECT_NE(t.Scene().Find("Keep"), nullptr);
}

TEST(SceneLoaderTest, AMissingBuildIndexNamesTheIndexesTheListHas) {
    // One row for each wording: an empty list, a single entry, whose one index is 0, and several,
    // given as a range. Four scenes have the indexes 0 to 3.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "build index 5 has no scene (the build list is empty)"},
        {{"scenes/a.json"}, "build index 5 has no scene (the build list indexes only 0)"},
        {{"scenes/a.json", "scenes/b.json", "scenes/c.json", "scenes/d.json"},
         "build index 5 has no scene (the build list indexes 0 to 3)"},
    };
    for (const auto& [scenes, message] : cases) {
        TestEngine t;
        t.Get().SetBuildList(ember::BuildList(EMBERLANE_ASSETS, scenes));
        // Index 5 lies past the end of all three lists.
        EXPECT_FALSE(t.Get().LoadSceneNow(5));
        // Compares the whole message, since the wording about the available indexes is what this
        // test is for.
        EXPECT_EQ(*t.Get().LastLoadError(), message);
    }
}

TEST(SceneLoaderTest, ObjectsKeptAcrossLoadsSurviveAndTheRestIsDestroyed) {
    TestEngine t(1, kFixtureAssets);
    t.LoadScene(R"({"objects": [ {"name": "Stays", "components": [ {"type": "FieldProbe"} ]}, {"name": "Goes"} ]})");
    t.Object("Stays").KeepAcrossLoads();
    // A Ref can be asked after the load whether its object still exists, which a plain reference
    // could not.
    ember::Ref<ember::GameObject> goes(t.Object("Goes"));
    t.LoadScene(R"({"objects": [ {"name": "New"} ]})");
    EXPECT_FALSE(goes);
    EXPECT_NE(t.Scene().Find("Stays"), nullptr);
    EXPECT_NE(t.Scene().Find("New"), nullptr);
    // The count is still 1, so being carried into the next scene does not wake the component
    // again.
    EXPECT_EQ(t.Find<FieldProbe>("Stays").awakes, 1);
}

} // namespace

namespace {

TEST(SceneLoaderTest, ASceneOpenedFromAFileReloadsThatFileWhenIndexMinusOneIsLoaded) {
    TestEngine t(1, kFixtureAssets);
    // With an empty build list, the restart below cannot find its scene there and has to go back
    // to the file.
    t.Get().SetBuildList(ember::BuildList(kFixtureAssets, {}));
    const std::string file = std::string(EMBERLANE_TEST_DATA) + "/scenes/swipe_input.json";
    ASSERT_TRUE(t.Get().LoadSceneFile(file, -1));
    // Finding an object called Input after the restart would prove nothing, as the old one has the
    // same name. This Ref must turn false, which shows that the object was replaced.
    ember::Ref<ember::GameObject> before(t.Object("Input"));
    t.Get().LoadScene(t.Scene().BuildIndex()); // a restart
    // LoadScene only asks for the load; the scene is replaced when a frame runs.
    t.Frames(1);
    EXPECT_FALSE(before);
    EXPECT_NE(t.Scene().Find("Input"), nullptr);
    EXPECT_FALSE(t.Get().LastLoadError());
}

} // namespace

namespace {

// An override replaces the prefab's value of the field, whatever its kind (its references
// are scene paths, as everywhere in a scene file): a list of
// references is the override's list alone, [] empties it and null clears a reference.
TEST(SceneLoaderOverrideTest, AnOverrideReplacesTheFieldsValueListsAndNullIncluded) {
    const struct {
        const char* what;
        // The text placed as the override of FieldProbe, so {} changes nothing and shows the
        // values that the prefab itself sets.
        const char* fields;
        std::vector<std::string> lanes; // instance-relative paths of the lanes that remain
        // Whether each reference is still set after loading, not what it points to.
        bool partner, target;
        std::vector<float> weights;
    } cases[] = {
        {"nothing overridden", "{}", {"A", "B"}, true, true, {1, 2}},
        {"a shorter list", R"({"lanes": ["L/B"]})", {"B"}, true, true, {1, 2}},
        {"an empty list", R"({"lanes": []})", {}, true, true, {1, 2}},
        {"null references", R"({"partner": null, "target": null})", {"A", "B"}, false, false, {1, 2}},
        {"another reference", R"({"partner": "L/B"})", {"A", "B"}, true, true, {1, 2}},
        {"a list of numbers", R"({"weights": [5]})", {"A", "B"}, true, true, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t(1, kFixtureAssets);
        t.LoadScene(std::string(R"({"objects": [ {"prefab": "lanes", "name": "L", "overrides": {"": {"FieldProbe": )") +
                    c.fields + "}}} ]}");
        auto& probe = t.Find<FieldProbe>("L");
        // Must match before the loop, which uses the same index for both lists.
        ASSERT_EQ(probe.lanes.size(), c.lanes.size());
        // Compares the transforms in order, so a list that was merged with the prefab's or
        // rearranged would fail.
        for (std::size_t i = 0; i < c.lanes.size(); ++i)
            EXPECT_EQ(probe.lanes[i].Get(), &t.Object("L/" + c.lanes[i]).GetTransform());
        EXPECT_EQ(probe.partner.Get() != nullptr, c.partner);
        EXPECT_EQ(probe.target.Get() != nullptr, c.target);
        EXPECT_EQ(probe.weights, c.weights);
    }
    // The table shows only that the overridden partner is set; this second load checks that it is
    // the probe on L/B.
    TestEngine t(1, kFixtureAssets);
    t.LoadScene(R"({"objects": [ {"prefab": "lanes", "name": "L", "overrides": {"": {"FieldProbe": {"partner": "L/B"}}}} ]})");
    EXPECT_EQ(t.Find<FieldProbe>("L").partner.Get(), &t.Find<FieldProbe>("L/B"));
}

} // namespace
