// The autopilot plays through the pointer like a person: the same seed gives the same
// script and trace, the script replays to the same trace through `emberlane sim`, its
// swipes keep their human spacing, and it cannot dodge what comes too soon to react to.
#include "app/autoplay/LevelRun.hpp"
#include "engine/platform/InputScript.hpp"
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace emberlane;

namespace {

using ember::test::ReadText;

const std::string kAssets = EMBERLANE_ASSETS;

// The test level's track, flame, runner and camera, with `rows` as its only track
// objects (placed by the track), written to a scene file of its own.
std::filesystem::path RowsScene(const std::filesystem::path& dir, const nlohmann::json& rows) {
    nlohmann::json scene = nlohmann::json::parse(ReadText(kAssets + "/scenes/test_level.json"));
    nlohmann::json kept = nlohmann::json::array();
    for (auto& o : scene["objects"])
        if (!o.contains("parent") || (o["parent"] != "Props" && o["parent"] != "Scenery")) kept.push_back(o);
    for (const auto& r : rows) kept.push_back(r);
    scene["objects"] = kept;
    const auto path = dir / "rows.json";
    std::ofstream(path) << scene.dump(1);
    return path;
}

nlohmann::json Rock(const std::string& name, int lane, float at) {
    return {{"prefab", "obstacle"}, {"name", name}, {"parent", "Props"}, {"lane", lane}, {"at", at}};
}

LevelRunResult Play(const std::filesystem::path& scene, std::FILE* trace = nullptr, uint64_t seed = 3) {
    LevelRunSetup setup;
    setup.assets = kAssets;
    setup.scene = scene.string();
    setup.seed = seed;
    setup.maxSeconds = 60;
    setup.trace = trace;
    return PlayLevel(setup);
}

std::vector<double> SwipePresses(const std::string& script) {
    std::vector<double> presses;
    const auto events = ember::ParseInputScript(script, "autopilot");
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        if (events[i].kind == ember::InputEvent::Kind::Press && events[i + 1].kind == ember::InputEvent::Kind::Move)
            presses.push_back(events[i].time);
    return presses;
}

TEST(AutopilotTest, TheSameSeedGivesTheSameScriptAndTraceAndTheScriptReplaysToIt) {
    const auto dir = ember::test::TempDir();
    const auto scene = (std::filesystem::path(kAssets) / "scenes/test_level.json").string();
    std::string traces[2], scripts[2];
    LevelRunResult runs[2];
    for (int i = 0; i < 2; ++i) {
        const auto file = dir / ("run" + std::to_string(i) + ".jsonl");
        std::FILE* f = std::fopen(file.c_str(), "wb");
        runs[i] = Play(scene, f);
        std::fclose(f);
        traces[i] = ReadText(file);
        scripts[i] = runs[i].script;
    }
    ASSERT_GT(runs[0].stats.swipes, 3);
    EXPECT_EQ(scripts[0], scripts[1]);
    EXPECT_EQ(traces[0], traces[1]);

    std::ofstream(dir / "played.txt") << scripts[0];
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.9g", static_cast<double>(runs[0].ranSeconds));
    const auto replay = ember::test::RunProcess(
        EMBERLANE_BIN, {"sim", "--scene", scene, "--seed", "3", "--seconds", seconds, "--memory-settings", "--input",
                        (dir / "played.txt").string(), "--trace", (dir / "replay.jsonl").string()});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(ReadText(dir / "replay.jsonl"), traces[0]);
    std::filesystem::remove_all(dir);
}

TEST(AutopilotTest, SwipesStayAHumanGapApartThroughASlalom) {
    const auto dir = ember::test::TempDir();
    nlohmann::json rows = nlohmann::json::array();
    // Rocks on two lanes of every row, the free lane moving each time.
    const int free[] = {0, 2, 0, 1, 2, 0, 2, 1, 0, 2};
    for (int i = 0; i < 10; ++i)
        for (int lane = 0; lane < 3; ++lane)
            if (lane != free[i]) rows.push_back(Rock(std::string("R").append(std::to_string(i)).append(std::to_string(lane)), lane, 20.0f + 7.0f * static_cast<float>(i)));
    const auto run = Play(RowsScene(dir, rows));
    const auto presses = SwipePresses(run.script);
    ASSERT_GE(presses.size(), 8u);
    for (std::size_t i = 1; i < presses.size(); ++i) EXPECT_GE(presses[i] - presses[i - 1], 0.25 - 1e-9);
    EXPECT_EQ(run.hits, 0);
    std::filesystem::remove_all(dir);
}

// Prompts that stop the run until the asked swipe: the autopilot reads each and swipes
// the way it asks. (The volumes stand above the lane followers, so only the flame
// enters them, once.)
TEST(AutopilotTest, ReadsTutorialPromptsAndSwipesTheWayTheyAsk) {
    const auto dir = ember::test::TempDir();
    const nlohmann::json rows = nlohmann::json::parse(R"([
        {"name": "Prompts", "components": [{"type": "Canvas"}], "children": [
            {"name": "Prompt", "components": [
                {"type": "RectTransform", "size": [600, 200, 0]}, {"type": "Image", "color": [1, 1, 1, 1], "raycastTarget": false},
                {"type": "ShowNHideOpacity", "_images": ["Prompts/Prompt"], "isHideOnStart": true}]}]},
        {"name": "Right", "lane": 1, "at": 12, "components": [
            {"type": "TutorShow", "_positioneer": "Runner", "_opacity": "Prompts/Prompt"},
            {"type": "BoxCollider", "center": [0, 1.2, 0], "size": [5, 1.4, 1]}]},
        {"name": "Left", "lane": 1, "at": 40, "components": [
            {"type": "TutorShow", "_positioneer": "Runner", "_opacity": "Prompts/Prompt", "_leftSwipe": true},
            {"type": "BoxCollider", "center": [0, 1.2, 0], "size": [5, 1.4, 1]}]}])");
    const auto run = Play(RowsScene(dir, rows));
    EXPECT_EQ(run.stats.swipes, 2);
    const auto events = ember::ParseInputScript(run.script, "autopilot");
    std::vector<float> moves;
    for (const auto& e : events)
        if (e.kind == ember::InputEvent::Kind::Move) moves.push_back(e.x - 0.5f);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_GT(moves[0], 0); // right first
    EXPECT_LT(moves[1], 0); // then left
    std::filesystem::remove_all(dir);
}

