// The fire keeper through a small scene: a flame with its visuals, a lantern, an
// obstacle and a bystander as senders. Messages are published straight onto the bus so
// each rule of the fire value is seen on its own.
#include "engine/reactive/ReactiveFloat.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/Obstacle.hpp"
#include "game/ui/Bumper.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::Payload;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

// Expected numbers below are counted in steps of this size: a decay of 0.5 costs 0.01 per frame,
// and fifty frames make one second.
constexpr float kDt = 0.02f;

// Tests brace-initialise this in field order, so {0.5f, 0} sets the start value and the decay and
// leaves the scales at 0.3 and 3; a new field belongs at the end.
struct KeeperSetup {
    float start = 0.5f;
    float decay = 0.5f;
    float minScale = 0.3f;
    float maxScale = 3.0f;
};

std::string KeeperScene(const KeeperSetup& s) {
    return R"({ "name": "Fire", "objects": [
      { "name": "Flame", "components": [
          { "type": "FireKeeper", "_startFireValue": )" + std::to_string(s.start) +
           R"(, "_fireDecaySpeed": )" + std::to_string(s.decay) + R"(, "_minScale": )" + std::to_string(s.minScale) +
           R"(, "_maxScale": )" + std::to_string(s.maxScale) + R"(,
            "_fireTransform": "Flame/Visual", "_rageFire": "Flame/Rage", "_decreaseFX": "Flame/Smoke" },
          { "type": "Bumper", "_bumpScaleUpDuration": 0.1, "_bumpScaleDownDuration": 0.1,
            "_upCurve": "linear", "_downCurve": "linear" } ],
        "children": [
          { "name": "Visual" },
          { "name": "Rage", "active": false },
          { "name": "Smoke", "components": [ { "type": "ParticleEffect" } ] } ] },
      { "name": "Lantern", "components": [ { "type": "Lantern" } ] },
      { "name": "Rock", "components": [ { "type": "Obstacle" } ] },
      { "name": "Bystander" } ] })";
}

struct FireKeeperTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> heard; // fire and progress messages, by type name
    std::vector<std::string> own;   // those the keeper published
    std::vector<float> valueAtRageEnd;
    ember::SubscriptionBag listening;

    FireKeeper& Keeper() { return t.Find<FireKeeper>("Flame"); }
    float Value() { return Keeper().Value(); }
    // Every object here has a transform, so even Bystander, which lists no components, can be a
    // sender. The keeper still tells a lantern from a rock, because it looks at what the sender's
    // object carries.
    ember::Component& Sender(const char* path) { return t.Object(path).GetTransform(); }

    // Both message kinds go into the one heard list in order of arrival, so tests can check the
    // order across them. Subscribing comes before the load because the keeper publishes during its
    // first frame.
    void Load(const KeeperSetup& s) {
        auto& bus = t.Get().Bus();
        bus.Receive<FireMessage>()
            .Subscribe([this](const FireMessage& m) {
                if (m.type == FireMessage::Type::RAGE_END) valueAtRageEnd.push_back(Value());
                heard.emplace_back(m.TypeName());
                if (SenderCarries<FireKeeper>(m)) own.emplace_back(m.TypeName());
            })
            .AddTo(listening);
        bus.Receive<CompletionProgressMessage>()
            .Subscribe([this](const CompletionProgressMessage& m) {
                heard.emplace_back(m.TypeName());
                if (SenderCarries<FireKeeper>(m)) own.emplace_back(m.TypeName());
            })
            .AddTo(listening);
        t.LoadScene(KeeperScene(s));
        t.Frames(1, kDt); // first frame: the keeper sets itself up
    }
    void StartGame() { t.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::START_GAME)); }
    void FinishStart() { t.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::FINISH_GAME_START)); }
    // Publish delivers before it returns, so a test may read the new fire value on the next line
    // without running a frame.
    void Fire(const char* sender, FireMessage::Type type, float amount) {
        t.Get().Bus().Publish(FireMessage(&Sender(sender), type, Payload::Float(amount)));
    }
    void Increase(float amount) { Fire("Lantern", FireMessage::Type::INCREASE_FIRE, amount); }
    void Decrease(float amount) { Fire("Rock", FireMessage::Type::DECREASE_FIRE, amount); }
    const std::vector<std::string>& Own() const { return own; }
    int Count(std::string_view type) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), type));
    }
    // Steps frames until `type` is heard, at most `limit` frames; returns the frames run.
    int RunUntil(std::string_view type, int limit = 2000) {
        // Count covers all that was heard since Load, so a type heard earlier makes this return
        // after a single frame. Callers assert a result above 0, because -1 means the limit ran
        // out.
        for (int i = 1; i <= limit; ++i) {
            t.Frames(1, kDt);
            if (Count(type) > 0) return i;
        }
        return -1;
    }
};

