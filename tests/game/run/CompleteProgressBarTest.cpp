// The run progress bar in a small scene: a finish that announces itself from its first
// frame (as the finish trigger does), a flame moved by hand, and a slider from 0 to 1.
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/Slider.hpp"
#include "game/core/Messages.hpp"
#include "game/run/CompleteProgressBar.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

using namespace emberlane;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

// Stands in for the finish trigger: tells where the track ends from its first frame.
class ProgressTestFinish final : public ember::Component {
    EMBER_COMPONENT(ProgressTestFinish)
protected:
    // The finish stands before the bar in the scene, so this runs before the bar's own first
    // frame. The bar can only hear it if it subscribed earlier, while the scene was being loaded.
    void Start() override {
        ember::Bus().Publish(CompletionProgressMessage(this, CompletionProgressMessage::Type::END_POSITION,
                                                       ember::Payload::Object(GetTransform())));
    }
};
// Makes the class known by name, so that the scene text below can create it through its "type".
EMBER_REGISTER_COMPONENT(ProgressTestFinish);

// The slider begins at 0.3, so a bar that was never written can be told from one that was set to
// 0.
std::string BarScene(Vec3 finish) {
    auto v = [](Vec3 p) {
        return std::string("[").append(std::to_string(p.x)).append(", ").append(std::to_string(p.y)).append(", ")
            .append(std::to_string(p.z)).append("]");
    };
    // The finish comes first, so its first frame runs before the bar's.
    return R"({ "name": "Progress", "objects": [
      { "name": "Finish", "position": )" + v(finish) + R"(, "components": [ { "type": "ProgressTestFinish" } ] },
      { "name": "Flame", "position": [0, 0, 10] },
      { "name": "HUD", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Bar", "components": [
          { "type": "RectTransform" },
          { "type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.3 },
          { "type": "CompleteProgressBar", "_slider": "HUD/Bar" } ] } ] } ] })";
}

struct Bar {
    TestEngine t;
    // With the flame at z = 10 the default finish is 100 units away, so on the track itself the
    // bar's value is (z - 10) / 100.
    void Load(Vec3 finish = {0, 0, 110}) {
        t.LoadScene(BarScene(finish));
        t.Frames(1);
    }
    ember::Transform& Flame() { return t.Object("Flame").GetTransform(); }
    float Value() { return t.Find<ember::Slider>("HUD/Bar").Value(); }
    // The payload is the flame's transform itself. The bar takes the start from where it is now
    // and follows it from then on.
    void StartRun() {
        t.Get().Bus().Publish(CompletionProgressMessage(&Flame(), CompletionProgressMessage::Type::PLAYER_TRANSFORM,
                                                        ember::Payload::Object(Flame())));
    }
    void Finish(bool won) {
        t.Get().Bus().Publish(GameMessage(&Flame(), GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won)));
    }
    // The frame is needed because the bar reads the flame's position when it updates, not when the
    // flame is moved.
    float After(Vec3 flame) {
        Flame().SetPosition(flame);
        t.Frames(1);
        return Value();
    }
};

TEST(CompleteProgressBarTest, TheFinishHeardAtTheFirstFrameAndTheStartAtTheRunsStart) {
    Bar b;
    b.Load();
    EXPECT_EQ(b.t.Find<CompleteProgressBar>("HUD/Bar").EndPosition(), (Vec3{0, 0, 110}));
    b.t.Frames(5);
    EXPECT_FLOAT_EQ(b.Value(), 0.3f) << "the scene's value until the run starts";
    b.StartRun();
    // No frame has run since the message, so the start position is taken on receipt.
    EXPECT_EQ(b.t.Find<CompleteProgressBar>("HUD/Bar").StartPosition(), (Vec3{0, 0, 10}));
}

TEST(CompleteProgressBarTest, TheBarShowsTheStraightLineShareOfTheWay) {
    Bar b;
    struct Case {
        const char* what;
        Vec3 flame;
        float value;
    };
    // The value is the distance from the start divided by 100. A step of 1.6 to the side gives
    // 0.016, and (30, 0, 50) is 30 across and 40 along, so 50 away and 0.5. The point (-80, 0,
    // -80) is about 120.4 away, and the slider cuts 1.204 down to 1.
    const Case cases[] = {
        {"at the start", {0, 0, 10}, 0},
        {"a quarter of the way", {0, 0, 35}, 0.25f},
        {"half way", {0, 0, 60}, 0.5f},
        {"a lane aside without advancing grows slightly", {1.6f, 0, 10}, 0.016f},
        {"straight-line distance, not along the track", {30, 0, 50}, 0.5f},
        {"at the finish", {0, 0, 110}, 1},
        {"past the finish the slider holds its maximum", {0, 0, 150}, 1},
        {"away from the finish at an angle, above 1 too", {-80, 0, -80}, 1},
        {"back near the start", {0, 0, 20}, 0.1f},
    };
    b.Load();
    b.StartRun();
    // All cases run on one bar in this order, so the last one also shows that the value can fall
    // again from 1 to 0.1.
    for (const Case& c : cases) EXPECT_NEAR(b.After(c.flame), c.value, 1e-5f) << c.what;
}

TEST(CompleteProgressBarTest, TheFinishOfTheLevelFreezesTheBarForGood) {
    for (const bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        Bar b;
        b.Load();
        b.StartRun();
        EXPECT_NEAR(b.After({0, 0, 60}), 0.5f, 1e-5f);
        b.Finish(won);
        // A bar that still followed the flame would show 0.75 here.
        EXPECT_NEAR(b.After({0, 0, 85}), 0.5f, 1e-5f) << "keeps the value it had";
        b.StartRun(); // a late start would add to a disposed bag and end at once
        // A bar that had started again at z = 85 would show 15 / 25 = 0.6.
        EXPECT_NEAR(b.After({0, 0, 100}), 0.5f, 1e-5f);
    }
}

TEST(CompleteProgressBarTest, AFinishOnTheStartLeavesTheBarAsItIs) {
    Bar b;
    // The finish lies on the flame, so the length to divide by is 0.
    b.Load({0, 0, 10});
    b.StartRun();
    // Two units over a length of 0 would be infinite, and 0 / 0 at the start itself would be NaN.
    // The bar leaves the slider alone instead, so the scene's 0.3 stays.
    const float v = b.After({0, 0, 12});
    EXPECT_FLOAT_EQ(v, 0.3f);
    EXPECT_FALSE(std::isnan(v));
}

TEST(CompleteProgressBarTest, AFlameDestroyedDuringTheRunLeavesTheLastValue) {
    Bar b;
    b.Load();
    b.StartRun();
    EXPECT_NEAR(b.After({0, 0, 35}), 0.25f, 1e-5f);
    // The bar was following this transform, so in the frames after it is destroyed the bar has to
    // notice the loss and neither read it nor fall back to 0.
    b.t.Scene().Destroy(b.t.Object("Flame"));
    b.t.Frames(3);
    EXPECT_NEAR(b.Value(), 0.25f, 1e-5f);
}

} // namespace
