// What `emberlane check` finds beyond load errors: what each component needs from its
// scene, and values that would misbehave when played. Each case is a tiny scene with
// one such problem; the shipped scenes have none (CheckCliTest).
#include "app/core/LevelChecker.hpp"
#include "engine/scene/BuildList.hpp"
#include "support/Process.hpp"

#include <gmock/gmock.h>

#include <fstream>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Writes tiny JSON scenes to a temporary folder, has the scene checker read them and compares the
// problem lines it returns with the expected wording. Small builders paste component fields into
// object text, the tests wrap that text into a scene, and this helper saves it as case.json,
// checks it against the shipped assets and hands the lines back. Tables of cases drive the larger
// tests, with a label on each expectation to tell which row failed. Other tests lay out their own
// folder, or start the program itself when the exit status and printed text matter.
std::vector<std::string> Check(const std::string& scene) {
    const auto dir = ember::test::TempDir();
    const std::string file = (dir / "case.json").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // checker on the next line therefore reads a complete file; a named stream would still be open
    // at that point.
    std::ofstream(file) << scene;
    auto problems = emberlane::CheckScenes(EMBERLANE_ASSETS, {file});
    // The problems are strings of their own, so the folder can go before they are returned.
    // Expected texts can name case.json but not the folder, which the caller never learns.
    std::filesystem::remove_all(dir);
    return problems;
}

// The argument is pasted as raw JSON right after a comma, so it must hold at least one field and
// neither start nor end with a comma. The result is one object without a trailing comma, ready to
// be joined to others with ", ".
std::string Flame(const std::string& chooser) {
    return R"({ "name": "Flame", "components": [ { "type": "FireKeeper" }, { "type": "FireChooser", )" + chooser +
           R"( } ] })";
}

// A complete object, joined in front of others with a comma. Scenes that include it satisfy the
// need for a VariablesSaver, which leaves the one fault under test as the only line reported.
const std::string kSaver = R"({ "name": "Flow", "components": [ { "type": "VariablesSaver" } ] })";

