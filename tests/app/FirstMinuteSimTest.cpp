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

// The watch records of a run of the test level with this input.
std::vector<Json> Watches(const std::string& input, const std::vector<std::string>& watches, float seconds) {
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
    for (std::string line; std::getline(lines, line);) {
        Json j = Json::parse(line);
        if (j["kind"] == "watch") out.push_back(std::move(j));
    }
    return out;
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

} // namespace
