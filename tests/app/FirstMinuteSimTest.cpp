// What a new player is told, seen through the runner's trace on the shipped test level:
// the start screen's title, the mini-game's instruction that stays until the first
// counted tap, and the lose screen's hint after a fall into the gap.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

const std::string kBin = EMBERLANE_BIN;
const std::string kAssets = EMBERLANE_ASSETS;
const std::string kData = EMBERLANE_TEST_DATA;

// Every record of a run of the test level with this input.
std::vector<Json> Records(const std::string& input, const std::vector<std::string>& watches, float seconds) {
    const auto dir = ember::test::TempDir();
    const std::string script = (dir / "input.txt").string();
    std::ofstream(script) << input;
    std::vector<std::string> args{"sim", "--scene", kAssets + "/scenes/test_level.json", "--seconds",
                                  std::to_string(seconds), "--input", script, "--trace", "-"};
    for (const auto& w : watches) {
        args.push_back("--watch");
        args.push_back(w);
    }
    const auto r = ember::test::RunProcess(kBin, args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Json> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) out.push_back(Json::parse(line));
    return out;
}

// The watch records of such a run.
std::vector<Json> Watches(const std::string& input, const std::vector<std::string>& watches, float seconds) {
    std::vector<Json> out;
    for (auto& j : Records(input, watches, seconds))
        if (j["kind"] == "watch") out.push_back(std::move(j));
    return out;
}

int Count(const std::vector<Json>& records, const std::string& kind) {
    int n = 0;
    for (const auto& r : records) n += r["kind"] == kind;
    return n;
}

std::string Script(const std::string& name) { return ember::test::ReadText(kData + "/test_level/" + name); }

constexpr const char* kLabel = "HUD/FinishScreen/Panel/Instruction/Label";

// The label's alpha at the last record at or before `time`.
double AlphaAt(const std::vector<Json>& records, double time) {
    double alpha = -1;
    for (const auto& r : records)
        if (r["path"] == kLabel && r.contains("alpha") && r["time"].get<double>() <= time + 1e-6)
            alpha = r["alpha"].get<double>();
    return alpha;
}

TEST(FirstMinute, TheInstructionShowsWhenTapsCountAndGoesAtTheFirstCountedTap) {
    // The run reaches the finish at 29.8 s; the panel is in and taps count from 31.9 s.
    // A tap during the flight does not count and leaves the instruction to come.
    const auto records = Watches(Script("to_the_end.txt") + "30.5 tap 0.5 0.5\n33.0 tap 0.5 0.5\n",
                                 {std::string(kLabel) + ":alpha,active"}, 35);
    EXPECT_EQ(AlphaAt(records, 31.0), 0) << "shown before taps count";
    EXPECT_EQ(AlphaAt(records, 32.9), 1) << "not shown while the mini-game waits for its first tap";
    EXPECT_LT(AlphaAt(records, 33.2), 1) << "still fully shown after the first counted tap";
    bool switchedOff = false;
    for (const auto& r : records)
        if (r["path"] == kLabel && r.contains("active") && !r["active"].get<bool>()) switchedOff = true;
    EXPECT_TRUE(switchedOff) << "the instruction never went away";
}

TEST(FirstMinute, TheStartScreenNamesTheLevelAndTheFlame) {
    // The test level wears the green skin.
    const auto records = Watches("", {"HUD/StartScreen/Title/Level:text", "HUD/StartScreen/Title/Skin/Name:text"}, 0.1f);
    std::vector<std::string> texts;
    for (const auto& r : records) texts.push_back(r["path"].get<std::string>() + " " + r["text"].get<std::string>());
    EXPECT_THAT(texts, ::testing::ElementsAre("HUD/StartScreen/Title/Level LEVEL 1",
                                              "HUD/StartScreen/Title/Skin/Name GREEN FLAME"));
}

TEST(FirstMinute, AFallIntoTheGapShowsTheGapHint) {
    const auto records = Watches(Script("into_the_gap.txt"), {"Finishing Screen/Lose/Panel/Hint:text"}, 26);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["text"], "You fell into a gap. Swipe to a lane that has ground");
}

// The start screen's SETTINGS button, the Vibration row's switch and DONE, in viewport
// units of the 1080 x 1920 canvas (y up).
constexpr const char* kOpenSettings = "0.5 0.3958";
constexpr const char* kVibrationSwitch = "0.759 0.474";
constexpr const char* kDone = "0.5 0.2865";

TEST(FirstMinute, VibrationOffIsStoredAndSilencesTheHits) {
    const std::string start = "2.0 tap 0.5 0.5\n";
    const auto plain = Records(start, {}, 20);
    ASSERT_GT(Count(plain, "haptic"), 0) << "the run has no hits to silence";

    const auto off = Records(std::string("0.5 tap ") + kOpenSettings + "\n1.0 tap " + kVibrationSwitch + "\n1.5 tap " +
                                 kDone + "\n" + start,
                             {"HUD/Settings/Panel/Vibration/Switch/State:text", "HUD/Settings:active"}, 20);
    std::vector<std::string> story;
    for (const auto& r : off) {
        if (r["kind"] == "settings" && r.contains("key"))
            story.push_back("stored " + r["key"].get<std::string>() + "=" + std::to_string(r["value"].get<int>()));
        if (r["kind"] == "watch" && r.contains("text")) story.push_back("switch " + r["text"].get<std::string>());
        if (r["kind"] == "watch" && r.contains("active"))
            story.push_back(std::string("panel ") + (r["active"].get<bool>() ? "open" : "closed"));
    }
    EXPECT_THAT(story, ::testing::ElementsAre("switch ON", "panel closed", "panel open", "stored Vibration=0",
                                              "switch OFF", "panel closed"));
    EXPECT_EQ(Count(off, "haptic"), 0) << "vibrations played with Vibration off";
}

TEST(FirstMinute, ThePauseButtonStopsGameTimeUntilTheScreenIsTapped) {
    // The pause button sits at the top right of the run's HUD.
    const auto records = Records("0.5 tap 0.5 0.5\n3.0 tap 0.92 0.87\n4.0 tap 0.5 0.5\n", {"HUD/Pause:active"}, 6);
    long pausedAt = -1, resumedAt = -1;
    double pausedTime = -1;
    for (const auto& r : records) {
        if (r["kind"] != "watch") continue;
        if (r["active"] == true) {
            pausedAt = r["frame"];
            pausedTime = r["time"];
        } else if (pausedAt >= 0) {
            resumedAt = r["frame"];
        }
    }
    ASSERT_GE(pausedAt, 0) << "the pause screen never came";
    ASSERT_GT(resumedAt, pausedAt) << "the pause screen never went";
    // A second of frames in between (the tap to resume comes after one second of the
    // run's clock), with the game's time standing still and nothing of the run moving.
    EXPECT_EQ(resumedAt - pausedAt, 50);
    for (const auto& r : records) {
        const long f = r["frame"];
        if (f <= pausedAt || f > resumedAt) continue;
        EXPECT_DOUBLE_EQ(r["time"].get<double>(), pausedTime) << r.dump();
        EXPECT_NE(r["kind"], "fire") << "the fire burned while paused: " << r.dump();
        EXPECT_NE(r["kind"], "message") << "the game ran while paused: " << r.dump();
    }
    // After the resume the run goes on.
    bool burning = false;
    for (const auto& r : records) burning = burning || (r["kind"] == "fire" && r["frame"].get<long>() > resumedAt);
    EXPECT_TRUE(burning);
}

} // namespace