TEST(LevelCheckerTest, ReportsWhatEachComponentNeedsFromItsScene) {
    // The game's own build list: its last index is the last scene a range may name.
    const int last = ember::BuildList::Load(std::string(EMBERLANE_ASSETS) + "/build.json").Count() - 1;
    // Built from the real build list so that the test keeps working when levels are added. With 12
    // scenes, last is 11, the faulty scene asks for _maxLevel 12, and the text reads "2 to 12 runs
    // past the build list, which indexes 0 to 11". The string must outlive the table below, which
    // keeps only a pointer to its characters.
    const std::string pastTheEnd = "object \"Transfer\", TransferScene1, _maxLevel: the repeat range 2 to " +
                                   std::to_string(last + 1) + " runs past the build list, which indexes 0 to " +
                                   std::to_string(last);
    struct Case {
        const char* what;
        std::string objects;
        const char* problem; // empty: the scene is fine
    };
    // Rows come in pairs where a limit matters: the range ending at last + 1 is a problem and the
    // one ending at last is not. Each faulty scene is otherwise complete. The two lanes exist as
    // real objects, so only their number is wrong, and the lantern lists three active models but
    // two inactive ones, so only _inactiveModel is named.
    const Case cases[] = {
        {"a skin chooser without saved variables", Flame(R"("_colors": ["Red"])"),
         "case.json: object \"Flame\", FireChooser: needs a VariablesSaver in the scene to know which skins are unlocked"},
        {"a skin chooser with saved variables", kSaver + ", " + Flame(R"("_colors": ["Red"])"), ""},
        {"a forced skin needs no saved variables", Flame(R"("_isForced": true, "_colors": ["Red"])"), ""},
        {"a forced skin outside the skins", Flame(R"("_isForced": true, "_currentSkinIndexes": 3, "_colors": ["Red", "Green", "Blue"])"),
         "object \"Flame\", FireChooser, _currentSkinIndexes: the forced skin 3 is not one of the skins (0 to 2)"},
        {"a forced skin with no skins at all", Flame(R"("_isForced": true)"),
         "FireChooser, _currentSkinIndexes: the forced skin 0 is not one of the skins (_colors names none)"},
        {"a lantern with fewer models than colours",
         R"({ "name": "L", "children": [ {"name": "A"}, {"name": "B"} ],
              "components": [ { "type": "Lantern", "_inactiveModel": ["L/A", "L/B"], "_activeModel": ["L/A", "L/B", "L/A"],
                                "_activateFX": [] } ] })",
         "object \"L\", Lantern, _inactiveModel: holds 2 entries, fewer than the 3 colours of _maxColors"},
        {"a knock-back runner with two lanes",
         R"({ "name": "Lane0", "components": [ { "type": "FollowerSpline" } ] },
            { "name": "Lane1", "components": [ { "type": "FollowerSpline" } ] },
            { "name": "Runner", "components": [ { "type": "Positioneer", "_splineFollowers": ["Lane0", "Lane1"] } ] })",
         "object \"Runner\", Positioneer, _splineFollowers: a knock-back needs at least three lanes, this runner has 2"},
        {"a repeat range past the build list",
         kSaver + R"(, { "name": "Transfer", "components": [
              { "type": "SceneTransition", "_isTransferScene": true },
              { "type": "TransferScene1", "_sceneTransition": "Transfer", "_minLevel": 2, "_maxLevel": )" +
             std::to_string(last + 1) + " } ] }",
         pastTheEnd.c_str()},
        {"a repeat range that ends on the last scene",
         kSaver + R"(, { "name": "Transfer", "components": [
              { "type": "SceneTransition", "_isTransferScene": true },
              { "type": "TransferScene1", "_sceneTransition": "Transfer", "_minLevel": 2, "_maxLevel": )" +
             std::to_string(last) + " } ] }",
         ""},
        {"a transfer scene without its scene transition",
         R"({ "name": "Transfer", "components": [ { "type": "TransferScene1" } ] })",
         "object \"Transfer\", TransferScene1, _sceneTransition: must name an object with SceneTransition"},
        {"a level's scene transition without its level label",
         kSaver + R"(, { "name": "Flow2", "components": [ { "type": "SceneTransition" } ] })",
         "object \"Flow2\", SceneTransition, _levelText: must name an object with Text"},
    };
    for (const Case& c : cases) {
        const auto problems = Check(R"({ "objects": [ )" + c.objects + " ] }");
        // The pointer is turned into a string to test for emptiness, since comparing two char
        // pointers would compare addresses and not text.
        if (std::string(c.problem).empty()) {
            EXPECT_THAT(problems, IsEmpty()) << c.what;
        } else {
            // ElementsAre with one matcher demands exactly one problem, so a second, unexpected
            // line fails the case as surely as a missing one. HasSubstr leaves the folder in front
            // of the file name open.
            EXPECT_THAT(problems, ElementsAre(HasSubstr(c.problem))) << c.what;
        }
    }
}