// `place` is a lane number or, with "side", metres from the centre line.
nlohmann::json Placed(const char* prefab, const std::string& name, const char* where, nlohmann::json place, float at,
                      nlohmann::json overrides = nullptr) {
    nlohmann::json o = {{"prefab", prefab}, {"name", name}, {"parent", "Props"}, {where, place}, {"at", at}};
    if (!overrides.is_null()) o["overrides"] = std::move(overrides);
    return o;
}

// What the level report counts, on rows small enough to know the answer: the swipes,
// whether a swipe out of harm's way set the tightest window, and the coins taken.
TEST(AutopilotTest, TheReportCountsOnlyWhatHappened) {
    const nlohmann::json rightColour = {{"", {{"Lantern", {{"_isRightColored", true}}}}}};
    struct Case {
        const char* what;
        nlohmann::json rows;
        int swipes;
        bool windowSet;
        int coinsPlaced, coinsTaken;
    };
    const Case cases[] = {
        {"a rock ahead is a swipe out of harm's way", {Rock("Rock", 1, 25)}, 1, true, 0, 0},
        {"a lantern of the flame's colour is a swipe by choice",
         {Placed("lantern", "Lantern", "lane", 0, 25, rightColour)}, 1, false, 0, 0},
        // Lanes stand 1.6 m apart: 3.4 m right of the centre is beside the outer lane.
        {"a coin beside the outer lane is on no lane", {Placed("coin", "Coin", "side", 3.4f, 25)}, 0, false, 1, 0},
        {"of two coins side by side only one is taken",
         {Placed("coin", "Coin L", "lane", 0, 25), Placed("coin", "Coin R", "lane", 2, 25)}, 1, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = ember::test::TempDir();
        const auto run = Play(RowsScene(dir, c.rows));
        ASSERT_NE(run.outcome, LevelRunResult::Outcome::Failed) << run.error;
        EXPECT_EQ(run.stats.swipes, c.swipes);
        EXPECT_EQ(std::isfinite(run.stats.tightestWindow), c.windowSet) << run.stats.tightestWindow;
        EXPECT_EQ(run.coinsPlaced, c.coinsPlaced);
        EXPECT_EQ(run.coinsTaken, c.coinsTaken);
        std::filesystem::remove_all(dir);
    }
}

// With taps that barely lift the finish lantern, the autopilot taps as often as it
// may: never faster than its tap gap, as a person could.
TEST(AutopilotTest, FinishTapsStayATapGapApart) {
    const auto dir = ember::test::TempDir();
    nlohmann::json scene = nlohmann::json::parse(ReadText(kAssets + "/scenes/test_level.json"));
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Finish") o["overrides"]["Finisher"]["Finisher"]["_addAmount"] = 0.01;
    std::ofstream(dir / "weak-taps.json") << scene.dump(1);
    const auto run = Play(dir / "weak-taps.json");
    const auto events = ember::ParseInputScript(run.script, "autopilot");
    std::vector<double> taps;
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        if (events[i].kind == ember::InputEvent::Kind::Press && events[i + 1].kind == ember::InputEvent::Kind::Release)
            taps.push_back(events[i].time);
    ASSERT_GE(taps.size(), 6u) << "the finish was not played: " << OutcomeName(run.outcome) << " " << run.error;
    int atTheGap = 0;
    for (std::size_t i = 1; i < taps.size(); ++i) {
        EXPECT_GE(taps[i] - taps[i - 1], 0.2 - 1e-9) << i;
        if (taps[i] - taps[i - 1] < 0.25) ++atTheGap;
    }
    EXPECT_GE(atTheGap, 3) << "the taps came no faster than they had to";
    std::filesystem::remove_all(dir);
}

struct Reaction {
    float gap;    // metres between a row of two rocks and the rock behind it
    bool dodged;  // whether a person could move out of the way in between
};

class AutopilotReactionTest : public ::testing::TestWithParam<Reaction> {};

// Rocks on lanes 0 and 2 hold the flame in the middle lane; a rock follows on lane 1
// `gap` metres later. At 6 m/s a person needs the flame past the first row and then a
// reaction time before the second: too short a gap, and the rock is hit.
TEST_P(AutopilotReactionTest, CannotDodgeWhatComesTooSoonToReactTo) {
    const auto dir = ember::test::TempDir();
    const float at = 30;
    const nlohmann::json rows = {Rock("L", 0, at), Rock("R", 2, at), Rock("Behind", 1, at + GetParam().gap)};
    const auto run = Play(RowsScene(dir, rows));
    EXPECT_EQ(run.hits == 0, GetParam().dodged) << run.hits << " hits";
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Gaps, AutopilotReactionTest,
                         ::testing::Values(Reaction{2.5f, false}, Reaction{3.0f, false}, Reaction{5.0f, true},
                                           Reaction{8.0f, true}));

} // namespace
