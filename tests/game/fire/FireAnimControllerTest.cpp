// The flame's animation by game phase: running, jumps, the finish dance and the
// lightning effect of overlapping speed-ups.
#include "engine/animation/Animator.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireAnimController.hpp"
#include "game/track/Spark.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

// Loads a flame with an animator and a lightning child that starts inactive, and records the
// animator calls in order. One world at a time, since the observer is shared by all animators.
struct AnimWorld {
    TestEngine t;
    std::vector<std::string> calls; // "Running=true", "Jump", ...

    AnimWorld() {
        t.LoadScene(R"({"objects": [
            {"name": "Flame", "components": [
                {"type": "Animator", "bools": ["Running"], "triggers": ["Jump", "Dance"]},
                {"type": "FireAnimController", "_lightningFX": "Flame/Lightning"}],
             "children": [{"name": "Lightning", "active": false, "components": [{"type": "ParticleEffect", "looping": true}]}]}
        ]})");
        // Set before the first frame, so calls made during it are recorded too. Triggers are
        // logged by bare name, bools with their value.
        ember::Animator::SetObserver([this](const ember::Animator&, std::string_view param, std::string_view kind, bool value) {
            calls.push_back(std::string(param) + (kind == "trigger" ? "" : value ? "=true" : "=false"));
        });
        t.Frames(1);
    }
    // The observer captures this, so it must be cleared before the members go. Otherwise an
    // animator call during the engine's teardown or in the next test would write to a destroyed
    // vector.
    ~AnimWorld() { ember::Animator::SetObserver({}); }

    void Game(GameMessage::Type type) { t.Get().Bus().Publish(GameMessage(&Flame(), type)); }
    void Fire(FireMessage::Type type, ember::Payload data = {}) { t.Get().Bus().Publish(FireMessage(&Flame(), type, data)); }
    void Spark(float duration) {
        // The method shares its name with the class, but a name before :: is looked up only among
        // types and namespaces, so this still finds the class.
        Spark::SpeedModifier modifier(1.3f, duration);
        Fire(FireMessage::Type::SPEED_UP, ember::Payload::Object(modifier));
    }
    ember::Transform& Flame() { return t.Object("Flame").GetTransform(); }
    bool LightningOn() { return t.Object("Flame/Lightning").ActiveInHierarchy(); }
};

TEST(FireAnimControllerTest, ALostRunRunsUntilTheExtinctionAndNeitherJumpsNorDances) {
    AnimWorld w;
    w.t.Run(1.0f);
    EXPECT_TRUE(w.calls.empty());
    w.Game(GameMessage::Type::START_GAME);
    w.t.Run(1.0f);
    w.Fire(FireMessage::Type::FIRE_EXTINGUISHED);
    // Well past the one-second delay of the dance, so a late one would show up in the list.
    w.t.Run(3.0f);
    EXPECT_THAT(w.calls, ::testing::ElementsAre("Running=true", "Running=false"));
}

TEST(FireAnimControllerTest, TheFinishJumpsAtOnceAndDancesOneSecondLater) {
    AnimWorld w;
    w.Game(GameMessage::Type::START_GAME);
    w.Game(GameMessage::Type::FINISH_GAME_START);
    EXPECT_THAT(w.calls, ::testing::ElementsAre("Running=true", "Jump"));
    // 0.9 s and then 1.1 s after the finish bracket the one-second delay without depending on the
    // exact frame.
    w.t.Run(0.9f);
    EXPECT_EQ(w.calls.size(), 2u);
    w.t.Run(0.2f);
    // The running flag is left on at the finish.
    EXPECT_THAT(w.calls, ::testing::ElementsAre("Running=true", "Jump", "Dance"));
    EXPECT_TRUE(w.t.Find<ember::Animator>("Flame").GetBool("Running"));
}

TEST(FireAnimControllerTest, AJumpSetsTheJumpTrigger) {
    AnimWorld w;
    // Called directly, without any message, so the list holds nothing but the trigger.
    w.t.Find<FireAnimController>("Flame").Jump(true);
    EXPECT_THAT(w.calls, ::testing::ElementsAre("Jump"));
    EXPECT_TRUE(w.t.Find<ember::Animator>("Flame").IsTriggerSet("Jump"));
}

TEST(FireAnimControllerTest, TheFirstSpeedUpToEndSwitchesTheLightningOff) {
    // Two sparks one second apart, two seconds each: off two seconds after the first,
    // one second before the second one ends, and not back on.
    AnimWorld w;
    EXPECT_FALSE(w.LightningOn());
    w.Spark(2.0f);
    EXPECT_TRUE(w.LightningOn());
    w.t.Run(1.0f);
    w.Spark(2.0f);
    EXPECT_TRUE(w.LightningOn());
    w.t.Run(0.9f);
    EXPECT_TRUE(w.LightningOn());
    // Now 2.1 s after the first spark, whose two seconds are over, and 1.1 s after the second,
    // which has 0.9 s left.
    w.t.Run(0.2f);
    EXPECT_FALSE(w.LightningOn());
    // At 3.6 s the second spark has ended as well, at 3.0 s, and its end must not change anything.
    w.t.Run(1.5f);
    EXPECT_FALSE(w.LightningOn());
}

TEST(FireAnimControllerTest, ADelayedDanceOutlivingTheFlameDoesNothing) {
    AnimWorld w;
    w.Game(GameMessage::Type::FINISH_GAME_START);
    w.Spark(0.5f);
    // Two delayed actions are pending here: the dance at 1 s and the lightning's end at 0.5 s. The
    // two seconds below pass both, so each comes due with its flame gone.
    w.t.Scene().Destroy(w.t.Object("Flame"));
    w.t.Run(2.0f);
    EXPECT_THAT(w.calls, ::testing::ElementsAre("Jump"));
}

} // namespace