// The HUD, the finish, the cameras and the level extras: one row per need, each a
// one-object scene without it. The shipped scenes meet every need (CheckCliTest).
TEST(LevelCheckerTest, ReportsWhatTheHudFinishAndCameraComponentsNeed) {
    // The text in problem starts either with a field name, recognised by its leading underscore,
    // or with a need of the whole component. The loop below picks the punctuation from that first
    // character, so the text must not be empty.
    struct Row {
        const char* type;
        const char* problem;
    };
    // A component with several needs has one row for each, and its scene is checked afresh every
    // time. FinishSlider, for example, appears three times, for _start, _end and _arrow.
    const Row rows[] = {
        {"FinishCounter", "_text: must name an object with Text"},
        {"FinishSlider", "_start: must name an object with RectTransform"},
        {"FinishSlider", "_end: must name an object with RectTransform"},
        {"FinishSlider", "_arrow: must name an object with RectTransform"},
        {"FlyBuffer", "_flyingObjects: names no coins, so no coin would ever fly or bring its money"},
        {"FlyNBumpController", "_flyBuffer: must name an object with FlyBuffer"},
        {"MoneyCounter", "_text: must name an object with Text"},
        {"MoneyCounter", "needs a UIManager in the scene to pay the money out at the finish"},
        {"UIManager", "_flyingCoins: must name an object with FlyNBumpController"},
        {"FireBar", "_slider: must name an object with Slider"},
        {"RageBackground", "_spin: must name an object with SpinningImage"},
        {"SpeedLineFx", "_speedLineFx: must name an object with ParticleEffect"},
        {"Coins", "needs a BoxCollider or SphereCollider on its object to be picked up"},
        {"Coins", "needs a UIManager in the scene to fly the picked coin to the money counter"},
        {"Spark", "needs a BoxCollider or SphereCollider on its object to be picked up"},
        {"FinishTrigger", "needs a BoxCollider or SphereCollider on its object to notice the flame"},
        {"FinishTrigger", "needs a Finisher in the scene to start the finish when the flame arrives"},
        {"Finisher", "_fireEndPoint: must name an object with Transform"},
        {"FinishLanternControl", "_lantern: must name an object with Transform"},
        {"FinishLanternControl", "_lanternMinPoint: must name an object with Transform"},
        {"FinishLanternControl", "_lanternMaxPoint: must name an object with Transform"},
        {"FinishingScreen", "_winScreen: must name an object with ShowNHideMove"},
        {"FinishingScreen", "_loseScreen: must name an object with ShowNHideMove"},
        {"SkinProgress", "needs a VariablesSaver in the scene to read and store the skin progress"},
        {"PlayerCam", "needs a VirtualCamera on its object to let go of the flame"},
        {"PostFinishCam", "needs a VirtualCamera on its object to follow the flame after a win"},
        {"CameraAxisLock", "needs a VirtualCamera on its object whose position it locks"},
        {"TutorShow", "_opacity: must name an object with ShowNHideOpacity"},
        {"TutorShow", "_positioneer: must name an object with Positioneer"},
        {"TutorShow", "needs a BoxCollider or SphereCollider on its object to notice the flame"},
    };
    for (const Row& row : rows) {
        const std::string type = row.type;
        // The quotes around the type name belong to the raw strings on either side, so the name
        // itself is inserted bare.
        const auto problems = Check(R"({ "objects": [ { "name": "It", "components": [ { "type": ")" + type + R"(" } ] } ] })");
        // Contains is used because a bare component may lack several things at once, and a row
        // asks about just one of them. A field is set off by a comma, as in "FinishCounter, _text:
        // must name...", and a component's need by a colon, as in "MoneyCounter: needs a
        // UIManager...". EndsWith pins the wording through to the end of the line.
        EXPECT_THAT(problems, Contains(EndsWith("case.json: object \"It\", " + type +
                                                (row.problem[0] == '_' ? ", " : ": ") + row.problem)))
            << type << ": " << row.problem;
    }
}

// Reported by check, and no longer a crash: without saved variables the level plays.
TEST(LevelCheckerTest, ASceneCheckWarnsOfStillPlays) {
    // The same file goes to both commands, so the folder has to stay until the simulation has
    // finished.
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "no_saver.json") << R"({ "objects": [ )" + Flame(R"("_colors": ["Red"])") + " ] }";
    const auto check = ember::test::RunProcess(EMBERLANE_BIN, {"check", (dir / "no_saver.json").string()});
    EXPECT_EQ(check.status, 2);
    EXPECT_THAT(check.err, HasSubstr("needs a VariablesSaver"));
    // The scene that has just failed the check with status 2 must still run for half a second and
    // exit with 0: a reported need does not stop the scene from being played.
    const auto sim = ember::test::RunProcess(
        EMBERLANE_BIN, {"sim", "--scene", (dir / "no_saver.json").string(), "--seconds", "0.5"});
    EXPECT_EQ(sim.status, 0) << sim.err;
    std::filesystem::remove_all(dir);
}

// Every problem of a file in one run, load errors and needs alike.
TEST(LevelCheckerTest, ListsEveryProblemOfAFile) {
    // Three load errors in two objects: text where speed wants another kind of value, an unknown
    // component beside it, and a position with two numbers. ElementsAre also fixes their order,
    // which follows the document, so reading has to go on after the first error.
    const auto problems = Check(R"({ "objects": [
        { "name": "A", "components": [ { "type": "FieldProbe", "speed": "fast" }, { "type": "Nope" } ] },
        { "name": "B", "position": [1, 2] } ] })");
    EXPECT_THAT(problems, ElementsAre(HasSubstr("/objects/0/components/0/speed"), HasSubstr("unknown component \"Nope\""),
                                      HasSubstr("/objects/1/position")));
    // This scene loads, so the needs themselves are reached. Forcing the skin keeps the missing
    // VariablesSaver out of the list, which leaves one problem from each of the two objects, in
    // scene order.
    const auto needs = Check(R"({ "objects": [ )" + Flame(R"("_isForced": true, "_currentSkinIndexes": 7)") +
                             R"(, { "name": "Transfer", "components": [ { "type": "TransferScene1" } ] } ] })");
    EXPECT_THAT(needs, ElementsAre(HasSubstr("_currentSkinIndexes"), HasSubstr("_sceneTransition")));
}

} // namespace

