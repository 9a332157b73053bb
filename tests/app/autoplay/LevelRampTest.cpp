// The shipped levels climb: from level 1 to the last, the lowest fire along the
// autopilot's run and its tightest reaction window both fall, and every level passes.
// Read from docs/levels.md, which the test script checks is what `check --play` prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> TableRows(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 || line.find("| level |") == 0) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line.substr(1));
        std::string cell;
        while (std::getline(ss, cell, '|')) {
            const auto a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(LevelRampTest, LowestFireAndTightestWindowFallFromTheFirstLevelToTheLast) {
    const auto rows = TableRows(std::string(EMBERLANE_ASSETS) + "/../docs/levels.md");
    ASSERT_GE(rows.size(), 8u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_GE(rows[i].size(), 10u);
        EXPECT_EQ(rows[i][2], "won") << "level " << rows[i][0];
        EXPECT_EQ(rows[i][8], "lost") << "level " << rows[i][0];
        EXPECT_EQ(rows[i][9], "ok") << "level " << rows[i][0];
        if (i == 0) continue;
        EXPECT_LT(std::stof(rows[i][3]), std::stof(rows[i - 1][3])) << "lowest fire, level " << rows[i][0];
        EXPECT_LT(std::stof(rows[i][4]), std::stof(rows[i - 1][4])) << "tightest window, level " << rows[i][0];
    }
}

// Rage is a reward a good run earns, not a rarity: the autopilot reaches it in at
// least six of the eight levels.
TEST(LevelRampTest, TheAutopilotReachesRageInMostLevels) {
    const auto rows = TableRows(std::string(EMBERLANE_ASSETS) + "/../docs/levels.md");
    ASSERT_GE(rows.size(), 8u);
    std::size_t raging = 0;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 10u);
        if (row[7] != "none") ++raging;
    }
    EXPECT_GE(raging * 8, rows.size() * 6) << raging << " of " << rows.size() << " levels";
}

} // namespace
