// The lose screen's hint follows how the level was lost: the run's messages in a tiny
// scene, one row per way of losing, and the line the label ends up showing.
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/LoseHint.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "as the scene has it"},
        {"type": "LoseHint", "_text": "Hud/Hint"}]}]},
  {"name": "Flame"},
  {"name": "Rock", "components": [{"type": "Obstacle"}]},
  {"name": "Gap", "components": [{"type": "GapObstacle"}]},
  {"name": "Lantern", "components": [{"type": "Lantern"}]},
  {"name": "Trigger"},
  {"name": "High", "components": [{"type": "Finisher", "_currentDecayProgress": 1.05}]},
  {"name": "Low", "components": [{"type": "Finisher", "_currentDecayProgress": -0.01}]}
]})";

// One step of a loss: in which frame (counted from the run's start), what, from whom.
struct Step {
    int frame;
    enum { Hit, Out, Finish } what;
    const char* sender;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    LossCause cause;
};

class LoseHintTest : public ::testing::TestWithParam<Case> {};

TEST_P(LoseHintTest, TheHintNamesHowTheLevelWasLost) {
    TestEngine t;
    t.LoadScene(kScene);
    t.Frames(1);
    auto& bus = t.Get().Bus();
    // The object's own component (the obstacle, the finisher), else its transform.
    auto sender = [&](const char* name) -> ember::Component* {
        ember::GameObject& o = t.Object(name);
        if (o.Components().empty()) return &o.GetTransform();
        return o.Components().back().get();
    };
    int frame = 0;
    for (const Step& s : GetParam().steps) {
        while (frame < s.frame) {
            t.Frames(1);
            ++frame;
        }
        if (s.what == Step::Hit)
            bus.Publish(FireMessage(sender(s.sender), FireMessage::Type::DECREASE_FIRE, ember::Payload::Float(0.2f)));
        else if (s.what == Step::Out)
            bus.Publish(FireMessage(sender("Flame"), FireMessage::Type::FIRE_EXTINGUISHED));
        else
            bus.Publish(GameMessage(sender(s.sender), GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(false)));
    }
    const auto& hint = t.Find<ember::Text>("Hud/Hint");
    EXPECT_EQ(hint.GetText(), "as the scene has it") << "the hint changed before the screen showed";
    bus.Publish(GameMessage(sender("Trigger"), GameMessage::Type::FINISH_SCREEN_SHOW));
    const auto& lose = t.Find<LoseHint>("Hud/Hint");
    EXPECT_EQ(lose.Cause(), GetParam().cause);
    EXPECT_EQ(hint.GetText(), lose.HintFor(GetParam().cause));
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LoseHintTest,
    ::testing::Values(
        // Burned down: the last hit was long before the fire went out.
        Case{"BurnedOut", {{0, Step::Hit, "Rock"}, {50, Step::Out, ""}, {50, Step::Finish, "Trigger"}},
             LossCause::BurnedOut},
        // The rock's hit emptied the fire; the keeper noticed in the next frame.
        Case{"KnockedByRock", {{10, Step::Hit, "Rock"}, {11, Step::Out, ""}, {11, Step::Finish, "Trigger"}},
             LossCause::KnockedOut},
        // A lantern of another colour took the last of it, in the same frame.
        Case{"KnockedByLantern", {{10, Step::Hit, "Lantern"}, {10, Step::Out, ""}, {10, Step::Finish, "Trigger"}},
             LossCause::KnockedOut},
        // Nested deliveries can hear the extinction before the gap's hit.
        Case{"Gap", {{10, Step::Out, ""}, {10, Step::Finish, "Trigger"}, {10, Step::Hit, "Gap"}},
             LossCause::FellIntoGap},
        // A hit after the flame went out changes nothing.
        Case{"HitAfterOut", {{10, Step::Out, ""}, {10, Step::Finish, "Trigger"}, {12, Step::Hit, "Gap"}},
             LossCause::BurnedOut},
        Case{"TooHigh", {{10, Step::Finish, "High"}}, LossCause::LanternTooHigh},
        Case{"TooLow", {{10, Step::Finish, "Low"}}, LossCause::LanternTooLow}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LoseHint, AWinLeavesTheHintAlone) {
    TestEngine t;
    t.LoadScene(kScene);
    t.Frames(1);
    auto& bus = t.Get().Bus();
    ember::Component* high = t.Object("High").Components().back().get();
    bus.Publish(GameMessage(high, GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(true)));
    bus.Publish(GameMessage(high, GameMessage::Type::FINISH_SCREEN_SHOW));
    EXPECT_EQ(t.Find<ember::Text>("Hud/Hint").GetText(), "as the scene has it");
    EXPECT_EQ(t.Find<LoseHint>("Hud/Hint").Cause(), LossCause::None);
}

} // namespace