namespace {

// The objects list is present and empty, so the wrong name is the only thing to report. The line
// ends with the JSON pointer and the value found.
TEST(LevelCheckerTest, ASceneNameThatIsNotTextIsAProblem) {
    EXPECT_THAT(Check(R"({"name": 5, "objects": []})"), ElementsAre(EndsWith("/name: expected the scene's name as text, got 5")));
}

// One broken prefab is one problem, however many scenes use it: said once, with them.
TEST(LevelCheckerTest, ABrokenPrefabUsedBySeveralScenesIsReportedOnceWithItsScenes) {
    // The temporary folder serves as the assets folder here, which is why this test calls the
    // checker directly. The prefab name "broken" then leads to prefabs/broken.json inside it.
    const auto dir = ember::test::TempDir();
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs" / "broken.json") << R"({"root": {"name": "B", "components": [{"type": "Nope"}]}})";
    std::vector<std::string> files;
    for (int i = 1; i <= 6; ++i) {
        files.push_back((dir / ("s" + std::to_string(i) + ".json")).string());
        std::ofstream(files.back()) << R"({"objects": [{"prefab": "broken"}]})";
    }
    const auto problems = emberlane::CheckScenes(dir.string(), files);
    // A hard assertion, because the next lines index the first element and an empty list would
    // have none.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("prefabs/broken.json: /root/components/0/type"));
    // All six scene paths must appear in the single line, so the list of users may not be
    // shortened.
    for (const std::string& f : files) EXPECT_THAT(problems[0], HasSubstr(f));
    std::filesystem::remove_all(dir);
}

// The level report on an empty build list fails as the scene check does.
TEST(LevelCheckerTest, TheLevelReportOfAnEmptyBuildListIsStatus2) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "build.json") << R"({"scenes": []})";
    // Runs the command with and without --play, naming no scene file, so that the empty build list
    // is what both have to work from. Both must give status 2 and name build.json.
    for (const bool play : {false, true}) {
        std::vector<std::string> args{"check", "--assets", dir.string()};
        if (play) args.push_back("--play");
        const auto r = ember::test::RunProcess(EMBERLANE_BIN, args);
        EXPECT_EQ(r.status, 2) << (play ? "check --play" : "check");
        EXPECT_THAT(r.err, HasSubstr("build.json: no"));
    }
    std::filesystem::remove_all(dir);
}

// A level's tune: each fault of the music data is one problem naming the file, the
// object, the field and the JSON pointer of the value to change, in the scene or in the
// override of the sound prefab; a good tune and a level without one are fine. Here a
// tune is on an object of its own (fields at /objects/0/components/0/...).
std::string Tune(const std::string& fields) {
    // The fields follow a comma, so at least one is needed. Being the first component of the first
    // object gives the fixed start of the pointers expected below.
    return R"({ "objects": [ { "name": "Music", "components": [ { "type": "LevelMusic", )" + fields + " } ] } ] }";
}

