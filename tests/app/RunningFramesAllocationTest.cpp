// Every level of the build list, played by its autopilot's script through the runner as
// a player's run goes, and the test level with its scripts (a loss in the gap, a run to
// the end and a lost mini-game), make no heap allocation in a running frame: `sim
// --stats` counts them with the program's own allocator after each scene's first second.
#include "engine/scene/BuildList.hpp"
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

const std::string kBin = EMBERLANE_BIN;
const std::string kAssets = EMBERLANE_ASSETS;
const std::string kData = EMBERLANE_TEST_DATA;

// The sim arguments of the script's replay line, with the script in place of SCRIPT.
std::vector<std::string> ReplayArgs(const std::string& script, const std::string& file) {
    const std::string marker = "# Replay: ";
    const auto at = script.find(marker);
    if (at == std::string::npos) return {};
    std::istringstream line(script.substr(at + marker.size(), script.find('\n', at) - at - marker.size()));
    std::vector<std::string> args;
    std::string word;
    line >> word; // the program
    while (line >> word) args.push_back(word == "SCRIPT" ? file : word);
    return args;
}

// Runs `sim` with the arguments and its stats record, and expects a long run with no
// allocation in its running frames.
void ExpectNoAllocationOnceRunning(std::vector<std::string> args) {
    for (const char* extra : {"--stats", "--trace", "-"}) args.push_back(extra);
    const auto run = ember::test::RunProcess(kBin, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    const auto stats = nlohmann::json::parse(last);
    ASSERT_EQ(stats["kind"], "stats") << last;
    EXPECT_GT(stats["frames"].get<int>(), 1000);
    EXPECT_EQ(stats["allocations"], 0) << last;
}

TEST(RunningFramesAllocationTest, EveryLevelsAutopilotRunAllocatesNothingOnceRunning) {
    const auto build = ember::BuildList::Load(kAssets + "/build.json");
    ASSERT_GT(build.Count(), 1);
    const auto dir = ember::test::TempDir();
    for (int level = 1; level < build.Count(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string file = (dir / ("level" + std::to_string(level) + ".txt")).string();
        const auto played = ember::test::RunProcess(kBin, {"autoplay", "--level", std::to_string(level), "--script", file});
        ASSERT_EQ(played.status, 0) << played.out << played.err;
        auto args = ReplayArgs(ember::test::ReadText(file), file);
        ASSERT_FALSE(args.empty()) << "no replay line in the autopilot's script";
        ExpectNoAllocationOnceRunning(args);
    }
}

TEST(RunningFramesAllocationTest, TheTestLevelsScriptedRunsAllocateNothingOnceRunning) {
    for (const char* script : {"to_the_end.txt", "into_the_gap.txt"}) {
        SCOPED_TRACE(script);
        ExpectNoAllocationOnceRunning({"sim", "--scene", kAssets + "/scenes/test_level.json", "--input",
                                       kData + "/test_level/" + script, "--seconds", "40", "--seed", "3",
                                       "--memory-settings"});
    }
}

} // namespace
