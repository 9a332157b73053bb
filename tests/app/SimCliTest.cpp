// The headless runner as a designer uses it: bad input gives one line and status 2,
// and the same scene, seed and script give the same trace, byte for byte.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

using ember::test::ReadText;

const std::string kBin = EMBERLANE_BIN;
const std::string kData = EMBERLANE_TEST_DATA;

TEST(SimCliTest, BadArgumentsAndFilesGiveOneLineAndStatus2) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "bad_script.txt") << "0.5 wiggle 1 2\n";
    std::ofstream(dir / "bad_scene.json") << "{\"objects\": [ {\"name\": \"A\", \"components\": [ {\"type\": \"Nope\"} ]} ]}";
    // 1e400 is valid JSON syntax but too large for a double, which ends near 1.8e308. Counted from
    // 1, the number fills bytes 25 to 29, hence "byte 29" in the expected message.
    std::ofstream(dir / "huge.json") << R"({"objects": [], "name": 1e400})";
    // The arguments of one run and a text its error output must contain. The messages name the
    // option, or the file and the place in it, such as "bad_script.txt:1:" for the script's first
    // line.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"sim", "--seed", "abc"}, "--seed: expected a whole number"},
        {{"sim", "--dt", "-1"}, "--dt: expected a number"},
        {{"sim", "--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"sim", "--scene"}, "--scene: needs a value"},
        {{"sim", "--scene", (dir / "missing.json").string()}, "cannot open the scene file"},
        {{"sim", "--scene", (dir / "bad_scene.json").string()}, "unknown component \"Nope\""},
        {{"sim", "--scene", (dir / "huge.json").string()}, "huge.json: /name: malformed JSON at byte 29: number overflow"},
        {{"check", (dir / "huge.json").string()}, "huge.json: /name: malformed JSON at byte 29: number overflow"},
        {{"sim", "--scene", kData + "/scenes/swipe_input.json", "--input", (dir / "bad_script.txt").string()},
         "bad_script.txt:1:"},
        {{"sim", "--scene", kData + "/scenes/swipe_input.json", "--trace", (dir / "no/such/dir/t.jsonl").string()},
         "--trace: cannot write"},
        {{"sim", "--watch", "Canvas/Level"}, "--watch: needs --trace"},
        {{"sim", "--trace", "-", "--watch", "Canvas/Level:colour"}, "--watch: unknown \"colour\""},
        {{"bounce"}, "unknown command \"bounce\""},
    };
    for (const auto& c : cases) {
        const auto r = ember::test::RunProcess(kBin, c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Exactly one line break: the error is a single complete line with nothing before or after
        // it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Progress the run could not keep is told on standard error with a status of its own,
// not only logged into the trace.
TEST(SimCliTest, ProgressThatCannotBeKeptIsStatus3AndOneLine) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "wipe.txt") << "0.1 key N\n"; // the debug wipe saves at once
    // Another game holds the folder's lock for the whole run.
    const int lock = ::open((dir / "settings.json.lock").c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const auto r = ember::test::RunProcess(kBin, {"sim", "--start", "0", "--seconds", "0.5", "--data", dir.string(),
                                                  "--input", (dir / "wipe.txt").string()});
    ::close(lock);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr("emberlane sim: progress not saved: another process is saving to it"));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    std::filesystem::remove_all(dir);
}

// What `check` flags, the game survives: the scene runs, and the log says what is missing.
TEST(SimCliTest, ScenesThatCheckFlagsRunWithoutCrashing) {
    const auto dir = ember::test::TempDir();
    const struct {
        const char* name;
        const char* scene;
        const char* logged;
    } cases[] = {
        {"transition.json",
         R"({"objects":[{"name":"Flow","components":[{"type":"SceneTransition","_isTransferScene":true}]}]})",
         "the scene has no VariablesSaver"},
        {"level_transition.json", R"({"objects":[{"name":"Flow","components":[{"type":"SceneTransition"}]}]})",
         "the scene has no VariablesSaver"},
        {"transfer.json", R"({"objects":[{"name":"T","components":[{"type":"TransferScene1"}]}]})",
         "_sceneTransition names no SceneTransition"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name) << c.scene;
        const auto check = ember::test::RunProcess(kBin, {"check", (dir / c.name).string()});
        EXPECT_EQ(check.status, 2) << c.name << ": check flags it";
        const auto r = ember::test::RunProcess(kBin, {"sim", "--scene", (dir / c.name).string(), "--seconds", "1",
                                                      "--trace", "-"});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.logged)) << c.name;
    }
    std::filesystem::remove_all(dir);
}

