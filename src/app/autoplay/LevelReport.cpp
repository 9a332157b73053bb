#include "app/autoplay/LevelReport.hpp"

#include "app/core/CommandLine.hpp"
#include "engine/scene/BuildList.hpp"
#include "engine/scene/SceneError.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace emberlane {

std::vector<LevelReportRow> PlayEveryLevel(const std::string& assets, uint64_t seed) {
    const ember::BuildList list = ember::BuildList::Load((std::filesystem::path(assets) / "build.json").string());
    std::vector<LevelReportRow> rows;
    for (int index = 1; list.Has(index); ++index) {
        LevelReportRow row;
        row.buildIndex = index;
        row.scene = list.PathOf(index);
        LevelRunSetup setup;
        setup.assets = assets;
        setup.buildIndex = index;
        setup.seed = seed;
        row.played = PlayLevel(setup);
        setup.pilot.swipes = false;
        row.noSwipes = PlayLevel(setup);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

std::string Fixed(float v, int digits) {
    if (!std::isfinite(v)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
    return buf;
}

// How often rage mode began along the run and how long it ran: "2 (9.1 s)", or "none".
std::string RageCell(const Autopilot::Stats& s) {
    if (s.rages == 0) return "none";
    return std::to_string(s.rages) + " (" + Fixed(s.rageSeconds, 1) + " s)";
}

std::string Pad(const std::string& s, std::size_t width) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); }

} // namespace

std::string FormatLevelReport(const std::vector<LevelReportRow>& rows, bool markdown) {
    const std::vector<std::string> heads{"level", "name", "autopilot", "lowest fire", "tightest window (s)",
                                         "coins", "length (s)", "rage", "without swipes", "check"};
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : rows) {
        const auto& p = r.played;
        cells.push_back({std::to_string(r.buildIndex), p.sceneName, OutcomeName(p.outcome), Fixed(p.stats.lowestFire, 2),
                         Fixed(p.stats.tightestWindow, 2), std::to_string(p.coinsTaken) + " of " + std::to_string(p.coinsPlaced),
                         Fixed(p.levelSeconds, 1), RageCell(p.stats), OutcomeName(r.noSwipes.outcome),
                         r.Passes() ? "ok" : "FAILS"});
    }
    std::string out;
    if (markdown) {
        out += R"(# The levels

Made by `build/debug/emberlane check --play --markdown > docs/levels.md`: do not edit
it by hand. A test runs the command and compares its output with this page, so the
page always tells how the shipped levels play.

Every level of the build list is played twice, headless, with seed 1. The autopilot
plays it as a person would, through the pointer only: it decides about an object at
least 0.35 s before reaching it, swipes at least 0.25 s apart and taps the finish
no faster than five times a second. The second run taps to start and plays the
finish the same way but never swipes. A level passes ("ok") when the autopilot wins
it and the run without swipes does not.

- **lowest fire**: the lowest fire value of the autopilot's run after the start.
- **tightest window**: over the autopilot's swipes out of harm's way (a rock, a nest,
  a gap, a lantern of another colour ahead on its lane), the shortest time between
  the moment the swipe became necessary (the flame had passed the last object on its
  lane or on the lane it moves to) and the last moment it still works (the object
  is half a lane hop away).
- **coins**: coins the autopilot took, of those placed.
- **length**: seconds from the start to the finish.
- **rage**: how often the autopilot's flame went into rage (the fire full), and for
  how many seconds in all.

)";
        auto line = [&](const std::vector<std::string>& v) {
            out += "|";
            for (const auto& c : v) out += " " + c + " |";
            out += "\n";
        };
        line(heads);
        out += "|";
        for (std::size_t i = 0; i < heads.size(); ++i) out += i < 2 ? "---|" : "--:|";
        out += "\n";
        for (const auto& c : cells) line(c);
        return out;
    }
    std::vector<std::size_t> width(heads.size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        width[i] = heads[i].size();
        for (const auto& c : cells) width[i] = std::max(width[i], c[i].size());
    }
    auto line = [&](const std::vector<std::string>& v) {
        std::string l;
        for (std::size_t i = 0; i < v.size(); ++i) l += (i ? "  " : "") + Pad(v[i], width[i]);
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out += l + "\n";
    };
    line(heads);
    for (const auto& c : cells) line(c);
    return out;
}

int RunLevelReport(const std::vector<std::string>& args, const std::string& assets) {
    uint64_t seed = 1;
    bool markdown = false;
    std::string root = assets;
    try {
        OptionReader r(args, "emberlane check");
        while (r.Next()) {
            if (r.Is("--play")) continue;
            if (r.Is("--markdown")) markdown = true;
            else if (r.Is("--seed")) seed = r.Whole<uint64_t>(0, UINT64_MAX);
            else if (r.Is("--assets")) root = r.Value();
            else r.Unknown();
        }
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "emberlane check: %s\n", e.what());
        return 2;
    }
    std::vector<LevelReportRow> rows;
    try {
        rows = PlayEveryLevel(root, seed);
    } catch (const ember::SceneError& e) {
        std::fprintf(stderr, "emberlane check: %s\n", e.what());
        return 2;
    }
    // No level to play is no report to pass, as `check` says of an empty build list.
    if (rows.empty()) {
        std::fprintf(stderr, "emberlane check: %s/build.json: no levels to play\n", root.c_str());
        return 2;
    }
    std::fputs(FormatLevelReport(rows, markdown).c_str(), stdout);
    int failing = 0;
    for (const auto& r : rows) {
        if (r.played.outcome == LevelRunResult::Outcome::Failed)
            std::fprintf(stderr, "level %d (%s): %s\n", r.buildIndex, r.scene.c_str(), r.played.error.c_str());
        else if (r.played.outcome != LevelRunResult::Outcome::Won)
            std::fprintf(stderr, "level %d (%s): the autopilot cannot win it (%s)\n", r.buildIndex, r.scene.c_str(),
                         OutcomeName(r.played.outcome));
        if (r.noSwipes.outcome == LevelRunResult::Outcome::Won)
            std::fprintf(stderr, "level %d (%s): a run that never swipes wins it\n", r.buildIndex, r.scene.c_str());
        if (!r.Passes()) ++failing;
    }
    return failing ? 2 : 0;
}

} // namespace emberlane
