// The level report as `emberlane check --play` prints it, on a small level list made
// from shipped files: the test level, which the autopilot wins and a run without swipes
// loses, and the same level with a gap across every lane, which nobody wins. So a slip
// in the autopilot, the two runs or the report fails here, not only in the comparison
// of docs/levels.md that the test script makes.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

const fs::path kAssets = EMBERLANE_ASSETS;

// An asset folder with the shipped prefabs, materials, sounds and fonts and a build
// list of the transfer scene and `levels` (file name, scene).
fs::path LevelList(const fs::path& dir, const std::vector<std::pair<std::string, nlohmann::json>>& levels) {
    for (const char* part : {"prefabs", "fonts"}) fs::copy(kAssets / part, dir / part, fs::copy_options::recursive);
    for (const char* file : {"materials.json", "sounds.json"}) fs::copy_file(kAssets / file, dir / file);
    fs::create_directory(dir / "scenes");
    fs::copy_file(kAssets / "scenes/transfer.json", dir / "scenes/transfer.json");
    nlohmann::json build = {{"scenes", {"scenes/transfer.json"}}};
    for (const auto& [name, scene] : levels) {
        std::ofstream(dir / "scenes" / name) << scene.dump(1);
        build["scenes"].push_back("scenes/" + name);
    }
    std::ofstream(dir / "build.json") << build.dump();
    return dir;
}

nlohmann::json TestLevel() { return nlohmann::json::parse(ember::test::ReadText(kAssets / "scenes/test_level.json")); }

// The test level with a gap on each lane 30 m in: the flame falls whatever it does.
nlohmann::json Unwinnable() {
    nlohmann::json scene = TestLevel();
    scene["name"] = "Gap everywhere";
    for (int lane = 0; lane < 3; ++lane)
        scene["objects"].push_back(
            {{"prefab", "gap"}, {"name", "Wall " + std::to_string(lane)}, {"parent", "Props"}, {"lane", lane}, {"at", 30}});
    return scene;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LevelReportCommandTest, APlayableListPassesWithOneRowPerLevel) {
    const fs::path dir = LevelList(ember::test::TempDir(), {{"test_level.json", TestLevel()}});
    const auto r = ember::test::RunProcess(EMBERLANE_BIN, {"check", "--play", "--assets", dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_THAT(lines[0], MatchesRegex("level +name +autopilot +lowest fire +tightest window \\(s\\) +coins +length \\(s\\) "
                                       "+rage +without swipes +check"));
    // Won, with fire left, a real window, some of the coins, a length and its rage (if
    // any); lost without swipes.
    EXPECT_THAT(lines[1], MatchesRegex("1 +Test level +won +0\\.[0-9][0-9] +[0-9]+\\.[0-9][0-9] +[1-9][0-9]* of [1-9][0-9]* "
                                       "+[1-9][0-9]*\\.[0-9] +(none|[1-9][0-9]* \\([0-9.]+ s\\)) +lost +ok")) << r.out;
    fs::remove_all(dir);
}

TEST(LevelReportCommandTest, ALevelTheAutopilotCannotWinFailsTheReportAndIsNamed) {
    const fs::path dir =
        LevelList(ember::test::TempDir(), {{"test_level.json", TestLevel()}, {"walled.json", Unwinnable()}});
    const auto r = ember::test::RunProcess(EMBERLANE_BIN, {"check", "--play", "--markdown", "--assets", dir.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "level 2 (" + (dir / "scenes/walled.json").string() + "): the autopilot cannot win it (lost)\n");
    EXPECT_THAT(r.out, HasSubstr("| 1 | Test level | won |"));
    EXPECT_THAT(r.out, MatchesRegex("(.|\n)*\\| 2 \\| Gap everywhere \\| lost \\| [^|]+ \\| [^|]+ \\| [^|]+ \\| [^|]+ \\| [^|]+ \\| lost \\| "
                                    "FAILS \\|\n"));
    fs::remove_all(dir);
}

} // namespace
