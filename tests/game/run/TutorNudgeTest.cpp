// A tutorial prompt that is ignored asks again: it pops and ticks a few seconds after it
// appeared and every few seconds after that, at once on a swipe the other way, and not
// at all once the asked swipe came. Its backing follows the prompt's fade, dimmed.
#include "engine/physics/Collider.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/run/TutorNudge.hpp"
#include "game/run/TutorShow.hpp"
#include "RunFixture.hpp"

#include <gmock/gmock.h>

#include <algorithm>

namespace emberlane::test {
namespace {

// A prompt as the shipped prefab builds it: a label and a hand faded together, a
// backing the nudge keeps soft, a bumper for the pop.
std::string NudgeObjects(bool left) {
    return std::string(R"(,
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Prompt", "components": [
                {"type": "RectTransform", "size": [600, 200, 0]},
                {"type": "ShowNHideOpacity", "_texts": ["Canvas/Prompt/Label"], "_images": ["Canvas/Prompt/Hand"],
                 "_showDuration": 0.5, "_hideDuration": 0.5, "isHideOnStart": true},
                {"type": "Bumper", "_maxBumpScale1": 1.2, "_bumpStep": 0.16, "_bumpScaleUpDuration": 0.08,
                 "_bumpScaleDownDuration": 0.3},
                {"type": "TutorNudge", "_tutor": "Tutor", "_bumper": "Canvas/Prompt", "_hand": "Canvas/Prompt/Hand",
                 "_label": "Canvas/Prompt/Label", "_backing": "Canvas/Prompt/Backing", "_backingOpacity": 0.5,
                 "_nudgeAfter": 3, "_nudgeEvery": 3}], "children": [
                {"name": "Backing", "components": [{"type": "RectTransform", "size": [700, 300, 0]},
                    {"type": "Image", "sprite": "glow", "color": [0, 0, 0, 0]}]},
                {"name": "Label", "components": [{"type": "RectTransform", "size": [600, 100, 0]},
                    {"type": "Text", "text": "SWIPE"}]},
                {"name": "Hand", "components": [{"type": "RectTransform", "size": [100, 100, 0]},
                    {"type": "Image", "sprite": "round"}]}]}]},
        {"name": "Input", "components": [{"type": "InputManager"}]},
        {"name": "Tutor", "components": [
            {"type": "TutorShow", "_positioneer": "Runner", "_opacity": "Canvas/Prompt", "_leftSwipe": )") +
           (left ? "true" : "false") + R"(}]})";
}

struct NudgeWorld : RunWorld {
    explicit NudgeWorld(bool left = false) : RunWorld(Options(left)) {}
    static RunSceneOptions Options(bool left) {
        RunSceneOptions o;
        o.extraObjects = NudgeObjects(left);
        return o;
    }
    TutorNudge& Nudge() { return t.Find<TutorNudge>("Canvas/Prompt"); }
    int Ticks() {
        const auto& played = t.haptics.Played();
        return static_cast<int>(std::count(played.begin(), played.end(), ember::HapticPattern::Soft));
    }
    void Prompt() { t.Find<TutorShow>("Tutor").TriggerAction(*Lane(1).Object().GetComponent<ember::Collider>()); }
    float BiggestScaleOver(float seconds) {
        float biggest = 0;
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
            t.Frames(1);
            biggest = std::max(biggest, t.Object("Canvas/Prompt").GetTransform().LocalScale().x);
        }
        return biggest;
    }
};

TEST(TutorNudgeTest, AnIgnoredPromptPopsAndTicksAfterThreeSecondsAndEveryThreeAfter) {
    NudgeWorld w;
    w.Prompt();
    EXPECT_FLOAT_EQ(w.BiggestScaleOver(2.9f), 1.0f);
    EXPECT_EQ(w.Nudge().Nudges(), 0);
    EXPECT_GT(w.BiggestScaleOver(0.5f), 1.1f) << "no pop at 3 s";
    EXPECT_EQ(w.Nudge().Nudges(), 1);
    EXPECT_EQ(w.Ticks(), 1);
    w.t.Run(5.8f);
    EXPECT_EQ(w.Nudge().Nudges(), 3); // at 3, 6 and 9 s
    EXPECT_EQ(w.Ticks(), 3);
}

TEST(TutorNudgeTest, ASwipeTheOtherWayNudgesAtOnceAndTheAskedOneEndsTheNudges) {
    NudgeWorld w(true);
    w.Prompt();
    w.t.Run(1.0f);
    w.Swipe(0.2f); // right, while the prompt asks left: refused by the lock
    EXPECT_EQ(w.Nudge().Nudges(), 1);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 1);
    w.t.Run(2.5f); // the next nudge is due 3 s after that one, not at 3 s
    EXPECT_EQ(w.Nudge().Nudges(), 1);
    w.t.Run(1.0f);
    EXPECT_EQ(w.Nudge().Nudges(), 2);
    w.Swipe(-0.2f);
    w.t.Run(10.0f);
    EXPECT_EQ(w.Nudge().Nudges(), 2);
    EXPECT_EQ(w.Ticks(), 2);
}

TEST(TutorNudgeTest, AnAskedSwipeDuringTheFadeInStillHidesThePromptOnceTheFadeInIsOver) {
    NudgeWorld w;
    auto label = [&] { return w.t.Find<ember::Text>("Canvas/Prompt/Label").GetColor().a; };
    w.Prompt();
    w.t.Frames(5); // 0.1 s into the 0.5 s fade-in
    w.Swipe(0.2f);
    w.t.Run(0.3f);
    EXPECT_GT(label(), 0.5f); // the fade-in runs on: its hide was dropped
    w.t.Run(1.0f);
    EXPECT_FLOAT_EQ(label(), 0.0f);
    EXPECT_EQ(w.Nudge().Nudges(), 0);
}

TEST(TutorNudgeTest, AFlameThatGoesOutWhileThePromptWaitsEndsTheNudgesAndThePrompt) {
    NudgeWorld w;
    w.Start();
    w.Prompt();
    w.t.Run(1.0f);
    w.Extinguish();
    w.t.Run(8.0f);
    EXPECT_EQ(w.Nudge().Nudges(), 0);
    EXPECT_EQ(w.Ticks(), 0);
    EXPECT_FLOAT_EQ(w.t.Find<ember::Text>("Canvas/Prompt/Label").GetColor().a, 0.0f);
}

TEST(TutorNudgeTest, TheBackingFollowsThePromptsFadeAtItsOwnDimmerOpacity) {
    NudgeWorld w;
    auto backing = [&] { return w.t.Find<ember::Image>("Canvas/Prompt/Backing").GetColor().a; };
    w.t.Frames(2);
    EXPECT_FLOAT_EQ(backing(), 0.0f);
    w.Prompt();
    w.t.Run(1.0f);
    EXPECT_FLOAT_EQ(w.t.Find<ember::Text>("Canvas/Prompt/Label").GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(backing(), 0.5f);
    w.Swipe(0.2f);
    w.t.Run(1.0f);
    EXPECT_FLOAT_EQ(backing(), 0.0f);
    EXPECT_FALSE(w.t.Object("Canvas/Prompt/Backing").ActiveSelf()) << "the backing outlives the faded prompt";
}

} // namespace
} // namespace emberlane::test
