#pragma once
// `emberlane check --play`: every level of the build list played twice, by the
// autopilot and by a run that never swipes, as one table row per level. A level
// fails when the autopilot cannot win it or when the run without swipes wins it.
#include "app/autoplay/LevelRun.hpp"

#include <string>
#include <vector>

namespace emberlane {

struct LevelReportRow {
    int buildIndex = 0;
    std::string scene;
    LevelRunResult played;
    LevelRunResult noSwipes;
    bool Passes() const {
        return played.outcome == LevelRunResult::Outcome::Won && noSwipes.outcome != LevelRunResult::Outcome::Won;
    }
};

// Plays the levels (build indexes 1 and up); throws ember::SceneError for a bad build list.
std::vector<LevelReportRow> PlayEveryLevel(const std::string& assets, uint64_t seed);
// The table, as plain text or as a Markdown table.
std::string FormatLevelReport(const std::vector<LevelReportRow>& rows, bool markdown);

int RunLevelReport(const std::vector<std::string>& args, const std::string& assets);

} // namespace emberlane
