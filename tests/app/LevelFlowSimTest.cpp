// The level loop through the headless runner, as the traces tell it: scene loads,
// settings writes, log lines and analytics events in order. The flow chain fixture
// (tests/data/flow_chain) is a transfer scene and three level scenes with Start, Next
// and Restart buttons; the keyboard variant adds the test-only FlowKeys driver and
// runs in process. Progress lives in a data folder per test, as a player's would.
#include "app/core/GameSession.hpp"
#include "app/core/SimRunner.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/ui/Text.hpp"
#include "support/FolderWatch.hpp"
#include "support/Process.hpp"
#include "support/StoryLines.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

using ember::test::ReadText;
using ember::test::ExpectInOrder;
using ember::test::Join;
using ember::test::Matching;

const std::string kBin = EMBERLANE_BIN;
const std::string kData = EMBERLANE_TEST_DATA;
// Built from kData, so it has to stay below it: constants in one file are initialised in the order
// they are written.
const std::string kChain = kData + "/flow_chain";

// The trace records a level's flow is told by, one short line each.
std::vector<std::string> Story(const fs::path& trace) {
    // Reads the trace line by line, each line a JSON document of its own, and turns the known
    // kinds into short text. Records of other kinds are dropped, so the tests do not depend on
    // them. A line that is not valid JSON throws and so fails the test.
    std::vector<std::string> out;
    std::istringstream lines(ReadText(trace));
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        const std::string kind = j["kind"];
        if (kind == "scene") out.push_back("scene " + std::to_string(j["index"].get<int>()));
        else if (kind == "log") out.push_back(std::string(j["level"] == "error" ? "error " : "log ") + j["text"].get<std::string>());
        else if (kind == "settings") {
            // A wipe is told apart first, since key and value are read only for the other settings
            // records. Those values are read as whole numbers: key "Current level" with value 4
            // becomes "settings Current level=4".
            if (j.contains("deleteAll")) out.push_back("settings wiped");
            else out.push_back("settings " + j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
        } else if (kind == "analytics") {
            // The initialize event is handled apart because status and name1 are read for the
            // others. Status Fail, name1 Level_5 and name2 PlayTime_1 become "analytics Fail
            // Level_5 PlayTime_1"; without name2 the line ends after name1.
            if (j["event"] == "initialize") out.push_back("analytics initialize");
            else
                out.push_back("analytics " + j["status"].get<std::string>() + " " + j["name1"].get<std::string>() +
                              (j.contains("name2") ? " " + j["name2"].get<std::string>() : ""));
        } else if (kind == "message" && j["class"] == "GameMessage") {
            out.push_back("message " + j["type"].get<std::string>());
        }
    }
    return out;
}

// Puts saved progress in place before a run. The stream is a temporary, closed at the end of its
// statement, so the file is complete on disk before the game starts.
void Store(const fs::path& data, const std::string& json) {
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << json;
}

// Parsed rather than returned as text, so comparisons ignore spacing and the order of keys. A
// missing or torn file throws here.
nlohmann::json Stored(const fs::path& data) { return nlohmann::json::parse(ReadText(data / "settings.json")); }

// The chain with the keyboard driver in every level scene, for in-process runs.
fs::path ChainWithKeys(const fs::path& dir) {
    // The fixture is copied first because the scenes are about to be edited, and other tests read
    // the same folder.
    fs::copy(kChain, dir / "chain", fs::copy_options::recursive);
    for (int n = 1; n <= 3; ++n) {
        const fs::path level = dir / "chain/scenes" / ("level" + std::to_string(n) + ".json");
        std::string text = ReadText(level);
        const std::string driver = R"({ "name": "Driver" })";
        // The match is on raw text, so the level scenes must spell the Driver object exactly as
        // above, spaces included.
        text.replace(text.find(driver), driver.size(), R"({ "name": "Driver", "components": [ { "type": "FlowKeys" } ] })");
        // Opening the stream empties the file, which is why the whole text was read and changed
        // beforehand.
        std::ofstream(level) << text;
    }
    return dir / "chain";
}

// One test's folder with the paths inside it. The order of the fields matters, as data and trace
// are built from dir. Neither is created here: a test that never calls Store begins without saved
// progress, like a new player.
struct Sim {
    fs::path dir = ember::test::TempDir();
    fs::path data = dir / "data";
    fs::path trace = dir / "trace.jsonl";

    // Also runs when an ASSERT leaves the test early, so a failed test clears its folder too.
    ~Sim() { fs::remove_all(dir); }