struct LookCase {
    KeeperSetup setup;
    float value;
    float scale;
};

class FireKeeperLook : public FireKeeperTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(FireKeeperLook, ClampsTheStartValueAndScalesTheVisualBetweenMinAndMax) {
    Load(GetParam().setup);
    EXPECT_FLOAT_EQ(Value(), GetParam().value);
    EXPECT_NEAR(Keeper().CurrentScale(), GetParam().scale, 1e-5);
    EXPECT_NEAR(t.Object("Flame/Visual").GetTransform().LocalScale().y, GetParam().scale, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FireKeeperLook,
                         ::testing::Values(LookCase{{0.5f, 0, 0.3f, 3}, 0.5f, 1.65f},
                                           LookCase{{0.25f, 0, 0.3f, 3}, 0.25f, 0.975f},
                                           LookCase{{-0.4f, 0, 0.3f, 3}, 0.0f, 0.3f},
                                           LookCase{{0.5f, 0, 1, 2}, 0.5f, 1.5f},
                                           LookCase{{1.7f, 0, 0.3f, 3}, 1.0f, 3.0f}));

TEST_F(FireKeeperTest, IncreasesAndDecreasesAreClampedIntoZeroToOne) {
    Load({0.5f, 0});
    // 0.5 - 0.8 is stored as 0, not -0.3, so the increases start from 0: 0.7, then 1.3 cut to 1. A
    // value kept below zero would swallow part of the next increase.
    Decrease(0.8f);
    EXPECT_EQ(Value(), 0.0f);
    EXPECT_NEAR(Keeper().CurrentScale(), 0.3f, 1e-6);
    Increase(0.7f);
    Increase(0.6f);
    EXPECT_EQ(Value(), 1.0f);
    EXPECT_NEAR(Keeper().CurrentScale(), 3.0f, 1e-6);
}

TEST_F(FireKeeperTest, PublishesItsFireValueAtTheFirstFrameAsTheReactiveFloat) {
    ember::ReactiveFloat* published = nullptr;
    t.Get()
        .Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::SUBSCRIBE_FIRE; })
        .Subscribe([&](const FireMessage& m) { published = m.data.As<ember::ReactiveFloat>(); })
        .AddTo(listening);
    Load({0.5f, 0});
    // Addresses are compared: listeners get the keeper's own float, not a copy, and so can follow
    // its later changes.
    ASSERT_EQ(published, &Keeper().FireValue());
    EXPECT_THAT(heard, ElementsAre("SUBSCRIBE_FIRE"));
}

TEST_F(FireKeeperTest, AStartValueOfOneStartsRageBeforeTheValueIsPublishedAndBurnsBeforeTheRun) {
    Load({1.0f, 0.5f});
    EXPECT_THAT(heard, ElementsAre("RAGE_START", "SUBSCRIBE_FIRE"));
    EXPECT_TRUE(Keeper().IsRage());
    const float before = Value();
    // The rage routine has already taken a step inside the first frame, so the value is below 1 by
    // the time Load returns.
    EXPECT_LT(before, 1.0f);
    t.Frames(1, kDt);
    // Before the run only the rage routine burns, at the plain decay: 0.5 * 0.02 = 0.01 per frame,
    // half the rate of a rage during the run.
    EXPECT_NEAR(before - Value(), 0.5f * kDt, 1e-6);
}

