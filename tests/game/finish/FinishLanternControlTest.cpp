// The finish lantern shows the mini-game's progress: it hangs between its low and high
// points and the fire under it grows; at the top it burns, at the bottom the fire dies;
// after a win it rises until it is gone.
#include "engine/animation/Animator.hpp"
#include "game/finish/FinishLanternControl.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

// Sets up a FinishLanternControl with a lantern, two end points and three fire objects, and checks
// what its calls do to position, scale, active flags and the Burn trigger. EnableFire comes first,
// SetPercent then moves things or ends the fire, and FlyHigh starts a rise that later frames carry
// on. The lantern starts at height 7, off the line between Low and High, so a lantern left alone
// cannot be mistaken for a placed one.
const char* kScene = R"({"objects": [
  {"name": "Finish", "components": [{"type": "FinishLanternControl",
      "_lantern": "Finish/Lantern", "_lanternMaxPoint": "Finish/High", "_lanternMinPoint": "Finish/Low",
      "_anim": "Finish/Lantern", "_underFire": "Finish/Under", "_fireAura": "Finish/Aura", "_fireFx": "Finish/Fx",
      "_underFireMinScale": 0.2, "_underFireMaxScale": 1.2}],
   "children": [
    {"name": "Lantern", "position": [0, 7, 0], "components": [{"type": "Animator", "triggers": ["Burn"]}]},
    {"name": "High", "position": [0, 4, 1]},
    {"name": "Low", "position": [0, 2, 1]},
    {"name": "Under", "active": false, "scale": [0.5, 0.5, 0.5]},
    {"name": "Aura", "active": false},
    {"name": "Fx", "active": false}]}
]})";

// Loads the scene afresh for each instance, so a Burn trigger or a dead fire from one case cannot
// reach the next.
struct Lamp {
    TestEngine t;
    Lamp() {
        t.LoadScene(kScene);
        t.Frames(1);
    }
    FinishLanternControl& Control() { return t.Find<FinishLanternControl>("Finish"); }
    Vec3 Lantern() { return t.Object("Finish/Lantern").GetTransform().Position(); }
    // One axis is enough for the checks, as the scene scales Under evenly.
    float UnderScale() { return t.Object("Finish/Under").GetTransform().LocalScale().x; }
    bool Burning() { return t.Find<ember::Animator>("Finish/Lantern").IsTriggerSet("Burn"); }
    std::vector<bool> FireOn() {
        return {t.Object("Finish/Under").ActiveSelf(), t.Object("Finish/Aura").ActiveSelf(), t.Object("Finish/Fx").ActiveSelf()};
    }
};

TEST(FinishLanternControlTest, EnableFireSwitchesOnTheFireItsAuraAndItsEffect) {
    Lamp l;
    EXPECT_THAT(l.FireOn(), ::testing::ElementsAre(false, false, false));
    l.Control().EnableFire();
    EXPECT_THAT(l.FireOn(), ::testing::ElementsAre(true, true, true));
}

TEST(FinishLanternControlTest, TheProgressPlacesTheLanternAndSizesTheFire) {
    struct Case {
        float percent;
        Vec3 lantern;
        float scale;
        bool burning;
        bool fireOn;
    };
    // Between the ends both results are linear: at 0.25 the height is 2 + 0.25 * (4 - 2) = 2.5 and
    // the scale is 0.2 + 0.25 * (1.2 - 0.2) = 0.45. At or beyond 0 and 1 the lantern keeps its 7
    // and the fire its 0.5 from the scene.
    const Case cases[] = {
        {0.5f, {0, 3, 1}, 0.7f, false, true},
        {0.25f, {0, 2.5f, 1}, 0.45f, false, true},
        {0.99f, {0, 3.98f, 1}, 1.19f, false, true},
        // At the top the lantern burns and nothing else moves.
        {1.0f, {0, 7, 0}, 0.5f, true, true},
        {1.06f, {0, 7, 0}, 0.5f, true, true},
        // At the bottom the fire dies where it is.
        {0.0f, {0, 7, 0}, 0.5f, false, false},
        {-0.3f, {0, 7, 0}, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Lamp l;
        // The fire is lit first because the scene has it off; otherwise the bottom rows would pass
        // without SetPercent doing anything.
        l.Control().EnableFire();
        l.Control().SetPercent(c.percent);
        EXPECT_NEAR(l.Lantern().y, c.lantern.y, 1e-5f);
        // Both end points lie at z 1 and the lantern starts at z 0, so this shows that the whole
        // position is taken over and not just the height.
        EXPECT_NEAR(l.Lantern().z, c.lantern.z, 1e-5f);
        EXPECT_NEAR(l.UnderScale(), c.scale, 1e-5f);
        EXPECT_EQ(l.Burning(), c.burning);
        EXPECT_THAT(l.FireOn(), ::testing::Each(c.fireOn));
    }
}

TEST(FinishLanternControlTest, AfterAWinTheLanternRisesAtItsSpeedUntilItIsGone) {
    Lamp l;
    l.Control().FlyHigh();
    // Read before any frame has run, so the 50 frames of 0.02 s below make up exactly the one
    // second measured.
    const float y0 = l.Lantern().y;
    l.t.Frames(50, 0.02f);
    EXPECT_NEAR(l.Lantern().y - y0, 10.0f, 1e-3f) << "10 units in a second";
    // The lantern is destroyed in mid-rise. The frames after it give the routine its chance to
    // stop, and a count of 0 shows that nothing else is left running either.
    l.t.Scene().Destroy(l.t.Object("Finish/Lantern"));
    l.t.Frames(2);
    EXPECT_EQ(l.t.Get().Routines().ActiveCount(), 0u) << "the rise ends with the lantern";
}

} // namespace
