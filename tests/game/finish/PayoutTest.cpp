// The money paid out at the end of a won level, with the game's HUD and finishing
// screen: half a second after the screen is asked for, the counter's coins leave one by
// one, evenly spread, the label counts down to 0, and every coin lands on the skin
// progress view and bumps it.
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/FlyingObject.hpp"
#include "game/ui/ScreenPoint.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Flow", "components": [{"type": "VariablesSaver"}]},
  {"name": "Sender"},
  {"name": "Start", "components": [{"type": "StartButton"}]},
  {"prefab": "hud", "name": "HUD", "overrides": {"MoneyScreen/Money/Count": {"MoneyCounter": {"_currentMoney": 12}, "Text": {"text": "12"}}}},
  {"prefab": "finishing_screen", "name": "Finishing Screen"}
]})";

struct Flight {
    bool launch;
    bool remove;
    double time;
    ember::Vec3 to;
    bool bumping; // the destination bumps as the coin lands
};

TEST(PayoutTest, AWinPaysTheCoinsOutOntoTheSkinProgress) {
    TestEngine t;
    t.LoadScene(kScene);
    t.Frames(1);
    const std::string skins = "Finishing Screen/Win/Panel/Skins";
    std::vector<Flight> flights;
    FlyingObject::flightObserver = [&](const FlyingObject&, FlyingObject::FlightPhase phase, ember::Vec3, ember::Vec3 to,
                                       bool isRemove) {
        flights.push_back({phase == FlyingObject::FlightPhase::Launch, isRemove, t.Get().Time().time, to,
                           t.Find<Bumper>(skins).IsBumping()});
    };
    std::vector<std::string> labels;
    auto& bus = t.Get().Bus();
    bus.Publish(GameMessage(&t.Object("Sender").GetTransform(), GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(true)));
    t.Frames(5);
    const double shown = t.Get().Time().time;
    bus.Publish(GameMessage(&t.Object("Sender").GetTransform(), GameMessage::Type::FINISH_SCREEN_SHOW));
    for (int i = 0; i < 250; ++i) {
        t.Frames(1);
        const std::string& text = t.Find<ember::Text>("HUD/MoneyScreen/Money/Count").GetText();
        if (labels.empty() || labels.back() != text) labels.push_back(text);
    }
    FlyingObject::flightObserver = nullptr;

    std::vector<double> launches;
    int landed = 0;
    for (const Flight& f : flights) {
        EXPECT_TRUE(f.remove) << "paid-out coins take money";
        if (f.launch) {
            launches.push_back(f.time);
            continue;
        }
        ++landed;
        EXPECT_TRUE(f.bumping) << "the skin progress bumps as a coin lands";
    }
    ASSERT_EQ(launches.size(), 12u);
    EXPECT_EQ(landed, 12);
    EXPECT_NEAR(launches.front() - shown, 0.5, 0.021) << "half a second after the screen is asked for";
    for (std::size_t i = 1; i < launches.size(); ++i) EXPECT_NEAR(launches[i] - launches[i - 1], 0.125, 0.021) << i;
    // The win screen is in by the first launch: every coin goes to where the view stands.
    const ember::Vec3 target = ScreenPointOf(t.Object(skins));
    for (const Flight& f : flights) {
        if (f.launch) continue;
        EXPECT_NEAR(f.to.x, target.x, 1e-3f);
        EXPECT_NEAR(f.to.y, target.y, 1e-3f);
    }
    EXPECT_EQ(labels.front(), "12");
    EXPECT_EQ(labels.back(), "0");
    EXPECT_EQ(labels.size(), 13u) << "one less at each departure";
}

} // namespace