    // The binary, as a player's machine runs it.
    std::vector<std::string> Run(const std::string& assets, const std::string& script, float seconds, int seed = 1) {
        std::vector<std::string> args{"sim", "--assets", assets, "--data", data.string(), "--seconds",
                                      std::to_string(seconds), "--seed", std::to_string(seed), "--trace", trace.string()};
        // Script names are relative to the test data folder. An empty name leaves the option out,
        // so the game runs with no scripted input.
        if (!script.empty()) args.insert(args.end(), {"--input", kData + "/" + script});
        const auto r = ember::test::RunProcess(kBin, args);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.status, 0) << r.err;
        return Story(trace);
    }
    // In this process, so test-only components are known.
    std::vector<std::string> RunHere(const std::string& assets, const std::string& script, float seconds) {
        // Does the same as Run without a second process. The seed is not set, so it keeps the
        // value SimOptions starts with, and tests that use this should not count on a particular
        // random scene.
        emberlane::SimOptions o;
        o.assets = assets;
        o.dataDir = data.string();
        o.seconds = seconds;
        o.input = kData + "/" + script;
        o.trace = trace.string();
        EXPECT_EQ(emberlane::RunSim(o), 0);
        return Story(trace);
    }
};

TEST(LevelFlowSimTest, AFreshInstallPlaysBuildIndexOneLabelledLevelOne) {
    Sim sim;
    const auto story = sim.Run(EMBERLANE_ASSETS, "", 1.5f);
    // A scene's load record follows its creation handlers, whose lines come first.
    ExpectInOrder(story, {"log Current Level: 1", "scene 0", "log Current level from SceneTransition: 1",
                          "log Starting transfer scene...", "log Next level will be 1", "scene 1",
                          "log Current level from SceneTransition: 1"});
    // The ordered check above leaves room for other lines in between; this one pins the full list
    // of loads, so a third scene would fail. The match goes by how a line begins: "log Starting
    // transfer scene..." has the word in it but does not count.
    EXPECT_THAT(Matching(story, "scene"), ::testing::ElementsAre("scene 0", "scene 1"));
    EXPECT_THAT(Matching(story, "settings"), ::testing::IsEmpty()) << "a fresh start writes nothing";
    EXPECT_THAT(Matching(story, "error"), ::testing::IsEmpty());

    // The label itself, in a session like the runner's.
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ManualInput input;
    // Declared after the five services it is given, so it is destroyed before them.
    emberlane::GameSession session({settings, log, analytics, haptics, input}, 1, EMBERLANE_ASSETS);
    ASSERT_TRUE(session.Start(0));
    // 50 frames of 0.02 make one second of game time, enough for the transfer scene to hand over
    // to build index 1, which the next line makes sure of before the label is looked for.
    for (int i = 0; i < 50; ++i) session.Engine().Frame(0.02f);
    ASSERT_EQ(session.Engine().ActiveScene().BuildIndex(), 1);
    ember::Text* label = nullptr;
    // Searching backwards from position 0 can match nowhere but at the very start, so this asks
    // whether the text begins with "LEVEL". If several labels do, the last one found is kept.
    for (ember::Text* t : session.Engine().ActiveScene().FindAllOfType<ember::Text>())
        if (t->GetText().rfind("LEVEL", 0) == 0) label = t;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "LEVEL 1");
}

TEST(LevelFlowSimTest, MovingOnFromTheLastLevelSceneStoresTheLevelsAndLoadsAnotherScene) {
    // Which scene follows the last one is not fixed here, just that it is not scene 3, so several
    // seeds are tried instead of relying on one outcome.
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A new folder per seed, so no round starts from the progress the one before has saved.
        Sim sim;
        Store(sim.data, R"({"Current level": 3, "Previous level": 2})");
        const auto story = sim.Run(kChain, "flow_next.txt", 2.5f, seed);
        ExpectInOrder(story, {"scene 0", "log Next level will be 3", "scene 3", "log Current level from SceneTransition: 3",
                              "settings Current level=4", "settings Previous level=3", "message END_GAME", "scene 0",
                              "log Current level from SceneTransition: 4", "log Starting transfer scene..."});
        const auto scenes = Matching(story, "scene");
        // Four loads are expected: transfer, level scene 3, transfer again, and the scene moved on
        // to. Fatal, because scenes[3] is read next.
        ASSERT_EQ(scenes.size(), 4u) << Join(story);
        EXPECT_NE(scenes[3], "scene 3") << "the scene just left is not played again";
        // Cutting the six characters of "scene " leaves the index, so "scene 2" must agree with
        // the last announcement, "Next level will be 2". The first announcement in the story is
        // the one for scene 3.
        EXPECT_EQ(Matching(story, "log Next level will be").back(), "log Next level will be " + scenes[3].substr(6));
        // The level number goes on to 4 although the chain has three level scenes: from here on
        // the number the player sees and the scene index are different things.
        EXPECT_EQ(Matching(story, "log Current level from SceneTransition").back(),
                  "log Current level from SceneTransition: 4");
        EXPECT_THAT(Matching(story, "settings"),
                    ::testing::ElementsAre("settings Current level=4", "settings Previous level=3"));
        // Compares the whole file after the process has ended, so a stray extra key would show as
        // well as a wrong number.
        EXPECT_EQ(Stored(sim.data), nlohmann::json::parse(R"({"Current level": 4, "Previous level": 3})"));
    }
}

