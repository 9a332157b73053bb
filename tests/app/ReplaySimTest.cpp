// `emberlane sim --record` and `--replay`: a recorded run plays again to the same trace
// byte for byte, and a replay from another build or other level content is refused
// with one line naming what differs.
#include "app/replay/Replay.hpp"
#include "app/replay/ReplayFile.hpp"
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
using ember::test::ReadText;
using ember::test::RunProcess;

const std::string kBin = EMBERLANE_BIN;
const std::string kAssets = EMBERLANE_ASSETS;

// The autopilot's winning script of level 1 and the seconds its header gives.
struct Played {
    fs::path script;
    std::string seconds;
};
Played WinLevel1(const fs::path& dir) {
    const fs::path script = dir / "level1.txt";
    const auto r = RunProcess(kBin, {"autoplay", "--level", "1", "--script", script.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadText(script);
    const auto at = text.find("--seconds ", text.find("# Replay:"));
    EXPECT_NE(at, std::string::npos);
    const auto from = at + 10;
    return {script, text.substr(from, text.find(' ', from) - from)};
}

TEST(ReplaySimTest, ARecordedRunReplaysToTheSameTraceByteForByte) {
    const fs::path dir = ember::test::TempDir();
    const Played won = WinLevel1(dir);
    const auto rec = RunProcess(kBin, {"sim", "--start", "1", "--input", won.script.string(), "--seconds", won.seconds,
                                       "--record", (dir / "r.emberreplay").string(), "--trace", (dir / "a.jsonl").string()});
    ASSERT_EQ(rec.status, 0) << rec.err;
    const auto play = RunProcess(kBin, {"sim", "--replay", (dir / "r.emberreplay").string(), "--trace",
                                        (dir / "b.jsonl").string()});
    ASSERT_EQ(play.status, 0) << play.err;
    const std::string a = ReadText(dir / "a.jsonl");
    EXPECT_NE(a.find("\"status\":\"Complete\",\"name1\":\"Level_1\""), std::string::npos) << "the script did not win";
    EXPECT_TRUE(a == ReadText(dir / "b.jsonl")) << "the replay's trace differs";

    // A bug report carries the replay; played, it reaches the same moment.
    const emberlane::Replay replay = emberlane::LoadReplayFile((dir / "r.emberreplay").string(), kAssets);
    emberlane::Replay cut = replay;
    std::ofstream(dir / "report.txt") << emberlane::BugReportText(cut, {"[info] a log line"});
    const auto report = RunProcess(kBin, {"sim", "--replay", (dir / "report.txt").string(), "--trace",
                                          (dir / "c.jsonl").string()});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(a == ReadText(dir / "c.jsonl"));
}

TEST(ReplaySimTest, TheAutopilotsWholeGameIsOneReplayThatPlaysToItsTrace) {
    const fs::path dir = ember::test::TempDir();
    const std::string replay = (dir / "game.emberreplay").string();
    const auto game = RunProcess(kBin, {"autoplay", "--game", replay, "--trace", (dir / "a.jsonl").string()});
    ASSERT_EQ(game.status, 0) << game.out << game.err;
    EXPECT_THAT(game.out, HasSubstr("won 8 of 8 levels in one run"));
    const auto play = RunProcess(kBin, {"sim", "--replay", replay, "--trace", (dir / "b.jsonl").string()});
    ASSERT_EQ(play.status, 0) << play.err;
    const std::string a = ReadText(dir / "a.jsonl");
    EXPECT_NE(a.find("\"name\":\"Level 8: Starfall\",\"index\":8"), std::string::npos);
    EXPECT_TRUE(a == ReadText(dir / "b.jsonl")) << "the whole game's replay plays to another trace";
}

TEST(ReplaySimTest, AReplayOfAnotherBuildOrOtherContentIsRefusedWithOneLine) {
    const fs::path dir = ember::test::TempDir();
    // A copy of the game's assets to change, and a short replay recorded on it.
    fs::copy(kAssets, dir / "assets", fs::copy_options::recursive);
    const std::string assets = (dir / "assets").string();
    const std::string good = (dir / "good.emberreplay").string();
    const auto rec = RunProcess(kBin, {"sim", "--assets", assets, "--start", "1", "--seconds", "2", "--record", good});
    ASSERT_EQ(rec.status, 0) << rec.err;

    emberlane::Replay other = emberlane::ReplayFromText(emberlane::ReplayTextIn(ReadText(good)));
    other.buildId = "0123456789ab";
    const std::string otherBuild = (dir / "other-build.emberreplay").string();
    ASSERT_FALSE(emberlane::SaveReplayFile(otherBuild, other));
    std::string damaged = ReadText(good);
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    std::ofstream(dir / "damaged.emberreplay") << damaged;

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"sim", "--assets", assets, "--replay", otherBuild}, "recorded on build 0123456789ab, this is build"},
        {{"sim", "--assets", assets, "--replay", (dir / "damaged.emberreplay").string()}, "damaged"},
        {{"sim", "--assets", assets, "--replay", (dir / "none.emberreplay").string()}, "none.emberreplay: cannot open the replay"},
        {{"sim", "--replay", good, "--seed", "4"}, "--seed: not with --replay"},
        {{"sim", "--replay", good, "--input", "x.txt"}, "--input: not with --replay"},
    };
    for (const auto& c : cases) {
        const auto r = RunProcess(kBin, c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }

    // The level file changed: refused, naming it. Spacing alone is no change.
    const fs::path level = dir / "assets" / "scenes" / "level1.json";
    const std::string text = ReadText(level);
    std::ofstream(level) << "  " << text << "\n";
    EXPECT_EQ(RunProcess(kBin, {"sim", "--assets", assets, "--replay", good}).status, 0);
    std::string changed = text;
    const auto at = changed.find("\"at\": 10");
    ASSERT_NE(at, std::string::npos);
    changed.insert(at + 6, "1");
    std::ofstream(level) << changed;
    const auto r = RunProcess(kBin, {"sim", "--assets", assets, "--replay", good});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("played on other level content: scenes/level1.json has changed"));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

} // namespace
