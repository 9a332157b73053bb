// What a new player is told, seen through the runner's trace on the shipped test level:
// the start screen's title, the mini-game's instruction that stays until the first
// counted tap, and the lose screen's hint after a fall into the gap.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <utility>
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

TEST(FirstMinute, TheStartControlAnswersWithinASecondAndAHalfOfRetry) {
    // Lost in the gap; RETRY at 26.0 s; the fader's cover and the level loop's one
    // second wait as they are; the reloaded level's start control is tapped 1.1 s later.
    const auto records = Records(Script("into_the_gap.txt") + "26.0 tap 0.5 0.40625\n27.1 tap 0.5 0.52\n", {}, 28);
    double endGame = -1, started = -1;
    for (const auto& r : records) {
        if (r["kind"] != "message") continue;
        if (r["type"] == "END_GAME") endGame = r["time"];
        if (r["type"] == "START_GAME" && endGame >= 0) started = r["time"];
    }
    ASSERT_GE(endGame, 0) << "RETRY did not leave the level";
    ASSERT_GE(started, 0) << "the start control did not answer 1.1 s after RETRY";
    EXPECT_LE(started - endGame, 1.5);
}

// The records of one watched path and field, as (frame, value) in order.
std::vector<std::pair<long, Json>> Field(const std::vector<Json>& records, const std::string& path, const std::string& key) {
    std::vector<std::pair<long, Json>> out;
    for (const auto& r : records)
        if (r["kind"] == "watch" && r["path"] == path && r.contains(key)) out.emplace_back(r["frame"].get<long>(), r[key]);
    return out;
}

long FirstMessageFrame(const std::vector<Json>& records, const std::string& type, const std::string& senderPrefix) {
    for (const auto& r : records)
        if (r["kind"] == "message" && r["type"] == type && r["sender"].get<std::string>().rfind(senderPrefix, 0) == 0)
            return r["frame"];
    return -1;
}

TEST(Feedback, AHitShakesTheCameraFlashesTheEdgesAndVibrates) {
    // The run to the end takes a lantern of another colour at 15.1 s.
    const auto records = Records(Script("to_the_end.txt"),
                                 {"Cameras/Player Rig:CameraShake._shakeLeft", "HUD/EdgeFlash/Top:alpha"}, 17);
    const long hit = FirstMessageFrame(records, "DECREASE_FIRE", "Props/Lantern");
    ASSERT_GT(hit, 0);
    bool vibrated = false;
    for (const auto& r : records) vibrated = vibrated || (r["kind"] == "haptic" && r["frame"] == hit);
    EXPECT_TRUE(vibrated) << "no vibration with the hit";
    for (const auto& [path, key] : std::vector<std::pair<std::string, std::string>>{
             {"Cameras/Player Rig", "CameraShake._shakeLeft"}, {"HUD/EdgeFlash/Top", "alpha"}}) {
        const auto values = Field(records, path, key);
        // Nothing before the hit; strongest in its frame; faded to nothing within half a second.
        double before = 0, atHit = -1, last = -1;
        long lastFrame = 0;
        for (const auto& [frame, v] : values) {
            if (frame < hit) before = std::max(before, v.get<double>());
            if (frame == hit) atHit = v.get<double>();
            last = v.get<double>();
            lastFrame = frame;
        }
        EXPECT_EQ(before, 0) << path << " moved before the hit";
        EXPECT_GT(atHit, 0) << path << " did not answer the hit";
        EXPECT_EQ(last, 0) << path << " never settled";
        EXPECT_LE(lastFrame - hit, 25) << path << " took too long to settle";
    }
}

TEST(Feedback, AFeedPopsTheFlame) {
    const auto records = Records(Script("to_the_end.txt"), {"Lanes/Lane1/Flame:FeedPop._popLeft"}, 3);
    const long feed = FirstMessageFrame(records, "INCREASE_FIRE", "Props/Lantern");
    ASSERT_GT(feed, 0);
    const auto pop = Field(records, "Lanes/Lane1/Flame", "FeedPop._popLeft");
    ASSERT_GE(pop.size(), 3u);
    EXPECT_EQ(pop[0].second, 0);
    // The pop starts with the feed and is over within half a second.
    EXPECT_EQ(pop[1].first, feed);
    EXPECT_GT(pop[1].second.get<double>(), 0.3);
    EXPECT_EQ(pop.back().second, 0);
    EXPECT_LE(pop.back().first - feed, 25);
}

TEST(Feedback, ASwipeRefusedByAGapLeansTheFlameThatWayAndBuzzesSoftly) {
    // At 23.7 s the run to the end swipes right towards a gap, which the runner refuses.
    const auto records = Records(Script("to_the_end.txt"), {"Lanes/Lane1/Flame/Body:rotation"}, 25);
    long refused = -1;
    for (const auto& r : records)
        if (r["kind"] == "lane" && r.value("refused", "") == "gap") refused = r["frame"];
    ASSERT_GT(refused, 0);
    bool buzzed = false;
    for (const auto& r : records) buzzed = buzzed || (r["kind"] == "haptic" && r["pattern"] == "Soft" && r["frame"] == refused);
    EXPECT_TRUE(buzzed);
    // Roll about the forward axis, as -180..180: negative leans right.
    double deepest = 0, last = 1;
    for (const auto& [frame, v] : Field(records, "Lanes/Lane1/Flame/Body", "rotation")) {
        double z = v[2].get<double>();
        if (z > 180) z -= 360;
        if (frame < refused) {
            EXPECT_NEAR(z, 0, 1e-3) << "leaning before the refusal";
        }
        deepest = std::min(deepest, z);
        last = z;
    }
    EXPECT_LT(deepest, -15) << "the flame did not lean toward the refused lane on the right";
    EXPECT_NEAR(last, 0, 1e-3) << "the flame did not spring back upright";
}

} // namespace