TEST(LevelFlowSimTest, ARestartReloadsTheSameSceneAndStoresNothingAboutLevels) {
    Sim sim;
    Store(sim.data, R"({"Current level": 2, "Previous level": 1})");
    const auto story = sim.Run(kChain, "flow_restart.txt", 2.5f);
    ExpectInOrder(story, {"scene 0", "scene 2", "message END_GAME", "scene 2", "log Current level from SceneTransition: 2"});
    EXPECT_THAT(Matching(story, "scene"), ::testing::ElementsAre("scene 0", "scene 2", "scene 2"));
    EXPECT_THAT(Matching(story, "settings"), ::testing::IsEmpty());
    // The trace shows no settings write, and the file confirms it: both numbers are what Store put
    // there.
    EXPECT_EQ(Stored(sim.data), nlohmann::json::parse(R"({"Current level": 2, "Previous level": 1})"));
}

TEST(LevelFlowSimTest, ALostLevelAndARestartSendStartFailStartForTheSameLevel) {
    Sim sim;
    // Level 5 is past the three level scenes, so the scene index cannot equal the level number.
    // Analytics that sent the index by mistake would not read Level_5.
    Store(sim.data, R"({"Current level": 5, "Previous level": 2})");
    // The edited chain lies inside sim.dir and so goes away with it. It has to run in this
    // process, since the game binary does not know FlowKeys.
    const auto story = sim.RunHere(ChainWithKeys(sim.dir).string(), "flow_lose_restart.txt", 4.0f);
    ExpectInOrder(story, {"analytics initialize", "message START_GAME", "analytics Start Level_5",
                          "message FINISH_GAME_FINISH", "analytics Fail Level_5 PlayTime_1", "message END_GAME",
                          "log Current level from SceneTransition: 5", "message START_GAME", "analytics Start Level_5"});
    const auto scenes = Matching(story, "scene");
    // Transfer scene, level, the same level again: the restart does not pass through the transfer
    // scene a second time.
    ASSERT_EQ(scenes.size(), 3u) << Join(story);
    EXPECT_EQ(scenes[2], scenes[1]) << "the restart reloads the scene that was lost";
    // The exact list shows that initialize is sent once although the level is loaded twice, and
    // that the restart sends a second Start but no second Fail.
    EXPECT_THAT(Matching(story, "analytics"),
                ::testing::ElementsAre("analytics initialize", "analytics Start Level_5",
                                       "analytics Fail Level_5 PlayTime_1", "analytics Start Level_5"));
    EXPECT_THAT(Matching(story, "settings"), ::testing::IsEmpty());
}

TEST(LevelFlowSimTest, ProgressSurvivesTheProcess) {
    Sim sim;
    const auto first = sim.Run(kChain, "flow_next.txt", 2.5f);
    ExpectInOrder(first, {"scene 1", "settings Current level=2", "settings Previous level=1", "scene 0", "scene 2"});
    // The same data folder in a new process and with no input, so level 2 can come from nowhere
    // but the file the first run left.
    const auto second = sim.Run(kChain, "", 1.0f);
    ExpectInOrder(second, {"log Current Level: 2", "scene 0", "log Next level will be 2", "scene 2",
                           "log Current level from SceneTransition: 2"});
}