TEST_F(FireKeeperTest, StartGameStartsTheBurnAndPublishesTheFlameTransform) {
    ember::Transform* flame = nullptr;
    t.Get()
        .Bus()
        .Receive<CompletionProgressMessage>()
        .Subscribe([&](const CompletionProgressMessage& m) { flame = m.data.As<ember::Transform>(); })
        .AddTo(listening);
    Load({0.5f, 0.5f});
    t.Frames(10, kDt);
    EXPECT_FLOAT_EQ(Value(), 0.5f) << "waiting: nothing burns before the run";
    StartGame();
    EXPECT_EQ(flame, &t.Object("Flame").GetTransform());
    t.Frames(10, kDt);
    EXPECT_NEAR(Value(), 0.5f - 10 * 0.5f * kDt, 1e-5);
}

TEST_F(FireKeeperTest, RageStartsAtExactlyOneNotJustBelowAndNeverTwice) {
    Load({0.5f, 0});
    // 0.5 + 0.49 stops just short of the threshold; the next increase gives 1.09, which is clamped
    // to 1 and so meets it exactly.
    Increase(0.49f);
    EXPECT_FLOAT_EQ(Value(), 0.99f);
    EXPECT_EQ(Count("RAGE_START"), 0);
    EXPECT_FALSE(Keeper().IsRage());
    EXPECT_FALSE(t.Object("Flame/Rage").ActiveSelf());

    Increase(0.1f);
    EXPECT_EQ(Value(), 1.0f);
    EXPECT_EQ(Count("RAGE_START"), 1);
    EXPECT_TRUE(Keeper().IsRage());
    EXPECT_TRUE(t.Object("Flame/Rage").ActiveSelf());
    EXPECT_FALSE(t.Object("Flame/Visual").ActiveSelf());

    // Decay is 0, so the value stays at 1 through these frames and both further increases hit the
    // ceiling again; a rage already running must not be started anew.
    t.Frames(3, kDt);
    Increase(0.5f);
    Increase(0.5f);
    EXPECT_EQ(Value(), 1.0f);
    EXPECT_EQ(Count("RAGE_START"), 1);
}

TEST_F(FireKeeperTest, RageBurnsTwiceAsFastAndEndsAtOneHalfWithRageEnd) {
    const float decay = 0.5f;
    Load({0.5f, decay});
    StartGame();
    const float calmBefore = Value();
    t.Frames(5, kDt);
    const float calmDrop = calmBefore - Value();
    EXPECT_NEAR(calmDrop, 5 * decay * kDt, 1e-5);

    Increase(1.0f);
    ASSERT_TRUE(Keeper().IsRage());
    // The calm burn above cost 5 * 0.5 * 0.02 = 0.05. In rage the normal decay and the rage
    // routine each take their share, so the same five frames cost 0.1.
    const float rageBefore = Value();
    t.Frames(5, kDt);
    EXPECT_NEAR(rageBefore - Value(), 2 * calmDrop, 1e-5);

    ASSERT_GT(RunUntil("RAGE_END"), 0);
    EXPECT_EQ(Count("RAGE_END"), 1);
    ASSERT_EQ(valueAtRageEnd.size(), 1u);
    EXPECT_LE(valueAtRageEnd[0], 0.5f);
    // A raging frame takes 0.02, so a rage that ends on the first step to reach one half leaves a
    // value of about 0.48 or more.
    EXPECT_GT(valueAtRageEnd[0], 0.5f - 2 * decay * kDt - 1e-6f) << "ends as soon as it reaches one half";
    EXPECT_FALSE(Keeper().IsRage());
    EXPECT_FALSE(t.Object("Flame/Rage").ActiveSelf());
    EXPECT_TRUE(t.Object("Flame/Visual").ActiveSelf());

    const float after = Value();
    t.Frames(5, kDt);
    EXPECT_NEAR(after - Value(), calmDrop, 1e-5) << "back to the normal burn";
    EXPECT_EQ(Count("RAGE_START"), 1);
    EXPECT_EQ(Count("RAGE_END"), 1);
}

