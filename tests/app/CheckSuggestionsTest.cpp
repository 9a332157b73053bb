// `emberlane check` on misspelt names: each problem names the file, the JSON pointer and
// the object, and suggests the nearest name that exists. One row per kind of name, each
// a one-mistake scene against the shipped prefabs and components.
#include "app/core/LevelChecker.hpp"
#include "engine/scene/NearestName.hpp"
#include "support/Process.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// Wraps the given objects in a minimal scene file, runs the checker on it against the shipped
// assets and returns its problems. The fixed "Track" object with its child "Lane1" takes index 0,
// so the object under test is at /objects/1, the pointer that the rows spell out. `objects` must
// hold at least one JSON object, since a comma already stands before it.
std::vector<std::string> Check(const std::string& objects) {
    const auto dir = ember::test::TempDir();
    const std::string file = (dir / "typo.json").string();
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before CheckScenes opens the file.
    std::ofstream(file) << R"({ "name": "Typo", "objects": [ { "name": "Track", "children": [ { "name": "Lane1" } ] }, )"
                        << objects << " ] }";
    auto problems = emberlane::CheckScenes(EMBERLANE_ASSETS, {file});
    std::filesystem::remove_all(dir);
    return problems;
}

TEST(CheckSuggestionsTest, EachMisspeltNameGetsTheNearestOneThatExists) {
    // `what` only labels a failure. `problem` is matched as a substring, so a row may pin the
    // location, the suggestion or both.
    struct Row {
        const char* what;
        const char* objects;
        const char* problem;
    };
    // Pointers follow JSON Pointer escaping: the empty override key leaves nothing between two
    // slashes ("overrides//Lantern"), and the slash in "Off/Rde" becomes "~1". The last two rows
    // draw their suggestions from the "Track" and "Lane1" that Check adds, so renaming those
    // breaks them.
    const Row rows[] = {
        {"prefab", R"({ "prefab": "obstcle", "name": "Rock 1", "parent": "Track" })",
         R"(/objects/1/prefab (object "Track/Rock 1"): no prefab "obstcle")"},
        {"prefab, letters swapped", R"({ "prefab": "latnern", "name": "L" })", R"(did you mean "lantern"?)"},
        {"component", R"({ "name": "Input", "components": [ { "type": "InputManger" } ] })",
         R"(/objects/1/components/0/type (object "Input"): unknown component "InputManger"; did you mean "InputManager"?)"},
        {"field", R"({ "name": "Input", "components": [ { "type": "InputManager", "_deltaTreshold": 0.1 } ] })",
         R"(/objects/1/components/0/_deltaTreshold (object "Input", InputManager): unknown field "_deltaTreshold" of InputManager; did you mean "_deltaThreshold"?)"},
        {"field of an override", R"({ "prefab": "lantern", "name": "L", "overrides": { "": { "Lantern": { "_fireAdd": 0.2 } } } })",
         R"(/objects/1/overrides//Lantern/_fireAdd (object "L", Lantern): unknown field "_fireAdd" of Lantern; did you mean "_fireAdding"?)"},
        {"component of an override", R"({ "prefab": "lantern", "name": "L", "overrides": { "": { "Lanter": {} } } })",
         R"(/objects/1/overrides//Lanter (object "L"): the object has no component "Lanter" to override; did you mean "Lantern"?)"},
        {"object inside a prefab", R"({ "prefab": "lantern", "name": "L", "overrides": { "Off/Rde": { "active": false } } })",
         R"(/objects/1/overrides/Off~1Rde (object "L"): the prefab has no object "Off/Rde"; did you mean "Off/Red"?)"},
        {"object key", R"({ "name": "Rock", "positon": [0, 0, 1] })",
         R"(/objects/1/positon (object "Rock"): unknown key "positon"; did you mean "position"?)"},
        {"reference path", R"({ "name": "Flow", "components": [ { "type": "VariablesSaver" }, { "type": "SceneTransition", "_levelText": "Track/Lane", "_saver": "Flow" } ] })",
         R"(/objects/1/components/1/_levelText (object "Flow", SceneTransition): no object "Track/Lane"; did you mean "Track/Lane1"?)"},
        {"parent path", R"({ "name": "Rock", "parent": "Trak" })",
         R"(/objects/1/parent (object "Rock"): no object "Trak" to be the parent; did you mean "Track"?)"},
    };
    for (const Row& r : rows) {
        const auto problems = Check(r.objects);
        EXPECT_THAT(problems, Contains(HasSubstr(r.problem))) << r.what;
        // Extra problems are tolerated only on the object under test; one reported against the
        // surrounding "Track" fails the row. With no problems at all this loop checks nothing, and
        // the expectation above is what fails.
        for (const std::string& p : problems) EXPECT_THAT(p, HasSubstr("typo.json: /objects/1/")) << r.what;
    }
}

TEST(CheckSuggestionsTest, OnlyANameCloseEnoughIsSuggested) {
    const std::vector<std::string> known{"obstacle", "lantern", "Lane1", "position"};
    // The result keeps the spelling of the known name, not that of the input.
    EXPECT_EQ(ember::NearestName("Obstacle", known), "obstacle"); // case is ignored
    EXPECT_EQ(ember::NearestName("lnatern", known), "lantern");   // two letters swapped
    EXPECT_EQ(ember::NearestName("Lane", known), "Lane1");        // one left out
    EXPECT_EQ(ember::NearestName("rock", known), std::nullopt);   // nothing like it
    EXPECT_EQ(ember::NearestName("", known), std::nullopt);
    // The suggestion brings its own leading "; ", so it can be appended straight to a message;
    // without a near name it is empty and the message stays unchanged.
    EXPECT_EQ(ember::DidYouMean("postion", known), "; did you mean \"position\"?");
    EXPECT_EQ(ember::DidYouMean("zzz", known), "");
}

} // namespace