TEST(LevelFlowSimTest, ARunWithoutADataFolderLeavesThePlayersProgressAlone) {
    const fs::path home = ember::test::TempDir();
    Store(home / "xdg/emberlane", R"({"Current level": 9})");
    const auto before = ReadText(home / "xdg/emberlane/settings.json");
    // No --data is given, while the environment points at a folder with saved progress. The script
    // moves on a level, which would change the stored 9 if the run used that folder.
    const auto r = ember::test::RunProcess(
        kBin, {"sim", "--assets", kChain, "--input", kData + "/flow_next.txt", "--seconds", "2.5"},
        {"HOME=" + (home / "home").string(), "XDG_DATA_HOME=" + (home / "xdg").string(),
         "EMBERLANE_DATA=" + (home / "xdg/emberlane").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared as raw text, so rewriting the file with equal values in another layout would fail
    // too.
    EXPECT_EQ(ReadText(home / "xdg/emberlane/settings.json"), before);
    // The path given as HOME was never created, so if it exists now the run has made it.
    EXPECT_FALSE(fs::exists(home / "home"));
    fs::remove_all(home);
}

// The game moving on level after level, killed each round just after it has saved
// once, twice or three times (the kill lands between saves or inside the next one);
// the next start must load and never find less progress than was on disk. The saves
// are counted as the store puts each finished file in place (a rename into the data
// folder), so the kill follows the game's own work, however fast the machine is.
TEST(LevelFlowSimTest, KillingTheGameWhileItSavesNeverSpoilsTheNextStart) {
    Sim sim;
    ember::test::FolderWatch watch(sim.data);
    // The first entry is the program's own name: execv takes the path separately and passes this
    // list on as it is. The 900 seconds are far more than a round needs, so the game should still
    // be running when the kill comes.
    const std::vector<std::string> args{kBin, "sim", "--assets", kChain, "--data", sim.data.string(), "--seconds", "900",
                                        "--input", kData + "/flow_keep_moving_on.txt"};
    const fs::path stored = sim.data / "settings.json";
    // The level before anything is saved; a file without the key counts as 1 below as well.
    int level = 1;
    for (int round = 0; round < 12; ++round) {
        // Rounds 0, 1, 2 give 1, 2 and 3 saves, then the pattern repeats, so twelve rounds try
        // each count four times.
        const int saves = 1 + round % 3;
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(saves) + " saves");
        // Clears events left over from earlier rounds. It has to happen before the fork, or a
        // quick first save of the new child could be thrown away with them.
        watch.Drain();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child sends its output to /dev/null and becomes the game. Should execv fail, it
        // returns, and _exit ends the child at once with 127 without running the test program's
        // exit handlers in the copy.
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // The pointers lead into the strings of args, which stay alive until execv takes over.
            // execv wants non-const pointers and a null at the end of the list.
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(kBin.c_str(), argv.data());
            ::_exit(127);
        }
        bool ended = false;
        int status = 0;
        // Asks without blocking whether the child has ended. waitpid gives 0 while it runs and its
        // pid once it has ended, and in that case also collects it and fills status.
        const auto going = [&] {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            return !ended;
        };
        const auto result = watch.WaitForRenamesTo("settings.json", saves, going);
        // A child that going has already collected must not be signalled or waited for again, as
        // its pid may since belong to another process. Otherwise the blocking wait after the kill
        // makes sure nobody is still writing when the file is read.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // Checked after the child is gone, so a failing round leaves no game running behind.
        ASSERT_EQ(result, ember::test::FolderWatch::Result::Reached)
            << "the game stopped saving (" << (ended ? "it exited" : "nothing changed for a minute") << ")";
        // A game that ended by itself between the last counted save and the kill shows up here as
        // an ordinary exit, and such a round would say nothing about being killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game exited by itself with " << WEXITSTATUS(status);
        // Whatever the kill interrupted, the file is one whole save.
        const auto onDisk = nlohmann::json::parse(ReadText(stored), nullptr, false);
        // With exceptions switched off, a torn file parses to a discarded value, which is not an
        // object, so the test fails with the file's text instead of an exception.
        ASSERT_TRUE(onDisk.is_object()) << ReadText(stored);
        // A missing key counts as level 1, which fails the next check even in the first round.
        const int saved = onDisk.value("Current level", 1);
        EXPECT_GT(saved, level) << "every round saved progress";

        const auto story = sim.Run(kChain, "", 0.5f);
        EXPECT_THAT(Matching(story, "error"), ::testing::IsEmpty()) << "the store loads cleanly";
        const auto read = Matching(story, "log Current level from SceneTransition: ");
        ASSERT_FALSE(read.empty()) << Join(story);
        // The line is cut after the searched text, so "log Current level from SceneTransition: 7"
        // gives 7. The first such line is the one that tells what the start read.
        const int now = std::stoi(read.front().substr(std::string("log Current level from SceneTransition: ").size()));
        EXPECT_EQ(now, saved) << "the next start plays the level on disk";
        // The data folder is kept between rounds, so the next round has to get beyond this level.
        level = now;
    }
}

} // namespace