TEST_F(FireKeeperTest, ExtinctionIsPublishedOnceAndShrinksTheFlameObjectOverOneSecond) {
    Load({0.1f, 1.0f});
    ember::Transform& flame = t.Object("Flame").GetTransform();
    StartGame();
    ASSERT_GT(RunUntil("FIRE_EXTINGUISHED"), 0);
    EXPECT_EQ(Value(), 0.0f);
    EXPECT_NEAR(Keeper().CurrentScale(), 0.3f, 1e-6) << "the visual takes the minimum scale";
    // The shrink starts in the frame of the extinction; it is linear, so half a second
    // later the flame is at half its size, and after one second it is gone.
    EXPECT_LT(flame.LocalScale().x, 1.0f);
    // The extinction frame already made one step, so 24 more make 25 steps of 0.02, half a second.
    // The next 26 bring the count to 51, one past the full second, so a rounding error in the
    // summed time cannot leave a remainder.
    t.Frames(24, kDt);
    EXPECT_NEAR(flame.LocalScale().x, 0.5f, 1e-4f);
    EXPECT_NEAR(flame.LocalScale().y, flame.LocalScale().x, 1e-6);
    t.Frames(26, kDt);
    EXPECT_EQ(flame.LocalScale(), ember::Vec3(0, 0, 0));
    t.Frames(50, kDt);
    EXPECT_EQ(flame.LocalScale(), ember::Vec3(0, 0, 0));
    EXPECT_EQ(Count("FIRE_EXTINGUISHED"), 1);
}

// A routine started inside a frame takes exactly one step there, then one per frame.
TEST_F(FireKeeperTest, TheShrinkTakesOneStepPerFrame) {
    Load({0.1f, 1.0f});
    ember::Transform& flame = t.Object("Flame").GetTransform();
    StartGame();
    ASSERT_GT(RunUntil("FIRE_EXTINGUISHED"), 0);
    EXPECT_NEAR(flame.LocalScale().x, 1.0f - kDt, 1e-4) << "one step in the frame of the extinction";
    t.Frames(24, kDt);
    EXPECT_NEAR(flame.LocalScale().x, 0.5f, 1e-4);
}

TEST_F(FireKeeperTest, ADecreaseToZeroIsDeclaredByTheNextDecayStepNotByTheDecrease) {
    Load({0.5f, 0.01f});
    // 0.5 - 0.9 is clamped to 0 at once, but the extinction is declared by a decay step of the
    // normal burn, and none runs before START_GAME.
    Decrease(0.9f);
    t.Frames(20, kDt);
    EXPECT_EQ(Value(), 0.0f);
    EXPECT_EQ(Count("FIRE_EXTINGUISHED"), 0) << "waiting: no decay step, no extinction";

    StartGame();
    Decrease(0.9f);
    EXPECT_EQ(Count("FIRE_EXTINGUISHED"), 0);
    t.Frames(1, kDt);
    EXPECT_EQ(Count("FIRE_EXTINGUISHED"), 1);
}

TEST_F(FireKeeperTest, AfterTheFinishStartsOnlyTheRageRoutineBurns) {
    const float decay = 0.5f;
    Load({0.5f, decay});
    StartGame();
    Increase(1.0f);
    // The finish stops the normal decay but leaves the rage routine running, so five frames cost
    // 0.05 instead of 0.1.
    FinishStart();
    const float before = Value();
    t.Frames(5, kDt);
    EXPECT_NEAR(before - Value(), 5 * decay * kDt, 1e-5) << "the rage routine's decay alone";

    ASSERT_GT(RunUntil("RAGE_END"), 0);
    // With the rage over as well no routine is left to burn, so after twenty frames the value must
    // be identical, not merely close.
    const float settled = Value();
    t.Frames(20, kDt);
    EXPECT_EQ(Value(), settled) << "stopped: nothing burns any more";

    // Decreases still count after the finish and bring the value to 0, but with no decay step left
    // the extinction is not declared.
    Decrease(1.0f);
    t.Frames(20, kDt);
    EXPECT_EQ(Value(), 0.0f);
    EXPECT_EQ(Count("FIRE_EXTINGUISHED"), 0);
}

TEST_F(FireKeeperTest, ATotalLossDuringRageEndsRageAndExtinguishesAtTheNextFrame) {
    Load({0.5f, 0.1f});
    StartGame();
    Increase(1.0f);
    Decrease(1.0f);
    // Nothing is published inside the decrease itself. The Lantern and Rock messages are in heard
    // but not in own, so this list shows the keeper's side alone.
    EXPECT_THAT(Own(), ElementsAre("SUBSCRIBE_FIRE", "PLAYER_TRANSFORM", "RAGE_START"));
    t.Frames(1, kDt);
    // Within the one frame the extinction is declared first, and only then does the rage, now far
    // below one half, end.
    EXPECT_THAT(Own(), ElementsAre("SUBSCRIBE_FIRE", "PLAYER_TRANSFORM", "RAGE_START", "FIRE_EXTINGUISHED", "RAGE_END"));
}

