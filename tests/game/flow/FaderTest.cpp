// The screen fader's alpha, frame by frame: a transition fader uncovers the screen at
// load and covers it on END_GAME; the plain fades on request. Every fade moves on its
// first step, runs linearly and writes its exact end value on the step after.
#include "engine/ui/Image.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/Fader.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

constexpr float kDt = 0.05f;

struct FaderSetup {
    float target = 1, secsIn = 0.3f, secsOut = 0.3f;
    bool transition = true;
};

std::string FaderScene(const FaderSetup& s) {
    return R"({ "name": "Fade", "objects": [
      { "name": "HUD", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Cover", "components": [
          { "type": "RectTransform", "size": [1080, 1920, 0] },
          { "type": "Image", "color": [0.1, 0.2, 0.3, 0.25], "raycastTarget": false },
          { "type": "Fader", "_fade": "HUD/Cover", "_targetAlpha": )" +
           std::to_string(s.target) + R"(, "_secsToFadeIn": )" + std::to_string(s.secsIn) +
           R"(, "_secsToFadeOut": )" + std::to_string(s.secsOut) + R"(, "_isForTransition": )" +
           (s.transition ? "true" : "false") + R"( } ] } ] },
      { "name": "Loop" } ] })";
}

struct FaderTest : ::testing::Test {
    TestEngine t;
    void Load(const FaderSetup& s) { t.LoadScene(FaderScene(s)); }
    ember::Image& Cover() { return t.Find<ember::Image>("HUD/Cover"); }
    Fader& TheFader() { return t.Find<Fader>("HUD/Cover"); }
    float Alpha() { return Cover().GetColor().a; }
    std::vector<float> Record(int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            t.Frames(1, kDt);
            out.push_back(Alpha());
        }
        return out;
    }
    void EndGame() {
        t.Get().Bus().Publish(GameMessage(&t.Object("Loop").GetTransform(), GameMessage::Type::END_GAME));
    }
};

// A fade of `secs` from `from` to `to`: one value per frame from the starting call on, each on the straight line at its elapsed time (the
// last may overshoot by a frame's share), then the exact end value, which stays.
void ExpectLinear(const std::vector<float>& alphas, float from, float to, float secs) {
    float t = 0;
    std::size_t i = 0;
    while (t < secs) {
        t += kDt;
        ASSERT_LT(i, alphas.size());
        EXPECT_NEAR(alphas[i], from + (to - from) * (t / secs), 1e-5f) << "frame " << i;
        ++i;
    }
    ASSERT_LT(i, alphas.size());
    for (; i < alphas.size(); ++i) EXPECT_EQ(alphas[i], to) << "frame " << i;
}

TEST_F(FaderTest, WithTheDefaultsTheLoadUncoversOverPointThreeSecondsAndEndGameCoversAgain) {
    Load({});
    EXPECT_FLOAT_EQ(Alpha(), 0.25f) << "nothing before the first frame";
    const auto out = Record(10);
    EXPECT_NEAR(out[0], 1 - kDt / 0.3f, 1e-5f) << "covered, and the first step already moves";
    ExpectLinear(out, 1, 0, 0.3f);
    EndGame();
    EXPECT_NEAR(Alpha(), kDt / 0.3f, 1e-5f) << "the first step runs inside the delivery";
    std::vector<float> in{Alpha()};
    for (float a : Record(9)) in.push_back(a);
    ExpectLinear(in, 0, 1, 0.3f);
    const ember::Color c = Cover().GetColor();
    EXPECT_FLOAT_EQ(c.r, 0.1f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0.3f);
}

TEST_F(FaderTest, TheFadeOutTakesItsOwnDuration) {
    Load({.secsIn = 0.3f, .secsOut = 0.6f});
    const auto out = Record(16);
    ExpectLinear(out, 1, 0, 0.6f);
    EXPECT_GT(out[10], 0) << "not clear before 0.6 s";
}

TEST_F(FaderTest, AHalfTargetCoversToHalfAndUncoversFromJustBelowOneToHalfThenClears) {
    Load({.target = 0.5f});
    const auto out = Record(10);
    // The uncovering starts just below 1, falls to 0.5 over the fade-out's duration and
    // drops to 0 on its final step.
    float elapsed = 0;
    std::size_t i = 0;
    while (elapsed < 0.3f) {
        elapsed += kDt;
        ASSERT_LT(i, out.size());
        EXPECT_NEAR(out[i], 1 - elapsed / 0.3f * 0.5f, 1e-5f) << "frame " << i;
        ++i;
    }
    EXPECT_GT(out[0], 0.9f);
    EXPECT_NEAR(out[i - 1], 0.5f, 1e-4f);
    for (; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << "frame " << i;
    EndGame();
    std::vector<float> in{Alpha()};
    for (float a : Record(9)) in.push_back(a);
    ExpectLinear(in, 0, 0.5f, 0.3f);
}

TEST_F(FaderTest, APlainFaderDoesNothingAtLoadAndIgnoresEndGame) {
    Load({.transition = false});
    Record(5);
    EndGame();
    for (float a : Record(10)) EXPECT_FLOAT_EQ(a, 0.25f);
}

TEST_F(FaderTest, PlainFadesRunOnRequest) {
    Load({.transition = false});
    t.Frames(1, kDt);
    TheFader().FadeIn();
    std::vector<float> in{Alpha()};
    for (float a : Record(9)) in.push_back(a);
    ExpectLinear(in, 0, 1, 0.3f);
    TheFader().FadeOut();
    std::vector<float> out{Alpha()};
    for (float a : Record(9)) out.push_back(a);
    ExpectLinear(out, 1, 0, 0.3f);
    EXPECT_FLOAT_EQ(TheFader().GetSecsToFadeIn(), 0.3f);
}

TEST_F(FaderTest, AFullCycleCoversThenAtOnceUncovers) {
    Load({.transition = false});
    t.Frames(1, kDt);
    TheFader().FullCycleFade();
    std::vector<float> alphas{Alpha()};
    for (float a : Record(20)) alphas.push_back(a);
    const auto peak = std::max_element(alphas.begin(), alphas.end());
    EXPECT_FLOAT_EQ(*peak, 1.0f);
    EXPECT_LE(peak - alphas.begin(), 7) << "covered after about 0.3 s";
    EXPECT_TRUE(std::is_sorted(alphas.begin(), peak));
    EXPECT_TRUE(std::is_sorted(peak, alphas.end(), std::greater<float>()));
    EXPECT_EQ(alphas.back(), 0.0f);
}

TEST_F(FaderTest, FadesStopWhenTheFaderIsDeactivated) {
    Load({});
    Record(2);
    const float at = Alpha();
    t.Object("HUD/Cover").SetActive(false);
    Record(5);
    EXPECT_FLOAT_EQ(Alpha(), at);
}

} // namespace