TEST(LevelCheckerTest, EachFaultOfALevelsTuneIsNamedWithItsPath) {
    // Ends with a comma so that a row can go straight on with its patterns. Two instruments suit
    // the two patterns of those rows, so a mismatch in number never adds a second problem.
    const std::string two = R"("_instruments": ["bell", "bass"], )";
    struct Case {
        const char* what;
        std::string scene;
        std::string problem; // the line's end; empty: the scene is fine
    };
    // Pointers count from 0 but steps from 1, and bar lines are not steps: in "C4 . H4" the bad
    // note is step 3, while in "| C9" it is step 1 of _patterns/1. A fault in one entry points at
    // that entry, such as _gains/1 for -0.5, and a wrong number of entries points at the whole
    // list.
    const Case cases[] = {
        {"a tune with bar lines, sharps and flats", Tune(two + R"("_patterns": ["C4 . F#5 | Bb2 .", "A2 | . . E3 ."])"), ""},
        {"a level without music", Tune(R"("_tempo": 90)"), ""},
        {"an unknown instrument",
         Tune(R"("_instruments": ["bell", "bel"], "_patterns": ["C4", "D4"])"),
         "LevelMusic, _instruments/1: instrument: unknown sound \"bel\"; did you mean \"bell\"? "
         "(at /objects/0/components/0/_instruments/1)"},
        {"an unknown instrument in the sound prefab's override",
         R"({ "objects": [ { "prefab": "sound", "name": "Sound", "overrides": { "": { "LevelMusic": {
              "_instruments": ["pda"], "_patterns": ["C4"] } } } } ] })",
         "object \"Sound\", LevelMusic, _instruments/0: instrument: unknown sound \"pda\"; did you mean \"pad\"? "
         "(at /objects/0/overrides//LevelMusic/_instruments/0)"},
        {"a step that is no note", Tune(two + R"("_patterns": ["C4 . H4", "C3"])"),
         "_patterns/0: step 3 \"H4\" is neither a note (C4, F#3, Bb2) nor a rest \".\" "
         "(at /objects/0/components/0/_patterns/0)"},
        {"an octave past 8", Tune(two + R"("_patterns": ["C4", "| C9"])"), "_patterns/1: step 1 \"C9\" is neither a note (C4, F#3, Bb2) nor a rest \".\" "
         "(at /objects/0/components/0/_patterns/1)"},
        {"a lower-case note", Tune(two + R"("_patterns": ["c4", "C4"])"), "_patterns/0: step 1 \"c4\" is neither a note (C4, F#3, Bb2) nor a rest \".\" "
         "(at /objects/0/components/0/_patterns/0)"},
        {"a pattern of bar lines only", Tune(two + R"("_patterns": ["C4", " | | "])"),
         "_patterns/1: a pattern needs at least one step (at /objects/0/components/0/_patterns/1)"},
        {"more patterns than instruments", Tune(R"("_instruments": ["bell"], "_patterns": ["C4", "D4"])"),
         "_instruments: one instrument per pattern: 2 patterns, 1 instruments (at /objects/0/components/0/_instruments)"},
        {"a gain for only one of two patterns", Tune(two + R"("_patterns": ["C4", "C3"], "_gains": [1])"),
         "_gains: one gain per pattern, or none: 2 patterns, 1 gains (at /objects/0/components/0/_gains)"},
        {"a negative gain", Tune(two + R"("_patterns": ["C4", "C3"], "_gains": [1, -0.5])"),
         "_gains/1: a gain from 0 to 4 (at /objects/0/components/0/_gains/1)"},
        {"a tempo of nought", Tune(two + R"("_patterns": ["C4", "C3"], "_tempo": 0)"),
         "_tempo: a tempo from 20 to 300 beats a minute (at /objects/0/components/0/_tempo)"},
        {"no steps a beat", Tune(two + R"("_patterns": ["C4", "C3"], "_stepsPerBeat": 0)"),
         "_stepsPerBeat: from 1 to 8 steps a beat (at /objects/0/components/0/_stepsPerBeat)"},
    };
    for (const Case& c : cases) {
        const auto problems = Check(c.scene);
        if (c.problem.empty()) EXPECT_THAT(problems, IsEmpty()) << c.what;
        else EXPECT_THAT(problems, ElementsAre(EndsWith(c.problem))) << c.what;
    }
}

// The check from the command line: the shipped levels' tunes pass it, and a level
// whose tune names an unknown instrument fails it with status 2, naming the file.
TEST(LevelCheckerTest, CheckFailsALevelWhoseTuneNamesAnUnknownInstrument) {
    const auto dir = ember::test::TempDir();
    const auto file = (dir / "level.json").string();
    // One valid pattern for one instrument, so the unknown name is the only fault.
    std::ofstream(file) << Tune(R"("_instruments": ["chime"], "_patterns": ["C5 . E5"])");
    const auto r = ember::test::RunProcess(EMBERLANE_BIN, {"check", file});
    EXPECT_EQ(r.status, 2);
    // Both output streams are joined, so the test does not depend on which one carries the line.
    // The match stops after the unknown name and leaves any suggestion behind it open.
    EXPECT_THAT(r.err + r.out, HasSubstr(file + ": object \"Music\", LevelMusic, _instruments/0: instrument: "
                                                           "unknown sound \"chime\""));
    std::filesystem::remove_all(dir);
}

} // namespace