TEST_F(FireKeeperTest, ALevelUnloadedDuringRagePublishesNoRageEnd) {
    Load({0.9f, 0.1f});
    StartGame();
    Increase(0.5f);
    ASSERT_TRUE(Keeper().IsRage());
    t.LoadScene(R"({ "name": "Next", "objects": [ { "name": "Empty" } ] })");
    // During the run rage burns 0.2 per second, so falling from 1 to one half would take 2.5
    // seconds; these 200 frames are 4 seconds, long enough for a routine that outlived its scene
    // to be heard.
    t.Frames(200, kDt);
    EXPECT_EQ(Count("RAGE_END"), 0);
    EXPECT_EQ(Count("FIRE_EXTINGUISHED"), 0);
}

TEST_F(FireKeeperTest, ARageWhoseFlameVisualIsGoneEndsWithoutRageEnd) {
    Load({0.9f, 0.1f});
    Increase(0.5f);
    t.Scene().Destroy(t.Object("Flame/Visual"));
    t.Frames(200, kDt);
    EXPECT_EQ(Count("RAGE_END"), 0);
}

struct SenderCase {
    const char* sender;
    FireMessage::Type type;
    float change;
};

class FireKeeperSenders : public FireKeeperTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(FireKeeperSenders, AcceptsIncreasesFromLanternsAndDecreasesFromLanternsAndObstaclesOnly) {
    Load({0.5f, 0});
    Fire(GetParam().sender, GetParam().type, 0.2f);
    EXPECT_NEAR(Value(), 0.5f + GetParam().change, 1e-6);
}

// A change of 0 marks a sender the keeper ignores. Rock is the telling case: its decrease counts
// but its increase does not.
INSTANTIATE_TEST_SUITE_P(Cases, FireKeeperSenders,
                         ::testing::Values(SenderCase{"Lantern", FireMessage::Type::INCREASE_FIRE, 0.2f},
                                           SenderCase{"Rock", FireMessage::Type::INCREASE_FIRE, 0},
                                           SenderCase{"Bystander", FireMessage::Type::INCREASE_FIRE, 0},
                                           SenderCase{"Lantern", FireMessage::Type::DECREASE_FIRE, -0.2f},
                                           SenderCase{"Rock", FireMessage::Type::DECREASE_FIRE, -0.2f},
                                           SenderCase{"Bystander", FireMessage::Type::DECREASE_FIRE, 0}));

TEST_F(FireKeeperTest, AnIncreaseBumpsTheFlameAndADecreasePlaysTheDecreaseEffect) {
    Load({0.5f, 0});
    auto& bumper = t.Find<Bumper>("Flame");
    EXPECT_FALSE(bumper.IsBumping());
    auto& smoke = t.Find<ember::ParticleEffect>("Flame/Smoke");
    Increase(0.1f);
    EXPECT_TRUE(bumper.IsBumping());
    EXPECT_FALSE(smoke.IsPlaying());
    Decrease(0.1f);
    EXPECT_TRUE(smoke.IsPlaying());
}

TEST_F(FireKeeperTest, BurningAndRagingFramesAllocateNothing) {
    Load({0.5f, 0.2f});
    StartGame();
    Increase(1.0f);
    t.Frames(2, kDt); // the bump settles its first steps
    ember::test::AllocationScope scope;
    // Rage costs 0.008 per frame here, so after 22 frames the value is still about 0.82 and the
    // whole measured stretch is spent in rage, with both burns at work.
    t.Frames(20, kDt);
    EXPECT_TRUE(Keeper().IsRage());
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(FireKeeperTest, ColourIsSetAndReadBack) {
    Load({0.5f, 0});
    EXPECT_EQ(Keeper().GetColor(), LightColor::Red);
    Keeper().ChangeColor(LightColor::Blue);
    EXPECT_EQ(Keeper().GetColor(), LightColor::Blue);
}

} // namespace
