// The fire bar and the rage visuals, through a small scene with a fire keeper: the bar
// shows the value from the keeper's first frame and follows it once a frame; one pulse
// at a time, which leaves the bar where it was; the speed lines stop at the finish, the
// background's spin only at the end of rage; rage messages from others change nothing.
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/Slider.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireBar.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/track/Lantern.hpp"
#include "game/ui/SpinningImage.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <algorithm>

#include <string>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

constexpr float kDt = 0.125f;

struct Rage {
    TestEngine t;
    explicit Rage(const std::string& barFields = R"(, "_maxScale": 1.2, "_scaleStep": 0.8)") {
        t.LoadScene(R"({"objects": [
          {"name": "Flame", "components": [{"type": "FireKeeper", "_startFireValue": 0.6, "_fireDecaySpeed": 0,
             "_fireTransform": "Flame/Visual", "_rageFire": "Flame/Rage"}],
           "children": [{"name": "Visual"}, {"name": "Rage", "active": false}]},
          {"name": "Lantern", "components": [{"type": "Lantern"}]},
          {"name": "Bystander", "components": [{"type": "Lantern"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"},
               {"type": "FireBar", "_slider": "Canvas/Bar")" + barFields + R"(}]},
            {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image"},
               {"type": "SpinningImage", "_originScale": 1, "_maxScale": 1.5, "_scaleStep": 0.1},
               {"type": "RageBackground", "_spin": "Canvas/Back"}]}]},
          {"name": "Lines", "components": [{"type": "ParticleEffect", "looping": true, "rate": 20},
             {"type": "SpeedLineFx", "_speedLineFx": "Lines"}]}]})");
        t.Frames(1, kDt);
    }
    FireKeeper& Keeper() { return t.Find<FireKeeper>("Flame"); }
    FireBar& Bar() { return t.Find<FireBar>("Canvas/Bar"); }
    float Slider() { return t.Find<ember::Slider>("Canvas/Bar").Value(); }
    float BarX() { return t.Object("Canvas/Bar").GetTransform().LocalScale().x; }
    bool Lines() { return t.Find<ember::ParticleEffect>("Lines").IsPlaying(); }
    bool Spinning() { return t.Find<SpinningImage>("Canvas/Back").IsSpinning(); }
    void Fire(FireMessage::Type type, ember::Component* sender) { t.Get().Bus().Publish(FireMessage(sender, type)); }
    void RageStart() { Fire(FireMessage::Type::RAGE_START, &Keeper()); }
    void RageEnd() { Fire(FireMessage::Type::RAGE_END, &Keeper()); }
};

TEST(FireBarTest, TheBarShowsTheFireFromTheKeepersFirstFrameAndFollowsItEachFrame) {
    Rage r;
    EXPECT_FLOAT_EQ(r.Slider(), 0.6f); // before any run
    r.t.Get().Bus().Publish(
        FireMessage(&r.t.Find<Lantern>("Lantern"), FireMessage::Type::INCREASE_FIRE, ember::Payload::Float(0.2f)));
    EXPECT_FLOAT_EQ(r.Slider(), 0.6f); // polled at the frame's check, not on the change
    r.t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(r.Slider(), 0.8f);
}

TEST(FireBarTest, OnePulseAtATimeAndTheBarKeepsItsSizeWhenRageEnds) {
    Rage r;
    r.RageStart();
    EXPECT_TRUE(r.Bar().IsRaging());
    EXPECT_FLOAT_EQ(r.BarX(), 1.1f);
    r.RageStart(); // a second start while the pulse runs changes nothing
    r.t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(r.BarX(), 1.2f);
    // Rage ends and begins again within the frame: a new pulse replaces the old one,
    // growing first from where the bar is, and only it scales the bar.
    r.RageEnd();
    r.RageStart();
    EXPECT_FLOAT_EQ(r.BarX(), 1.3f); // past the maximum: it turns back next
    r.t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(r.BarX(), 1.2f);
    r.t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(r.BarX(), 1.1f);
    r.RageEnd();
    r.t.Frames(3, kDt);
    EXPECT_FALSE(r.Bar().IsRaging());
    EXPECT_FLOAT_EQ(r.BarX(), 1.1f); // left larger than normal
    EXPECT_EQ(r.Bar().OriginScale(), 1.0f);
    // The next rage grows first, from there.
    r.RageStart();
    EXPECT_FLOAT_EQ(r.BarX(), 1.2f);
}

TEST(FireBarTest, ThePulseTurnsAtTheRestScaleAsAtTheMaximum) {
    // 0.1 a frame between 1 and 1.2: it never falls more than one step below rest, and
    // grows again from there.
    Rage r;
    r.RageStart();
    float lowest = r.BarX(), highest = r.BarX();
    int turnsUp = 0;
    float before = r.BarX();
    for (int i = 0; i < 40; ++i) {
        r.t.Frames(1, kDt);
        const float x = r.BarX();
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        if (x > before && i > 0 && before <= 1.0f + 1e-4f) ++turnsUp;
        before = x;
    }
    EXPECT_GE(lowest, 1.0f - 0.1f - 1e-4f);
    EXPECT_LE(highest, 1.2f + 0.1f + 1e-4f);
    EXPECT_GE(turnsUp, 3) << "it keeps pulsing between rest and the maximum";
}

TEST(FireBarTest, AZeroStepPulseRunsWithoutChangingTheSize) {
    Rage r(R"(, "_maxScale": 1.2)");
    r.RageStart();
    r.t.Frames(4, kDt);
    EXPECT_TRUE(r.Bar().IsRaging());
    EXPECT_EQ(r.BarX(), 1.0f);
}

TEST(FireBarTest, TheFinishStopsTheSpeedLinesButNotTheSpin) {
    for (GameMessage::Type finish : {GameMessage::Type::FINISH_GAME_START, GameMessage::Type::FINISH_GAME_FINISH}) {
        Rage r;
        r.RageStart();
        EXPECT_TRUE(r.Lines());
        EXPECT_TRUE(r.Spinning());
        r.t.Get().Bus().Publish(GameMessage(nullptr, finish, ember::Payload::Bool(true)));
        EXPECT_FALSE(r.Lines());
        EXPECT_TRUE(r.Spinning());
        r.RageEnd();
        EXPECT_FALSE(r.Spinning());
    }
}

TEST(FireBarTest, RageMessagesFromOthersThanTheKeeperAreIgnored) {
    Rage r;
    r.Fire(FireMessage::Type::RAGE_START, &r.t.Find<Lantern>("Bystander"));
    r.Fire(FireMessage::Type::RAGE_START, nullptr);
    r.t.Frames(2, kDt);
    EXPECT_FALSE(r.Bar().IsRaging());
    EXPECT_FALSE(r.Lines());
    EXPECT_FALSE(r.Spinning());
    EXPECT_EQ(r.BarX(), 1.0f);
}

} // namespace
