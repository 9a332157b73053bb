// Fades: the alpha written on each frame, pointer blocking from the hide's start, the
// objects switched off at its end, the guard against a second fade, and the start and
// activation rules, through a prompt with one image and one label.
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/ShowNHideOpacity.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using emberlane::ShowNHideOpacity;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

constexpr float kDt = 0.125f;

struct Prompt {
    TestEngine t;
    // fields: extra ShowNHideOpacity fields; images: the paths it fades.
    explicit Prompt(const std::string& fields, bool promptActive = true,
                    const std::string& images = R"(["Prompt/Hand"])") {
        t.LoadScene(R"({"objects": [{"name": "Prompt", "active": )" + std::string(promptActive ? "true" : "false") +
                    R"(, "components": [
            {"type": "RectTransform"}, {"type": "Image", "color": [1, 0.5, 0.25, 1]},
            {"type": "ShowNHideOpacity", "_images": )" + images + R"(, "_texts": ["Prompt/Label"])" + fields + R"(}],
          "children": [
            {"name": "Hand", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 0.5, 0.25, 1]}]},
            {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "color": [0.2, 0.4, 0.6, 1]}]}]}]})");
        t.Frames(1, kDt);
    }
    ShowNHideOpacity& Fader() { return t.Find<ShowNHideOpacity>("Prompt"); }
    ember::Image& Hand() { return t.Find<ember::Image>("Prompt/Hand"); }
    ember::Text& Label() { return t.Find<ember::Text>("Prompt/Label"); }
    // Runs frames until the fade ends, recording the image's alpha after each step.
    std::vector<float> Alphas(int frames) {
        std::vector<float> a{Hand().color.a};
        for (int i = 0; i < frames; ++i) {
            t.Frames(1, kDt);
            a.push_back(Hand().color.a);
        }
        return a;
    }
};

TEST(ShowNHideOpacityTest, AShowWritesEachFramesShareThenTheMaximumWithThePointerBack) {
    Prompt p(R"(, "_maxOpacity": 0.5, "_showDuration": 0.5, "_hideDuration": 0)");
    p.Fader().Hide(false); // gone at once: transparent, off, not catching the pointer
    ASSERT_FALSE(p.Hand().Object().ActiveSelf());
    p.Fader().Show(false);
    EXPECT_TRUE(p.Hand().Object().ActiveSelf());
    EXPECT_TRUE(p.Label().Object().ActiveSelf());
    std::vector<float> alphas{p.Hand().color.a};
    std::vector<bool> pointer{p.Hand().raycastTarget};
    for (int i = 0; i < 4; ++i) {
        p.t.Frames(1, kDt);
        alphas.push_back(p.Hand().color.a);
        pointer.push_back(p.Hand().raycastTarget);
    }
    EXPECT_THAT(alphas, ElementsAre(0.125f, 0.25f, 0.375f, 0.5f, 0.5f));
    EXPECT_THAT(pointer, ElementsAre(false, false, false, false, true));
    EXPECT_EQ(p.Label().color.a, 0.5f);
    // Only alpha changes: the colours stay.
    EXPECT_EQ(p.Hand().color.r, 1.0f);
    EXPECT_EQ(p.Label().color.b, 0.6f);
    EXPECT_FALSE(p.Fader().IsFading());
}

TEST(ShowNHideOpacityTest, AHideBlocksThePointerFromItsStartAndSwitchesTheObjectsOffAtItsEnd) {
    Prompt p(R"(, "_hideDuration": 0.25)");
    p.Fader().Hide(false);
    EXPECT_FALSE(p.Hand().raycastTarget);
    EXPECT_EQ(p.Hand().color.a, 0.5f);
    p.t.Frames(1, kDt);
    EXPECT_EQ(p.Hand().color.a, 0.0f);
    EXPECT_TRUE(p.Hand().Object().ActiveSelf()); // still on until the step after
    p.t.Frames(1, kDt);
    EXPECT_FALSE(p.Hand().Object().ActiveSelf());
    EXPECT_FALSE(p.Label().Object().ActiveSelf());
    EXPECT_EQ(p.Label().color.a, 0.0f);
}

TEST(ShowNHideOpacityTest, AnAnimatedHideDuringAShowIsIgnored) {
    Prompt p(R"(, "isHideOnStart": true)");
    p.Fader().Show(false);
    p.t.Frames(1, kDt);
    p.Fader().Hide(false);
    EXPECT_TRUE(p.Hand().raycastTarget); // the hide did not start
    EXPECT_THAT(p.Alphas(4), ElementsAre(0.5f, 0.75f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(p.Hand().Object().ActiveSelf());
}

TEST(ShowNHideOpacityTest, HideOnStartOnlyMakesTheContentTransparent) {
    Prompt p(R"(, "isHideOnStart": true)");
    EXPECT_EQ(p.Hand().color.a, 0.0f);
    EXPECT_EQ(p.Label().color.a, 0.0f);
    EXPECT_TRUE(p.Hand().raycastTarget);
    EXPECT_TRUE(p.Hand().Object().ActiveSelf());
    EXPECT_TRUE(p.Label().Object().ActiveSelf());
}

TEST(ShowNHideOpacityTest, AHideOnASwitchedOffPromptSwitchesItOnFirst) {
    Prompt p(R"(, "_hideDuration": 0.25)", false);
    p.Fader().Hide(false);
    EXPECT_TRUE(p.t.Object("Prompt").ActiveSelf());
    EXPECT_TRUE(p.Fader().IsFading());
    EXPECT_EQ(p.Hand().color.a, 0.5f);
}

TEST(ShowNHideOpacityTest, AnImageOnTheFadersOwnObjectGoesOffWithTheRest) {
    Prompt p(R"(, "_hideDuration": 0.25)", true, R"(["Prompt", "Prompt/Hand"])");
    p.Fader().Hide(false);
    p.t.Frames(3, kDt);
    EXPECT_FALSE(p.t.Object("Prompt").ActiveSelf());
    EXPECT_FALSE(p.Fader().IsFading());
    // Switched back on, the fader takes animated calls again.
    p.t.Object("Prompt").SetActive(true);
    p.Fader().Show(false);
    EXPECT_TRUE(p.Fader().IsFading());
}

TEST(ShowNHideOpacityTest, ZeroDurationsCompleteWithinTheCallAndOpacityIsClamped) {
    Prompt p(R"(, "_maxOpacity": 3, "_showDuration": 0, "_hideDuration": 0)");
    p.Fader().Hide(false);
    EXPECT_EQ(p.Hand().color.a, 0.0f);
    EXPECT_FALSE(p.Hand().Object().ActiveSelf());
    p.Fader().Show(false);
    EXPECT_EQ(p.Hand().color.a, 1.0f);
    EXPECT_TRUE(p.Hand().raycastTarget);
}

} // namespace
