// `emberlane autoplay` from the command line: the replay command it prints is whole (the
// binary as it was called), runs as printed and, with --trace added, writes the trace
// of the autopilot's run byte for byte; the script's header names every option that
// shaped the run.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>
#include <string>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string LineStarting(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
}

TEST(AutoplayCommandTest, ThePrintedReplayRunsAsPrintedAndTheHeaderNamesEveryOption) {
    const auto dir = ember::test::TempDir();
    const std::string scene = std::string(EMBERLANE_ASSETS) + "/scenes/test_level.json";
    const std::string script = (dir / "played.txt").string();
    const auto played = ember::test::RunProcess(EMBERLANE_BIN, {"autoplay", "--scene", scene, "--seed", "4", "--dt", "0.025",
                                                                "--seconds", "20", "--no-swipes", "--script", script,
                                                                "--trace", (dir / "played.jsonl").string()});
    ASSERT_NE(played.status, 2) << played.err;
    const std::string bin = EMBERLANE_BIN;
    const std::string header = ember::test::ReadText(script);
    EXPECT_THAT(header, StartsWith("# Played by the autopilot: " + bin + " autoplay --scene " + scene +
                                   " --seed 4 --dt 0.025 --seconds 20 --no-swipes\n# Replay: " + bin + " sim --scene " +
                                   scene + " --seed 4 --dt 0.025 --seconds "));

    const std::string replay = LineStarting(played.out, "replay: ");
    ASSERT_THAT(replay, StartsWith(bin + " sim ")) << played.out;
    EXPECT_THAT(replay, HasSubstr(" --input " + script));
    const auto again = ember::test::RunProcess("/bin/sh", {"-c", replay + " --trace " + (dir / "replay.jsonl").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ember::test::ReadText(dir / "replay.jsonl"), ember::test::ReadText(dir / "played.jsonl"));
    std::filesystem::remove_all(dir);
}

} // namespace
