// The level report: a level passes only when the autopilot wins it and the run that
// never swipes does not, and the table shows one row per level.
#include "app/autoplay/LevelReport.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using Outcome = LevelRunResult::Outcome;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

namespace {

// Builds a row in which just the two outcomes vary. The figures carry more digits than the report
// prints, so the text tests also check rounding: 0.4321 shows as 0.43, 0.876 as 0.88, 41.26 as
// 41.3 and 9.14 as 9.1. A value changed here needs the expected strings below changed too.
LevelReportRow Row(Outcome played, Outcome noSwipes) {
    LevelReportRow row;
    row.buildIndex = 3;
    row.played.outcome = played;
    row.played.sceneName = "Level 3: Nest Hollow";
    row.played.stats.lowestFire = 0.4321f;
    row.played.stats.tightestWindow = 0.876f;
    row.played.coinsPlaced = 12;
    row.played.coinsTaken = 9;
    row.played.levelSeconds = 41.26f;
    row.played.stats.rages = 2;
    row.played.stats.rageSeconds = 9.14f;
    row.noSwipes.outcome = noSwipes;
    return row;
}

struct Case {
    Outcome played, noSwipes;
    bool passes;
};

class LevelReportPassTest : public ::testing::TestWithParam<Case> {};

TEST_P(LevelReportPassTest, PassesOnlyWhenWonWithSwipesAndNotWithout) {
    const Case c = GetParam();
    EXPECT_EQ(Row(c.played, c.noSwipes).Passes(), c.passes);
}

// A run without swipes may lose or not finish and the level still passes, but if it wins the level
// fails, even though the autopilot won. Lost beside Lost fails on the autopilot's outcome alone.
INSTANTIATE_TEST_SUITE_P(Table, LevelReportPassTest,
                         ::testing::Values(Case{Outcome::Won, Outcome::Lost, true},
                                           Case{Outcome::Won, Outcome::NoFinish, true},
                                           Case{Outcome::Won, Outcome::Won, false},
                                           Case{Outcome::Lost, Outcome::Lost, false},
                                           Case{Outcome::NoFinish, Outcome::Lost, false},
                                           Case{Outcome::TimedOut, Outcome::Lost, false},
                                           Case{Outcome::Failed, Outcome::Failed, false}));

// Both rows hold the same figures, so the outcomes alone turn ok into FAILS. The plain table is
// matched with a + after the spaces between columns, which allows for padding; the Markdown cells
// are matched exactly.
TEST(LevelReportTest, OneRowPerLevelWithItsFigures) {
    const std::vector<LevelReportRow> rows{Row(Outcome::Won, Outcome::Lost), Row(Outcome::Lost, Outcome::Won)};
    const std::string text = FormatLevelReport(rows, false);
    EXPECT_THAT(text, ContainsRegex("3 +Level 3: Nest Hollow +won +0.43 +0.88 +9 of 12 +41.3 +2 \\(9.1 s\\) +lost +ok"));
    EXPECT_THAT(text, ContainsRegex("3 +Level 3: Nest Hollow +lost +0.43 +0.88 +9 of 12 +41.3 +2 \\(9.1 s\\) +won +FAILS"));
    const std::string md = FormatLevelReport(rows, true);
    EXPECT_THAT(md, HasSubstr("| 3 | Level 3: Nest Hollow | won | 0.43 | 0.88 | 9 of 12 | 41.3 | 2 (9.1 s) | lost | ok |"));
    EXPECT_THAT(md, HasSubstr("| 3 | Level 3: Nest Hollow | lost | 0.43 | 0.88 | 9 of 12 | 41.3 | 2 (9.1 s) | won | FAILS |"));
}

TEST(LevelReportTest, ARunWithoutRageSaysSo) {
    LevelReportRow row = Row(Outcome::Won, Outcome::Lost);
    // With both values at zero the cell reads none instead of a count with seconds. The
    // neighbouring cells are in the searched text to pin the word to its column.
    row.played.stats.rages = 0;
    row.played.stats.rageSeconds = 0;
    EXPECT_THAT(FormatLevelReport({row}, true), HasSubstr("| 41.3 | none | lost | ok |"));
}

} // namespace
