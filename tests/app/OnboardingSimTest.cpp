// Levels 1 to 3 each teach one thing with a prompt placed in the level: the swipe, the
// lanterns of the flame's colour against the others, the gaps (and, later in level 3,
// the sparks). Seen through the runner's trace: the prompt comes in, and left alone it
// pops again (its scale) with a soft tick every few seconds; answered, it goes and the
// run goes on at the level's own speed. A player who only ever answers the prompts
// does not get through: level 1 asks for swipes of the player's own.
#include "support/Process.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

const std::string kBin = EMBERLANE_BIN;

struct Lesson {
    int level;
    std::string prompt; // the prompt's scene path
    std::string way;    // the swipe it asks for
    double speed;       // the level's own run speed
};

std::ostream& operator<<(std::ostream& os, const Lesson& l) { return os << "level " << l.level << " " << l.prompt; }

std::vector<Json> PlayLesson(const Lesson& l, const std::string& input, float seconds) {
    const auto dir = ember::test::TempDir();
    const std::string script = (dir / "input.txt").string();
    std::ofstream(script) << input;
    const auto r = ember::test::RunProcess(
        kBin, {"sim", "--start", std::to_string(l.level), "--seconds", std::to_string(seconds), "--memory-settings",
               "--input", script, "--trace", "-", "--watch", l.prompt + "/Panel/Title:alpha", "--watch", l.prompt + "/Panel:scale"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Json> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) out.push_back(Json::parse(line));
    return out;
}

// When the prompt's title first stood fully shown; -1 if never.
double ShownAt(const std::vector<Json>& records, const Lesson& l) {
    for (const auto& r : records)
        if (r["kind"] == "watch" && r["path"] == l.prompt + "/Panel/Title" && r.contains("alpha") && r["alpha"] == 1)
            return r["time"].get<double>();
    return -1;
}

// How often the prompt swelled past its rest size (each pop counted once).
int Pops(const std::vector<Json>& records, const Lesson& l) {
    int pops = 0;
    bool up = false;
    for (const auto& r : records) {
        if (r["kind"] != "watch" || r["path"] != l.prompt + "/Panel" || !r.contains("scale")) continue;
        const bool big = r["scale"][0].get<double>() > 1.05;
        if (big && !up) ++pops;
        up = big;
    }
    return pops;
}

int SoftTicks(const std::vector<Json>& records) {
    int n = 0;
    for (const auto& r : records) n += r["kind"] == "haptic" && r["pattern"] == "Soft";
    return n;
}

class OnboardingTest : public ::testing::TestWithParam<Lesson> {};

TEST_P(OnboardingTest, AnIgnoredPromptNudgesAgainEveryFewSeconds) {
    const Lesson& l = GetParam();
    const auto records = PlayLesson(l, "0.5 tap 0.5 0.5\n", 16);
    const double shown = ShownAt(records, l);
    ASSERT_GT(shown, 0) << "the prompt never showed";
    ASSERT_LT(shown, 6) << "the prompt came late";
    // Shown before 6 s, nudged 3 s after it appeared and every 3 s after: at least three
    // times by 16 s, each a pop and a tick.
    EXPECT_GE(Pops(records, l), 3);
    EXPECT_EQ(SoftTicks(records), Pops(records, l));
}

TEST_P(OnboardingTest, TheAskedSwipeEndsThePromptAndTheRunGoesOnAtTheLevelsSpeed) {
    const Lesson& l = GetParam();
    const double shown = ShownAt(PlayLesson(l, "0.5 tap 0.5 0.5\n", 8), l);
    ASSERT_GT(shown, 0);
    std::ostringstream input;
    input << "0.5 tap 0.5 0.5\n" << shown + 0.5 << " swipe " << l.way << "\n";
    const auto records = PlayLesson(l, input.str(), static_cast<float>(shown + 4));
    EXPECT_EQ(Pops(records, l), 0) << "nudged before its time";
    double lastAlpha = -1, lastSpeed = -1;
    for (const auto& r : records) {
        if (r["kind"] == "watch" && r["path"] == l.prompt + "/Panel/Title" && r.contains("alpha")) lastAlpha = r["alpha"];
        if (r["kind"] == "speed") lastSpeed = r["value"];
    }
    EXPECT_EQ(lastAlpha, 0) << "the prompt stayed";
    EXPECT_NEAR(lastSpeed, l.speed, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Levels, OnboardingTest,
                         ::testing::Values(Lesson{1, "Tutorial/Swipe Right", "right", 5},
                                           Lesson{2, "Tutorial/Colours", "left", 5.5},
                                           Lesson{3, "Tutorial/Gaps", "right", 5.8}));

TEST(Onboarding, APlayerWhoOnlyAnswersThePromptsDoesNotWinTheFirstLevels) {
    for (int level = 1; level <= 3; ++level) {
        const auto r = ember::test::RunProcess(kBin, {"autoplay", "--level", std::to_string(level), "--prompts-only"});
        EXPECT_EQ(r.status, 1) << "level " << level << ": " << r.out << r.err;
    }
}

} // namespace
