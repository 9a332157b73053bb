// The test level played by the headless runner from scripted input, as a designer runs
// it: the same seed and script give the same trace byte for byte, a run to the end
// keeps its fire and reaches the finish, a run into the gap goes out there, and the
// events of the run to the end match the reviewed record in tests/data/test_level (fire
// values left out: they change every frame; rerun with EMBERLANE_UPDATE_GOLDEN=1 to
// accept a new record).
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using ember::test::ReadText;

const std::string kBin = EMBERLANE_BIN;
const std::string kAssets = EMBERLANE_ASSETS;
const std::filesystem::path kScripts = std::filesystem::path(EMBERLANE_TEST_DATA) / "test_level";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Runs the test level with a script; returns the trace.
std::string RunLevel(const std::string& script, int seed = 1) {
    const auto trace = ember::test::TempDir() / "trace.jsonl";
    const auto r = ember::test::RunProcess(
        kBin, {"sim", "--assets", kAssets, "--scene", kAssets + "/scenes/test_level.json", "--input",
               (kScripts / script).string(), "--seconds", "40", "--seed", std::to_string(seed), "--memory-settings",
               "--trace", trace.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadText(trace);
}

int CountWith(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::string LastWith(const std::vector<std::string>& lines, const std::string& text) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->find(text) != std::string::npos) return *it;
    return {};
}

const std::string kFire = "\"kind\":\"fire\"";
const std::string kOut = "\"type\":\"FIRE_EXTINGUISHED\"";

class LevelRunScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelRunScripts, TheSameSeedAndScriptGiveTheSameTrace) {
    const std::string first = RunLevel(GetParam());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == RunLevel(GetParam())) << "two runs of " << GetParam() << " differ";
}

INSTANTIATE_TEST_SUITE_P(Scripts, LevelRunScripts, ::testing::Values("to_the_end.txt", "into_the_gap.txt"));

TEST(LevelRunTest, ARunToTheEndKeepsItsFireRagesOnceAndReachesTheFinish) {
    const auto lines = Lines(RunLevel("to_the_end.txt"));
    EXPECT_EQ(CountWith(lines, "\"type\":\"RAGE_START\""), 1);
    // The flame still rages when it reaches the finish, where the rage burns out.
    EXPECT_LE(CountWith(lines, "\"type\":\"RAGE_END\""), 1);
    EXPECT_EQ(CountWith(lines, "\"type\":\"FINISH_GAME_START\""), 1);
    EXPECT_EQ(CountWith(lines, kOut), 0);
    EXPECT_THAT(LastWith(lines, kFire), Not(HasSubstr("\"value\":0}")));
}

TEST(LevelRunTest, ARunIntoTheGapGoesOutThereOnce) {
    const auto lines = Lines(RunLevel("into_the_gap.txt"));
    EXPECT_EQ(CountWith(lines, "\"type\":\"DECREASE_FIRE\",\"code\":2,\"sender\":\"Props/Gap 1\",\"data\":1}"), 1);
    EXPECT_EQ(CountWith(lines, kOut), 1);
    EXPECT_THAT(LastWith(lines, kFire), HasSubstr("\"value\":0}"));
}

TEST(LevelRunTest, TheEventsOfTheRunToTheEndMatchTheReviewedRecord) {
    std::string events;
    for (const auto& l : Lines(RunLevel("to_the_end.txt")))
        if (l.find(kFire) == std::string::npos) events += l + "\n";
    const auto golden = kScripts / "to_the_end.events.jsonl";
    if (const char* update = std::getenv("EMBERLANE_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << events;
        GTEST_SKIP() << "wrote " << golden;
    }
    const auto expected = Lines(ReadText(golden));
    const auto actual = Lines(events);
    // Line by line, so a failure names the first event that changed.
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "event " << i + 1 << " of " << golden;
    EXPECT_EQ(actual.size(), expected.size());
}

} // namespace