// A script line can call what a button could: the operation runs at its time, and a
// path or operation the scene does not have is an error line in the log, not a crash.
TEST(SimCliTest, AScriptCallsAComponentOperationAtItsTime) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "scene.json") << R"({"objects":[{"name":"Save Slot","components":[{"type":"VariablesSaver"}]}]})";
    std::ofstream(dir / "script.txt") << "0.2 call Save Slot Nullify\n0.3 call Save Slot Fly\n0.4 call Ghost Nullify\n";
    const auto r = ember::test::RunProcess(kBin, {"sim", "--scene", (dir / "scene.json").string(), "--seconds", "0.6",
                                                  "--input", (dir / "script.txt").string(), "--trace", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::ContainsRegex(R"("time":0\.2[0-9]*,"kind":"settings","deleteAll":true)"));
    EXPECT_THAT(r.out, HasSubstr(R"(input script line 2: object \"Save Slot\" has no operation \"Fly\")"));
    EXPECT_THAT(r.out, HasSubstr(R"(input script line 3: no object \"Ghost\" in the scene)"));
    std::filesystem::remove_all(dir);
}

TEST(SimCliTest, HelpExplainsTheOptions) {
    // Asking for help is no error, so the status is 0 and the text is looked for in the standard
    // output, not the error output as in the test above.
    const auto r = ember::test::RunProcess(kBin, {"sim", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--scene", "--seed", "--dt", "--seconds", "--input", "--trace", "swipe", "--watch"})
        EXPECT_THAT(r.out, HasSubstr(option));
}

TEST(SimCliTest, TheSameSceneSeedAndScriptGiveByteIdenticalTraces) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "script.txt") << "0.3 swipe right 0.3\n1.0 swipe left 0.3\n";
    std::string traces[2];
    // Both rounds use the same scene, seed, step and script, but each is a new process with its
    // own trace file, so nothing can carry over from the first to the second.
    for (int i = 0; i < 2; ++i) {
        const auto trace = dir / ("trace" + std::to_string(i) + ".jsonl");
        const auto r = ember::test::RunProcess(
            kBin, {"sim", "--scene", kData + "/scenes/swipe_input.json", "--seed", "7", "--dt", "0.02", "--seconds", "2",
                   "--input", (dir / "script.txt").string(), "--trace", trace.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        traces[i] = ReadText(trace);
    }
    // Two empty traces would be equal as well, so this and the next check make sure there is
    // something to compare.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_THAT(traces[0], HasSubstr("\"kind\":\"scene\""));
    // Compares the text itself and not parsed records, so the order of keys and the way numbers
    // are written must match too.
    EXPECT_EQ(traces[0], traces[1]);
}

} // namespace

namespace {

TEST(CheckCliTest, ListsEveryProblemOfEveryScene) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "good.json") << R"({"objects": [ {"name": "A"} ]})";
    // This scene is well formed and its component is known; just the material name leads nowhere.
    // The broken scene below fails earlier, at the component's type.
    std::ofstream(dir / "paint.json")
        << R"({"objects": [ {"name": "Wall", "components": [ {"type": "MeshRenderer", "materials": ["NoSuchPaint"]} ]} ]})";
    std::ofstream(dir / "broken.json") << R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})";
    auto r = ember::test::RunProcess(kBin, {"check", (dir / "good.json").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The two bad scenes come after a good one and in one run. Both messages are expected, so the
    // check must go on after the first problem, and one bad scene is enough for status 2.
    r = ember::test::RunProcess(kBin, {"check", (dir / "good.json").string(), (dir / "paint.json").string(),
                                       (dir / "broken.json").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("object \"Wall\", MeshRenderer: unknown material \"NoSuchPaint\""));
    EXPECT_THAT(r.err, HasSubstr("unknown component \"Nope\""));
}

} // namespace

namespace {

// A run whose progress would not be saved says so and fails, instead of finishing
// as if all were well.
TEST(SimCliTest, ADataFolderThatCannotKeepProgressFailsTheRunAndSaysWhere) {
    const auto dir = ember::test::TempDir();
    std::ofstream(dir / "a_file") << "not a folder";
    std::filesystem::create_directories(dir / "read_only");
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // made in it.
    std::filesystem::permissions(dir / "read_only", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root writes through permission bits; /proc refuses new files to everyone.
    const std::string readOnly = ::geteuid() == 0 ? "/proc" : (dir / "read_only").string();
    // Four ways to fail: an ordinary file, a device, a folder whose parent is a file and so cannot
    // be made, and a folder that exists but takes no new files.
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "a_file").string(), "--data: " + (dir / "a_file").string() + " is not a folder"},
        {"/dev/null", "--data: /dev/null is not a folder"},
        {(dir / "a_file/below").string(), "--data: the folder " + (dir / "a_file/below").string() + " cannot be made"},
        {readOnly, "--data: the folder " + readOnly + " cannot be written"},
    };
    for (const auto& [data, reason] : cases) {
        SCOPED_TRACE(data);
        const auto r = ember::test::RunProcess(kBin, {"sim", "--assets", kData + "/flow_chain", "--data", data, "--input",
                                                      kData + "/flow_next.txt", "--seconds", "2.5"});
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(reason));
        // Besides the reason, the line must say what it means for the player, still within the
        // single line counted below.
        EXPECT_THAT(r.err, HasSubstr("so progress cannot be saved"));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "read_only/settings.json"));
    // Deleting things inside a folder needs write permission on it, so that is given back before
    // the clean-up.
    std::filesystem::permissions(dir / "read_only", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

TEST(SimCliTest, TheTraceHearsWhatTheSettingsStoreSaysWhileItLoads) {
    const auto dir = ember::test::TempDir();
    std::filesystem::create_directories(dir / "data");
    // Not valid JSON, so the settings store has something to complain about as soon as it loads.
    std::ofstream(dir / "data/settings.json") << "{ torn";
    const auto r = ember::test::RunProcess(kBin, {"sim", "--data", (dir / "data").string(), "--seconds", "0.1", "--trace",
                                                  (dir / "trace.jsonl").string()});
    // An unreadable settings file does not stop the run; it is reported in the trace and the game
    // goes on.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string trace = ReadText(dir / "trace.jsonl");
    // Just the first record counts: the complaint has to stand at frame 0, ahead of everything
    // else, which works only if the trace is listening before the settings are loaded. The text is
    // matched in two parts, leaving open what stands between them.
    const auto first = trace.substr(0, trace.find('\n'));
    EXPECT_THAT(first, HasSubstr(R"({"frame":0,"time":0.000000,"kind":"log","level":"error","text":"Settings file )"));
    EXPECT_THAT(first, HasSubstr("is unusable"));
    std::filesystem::remove_all(dir);
}

TEST(SimCliTest, ARunWithoutADataFolderLeavesNoTemporaryFolderBehind) {
    const auto tmp = ember::test::TempDir();
    // TMPDIR points at a new empty folder, so anything left behind can be told from the files of
    // other programs.
    const auto r = ember::test::RunProcess(kBin, {"sim", "--seconds", "0.5"}, {"TMPDIR=" + tmp.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    std::filesystem::remove_all(tmp);
}

} // namespace

#include "app/core/LevelChecker.hpp"

namespace {

TEST(CheckCliTest, EveryShippedSceneLoadsCleanly) {
    // The build list's scenes and the test level, exactly as the game loads them.
    EXPECT_THAT(emberlane::CheckScenes(EMBERLANE_ASSETS, {}), ::testing::IsEmpty());
    // Naming a path checks that file, where the empty list above stands for the build list. The
    // result is a list of problems, so a failure prints them.
    EXPECT_THAT(emberlane::CheckScenes(EMBERLANE_ASSETS, {std::string(EMBERLANE_ASSETS) + "/scenes/test_level.json"}),
                ::testing::IsEmpty());
}

} // namespace
