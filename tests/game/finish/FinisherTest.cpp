// The finish mini-game with the default settings: the flight to the end point, the
// progress that burns down and rises with taps, the countdown, the verdict and the
// finishing screen's timing; taps outside the game count for nothing.
#include "engine/animation/Animator.hpp"
#include "game/finish/FinishFixture.hpp"

#include <gmock/gmock.h>

#include <algorithm>

using namespace emberlane;
using emberlane::test::FinishWorld;
using ember::Vec3;

namespace {

// Reaches the finish and waits for the game to take taps.
void ToTheGame(FinishWorld& w) {
    w.Reach();
    ASSERT_TRUE(w.UntilTapsCount());
}

TEST(FinisherTest, WithoutTapsTheFireDiesAfterTwoAndAHalfSeconds) {
    FinishWorld w;
    ToTheGame(w);
    const double start = w.t.Get().Time().time;
    // The game's first step runs in the frame its taps begin to count.
    EXPECT_FLOAT_EQ(w.Game().CurrentDecayProgress(), 0.5f - 0.2f * FinishWorld::kDt);
    w.Run(5);
    EXPECT_EQ(w.Count("FINISH_GAME_FINISH lost"), 1);
    EXPECT_NEAR(w.TimeOf("FINISH_GAME_FINISH lost") - start, 2.5, 2 * FinishWorld::kDt);
    EXPECT_NEAR(w.TimeOf("FINISH_SCREEN_SHOW") - w.TimeOf("FINISH_GAME_FINISH lost"), 2.0, FinishWorld::kDt + 1e-6);
    EXPECT_LE(w.Game().CurrentDecayProgress(), 0.0f);
    EXPECT_FALSE(w.t.Object("Lantern/Under").ActiveSelf()) << "the fire under the lantern died";
    EXPECT_FALSE(w.t.Find<ember::Animator>("Lantern/Lamp").IsTriggerSet("Burn"));
    EXPECT_FALSE(w.Game().TapsCount());
}

TEST(FinisherTest, FourQuickTapsBurnTheLantern) {
    FinishWorld w;
    ToTheGame(w);
    float highest = 0;
    for (int i = 0; i < 10; ++i) {
        if (i % 2 == 0 && i < 8) w.Tap(); // four taps within 0.2 s
        w.Frames(1);
        highest = std::max(highest, w.Game().CurrentDecayProgress());
    }
    EXPECT_NEAR(highest, 1.06f, 0.03f);
    w.Frames(2);
    EXPECT_EQ(w.Count("FINISH_GAME_FINISH lost"), 1);
    EXPECT_TRUE(w.t.Find<ember::Animator>("Lantern/Lamp").IsTriggerSet("Burn")) << "the lantern burns";
    EXPECT_TRUE(w.t.Object("Lantern/Under").ActiveSelf()) << "its fire did not die";
}

TEST(FinisherTest, HeldInsideForTheWholeTimeWinsAndTheLanternFliesAway) {
    FinishWorld w;
    ToTheGame(w);
    const double start = w.t.Get().Time().time;
    // A tap every 0.75 s makes up for the burn-down.
    for (int i = 0; i < 6; ++i) {
        w.Frames(5);
        w.Tap();
        w.Frames(32);
        ASSERT_EQ(w.Count("FINISH_GAME_FINISH lost"), 0) << "tap " << i;
    }
    w.Run(0.5f);
    ASSERT_EQ(w.Count("FINISH_GAME_FINISH won"), 1);
    const double wonAt = w.TimeOf("FINISH_GAME_FINISH won");
    EXPECT_NEAR(wonAt - start, 4.0, 2 * FinishWorld::kDt) << "the game lasts its duration";
    const float y0 = w.T("Lantern/Lamp").Position().y;
    w.Run(1);
    EXPECT_NEAR(w.T("Lantern/Lamp").Position().y - y0, 10.0f, 1e-3f) << "10 units a second";
    w.Run(4);
    EXPECT_NEAR(w.TimeOf("FINISH_SCREEN_SHOW") - wonAt, 4.5, FinishWorld::kDt + 1e-6);
}

TEST(FinisherTest, TheGameIsWonStrictlyBetweenTheEnds) {
    // No burn-down and a quarter a tap from a half: the progress lands on exact values.
    struct Case {
        int taps;
        const char* verdict;
    };
    for (const Case c : {Case{0, "won"}, Case{1, "won"}, Case{2, "lost"}}) {
        FinishWorld w(emberlane::test::FinishOptions::Finisher(R"(, "_decaySpeed": 0, "_addAmount": 0.25)"));
        ToTheGame(w);
        for (int i = 0; i < c.taps; ++i) {
            w.Tap();
            w.Frames(2);
        }
        w.Run(5);
        EXPECT_FLOAT_EQ(w.Game().CurrentDecayProgress(), 0.5f + 0.25f * static_cast<float>(c.taps)) << c.taps;
        EXPECT_EQ(w.Count(std::string("FINISH_GAME_FINISH ") + c.verdict), 1) << c.taps << " taps";
    }
}

TEST(FinisherTest, TapsOutsideTheGameCountForNothing) {
    FinishWorld w;
    w.Reach();
    w.Frames(2);
    EXPECT_EQ(w.Count("FINISH_GAME_START"), 1);
    // During the flight (1.5 s) and the panel's slide-in (0.5 s).
    for (int i = 0; i < 8 && !w.Game().TapsCount(); ++i) {
        w.Tap();
        w.Frames(10);
        EXPECT_FLOAT_EQ(w.Game().CurrentDecayProgress(), 0.5f) << "tap " << i;
    }
    ASSERT_TRUE(w.UntilTapsCount());
    w.Run(3);
    ASSERT_EQ(w.Count("FINISH_GAME_FINISH lost"), 1);
    const float after = w.Game().CurrentDecayProgress();
    for (int i = 0; i < 5; ++i) {
        w.Tap();
        w.Frames(3);
    }
    EXPECT_EQ(w.Game().CurrentDecayProgress(), after) << "after the end";
    EXPECT_EQ(w.Count("FINISH_GAME_FINISH lost") + w.Count("FINISH_GAME_FINISH won"), 1);
}

TEST(FinisherTest, TheCountdownShowsWholeSecondsLeftAndNeverZero) {
    struct Case {
        const char* duration;
        std::vector<std::string> shown;
    };
    const Case cases[] = {{"4", {"4", "3", "2", "1"}}, {"2.5", {"2", "1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        FinishWorld w(emberlane::test::FinishOptions::Finisher(std::string(R"(, "_decaySpeed": 0, "_miniGameDuration": )") + c.duration));
        ToTheGame(w);
        w.Run(6);
        EXPECT_EQ(w.countdown, c.shown);
        EXPECT_EQ(w.Count("FINISH_GAME_FINISH won"), 1);
    }
}

TEST(FinisherTest, TheFlightFollowsItsHeightCurveAndLandsOnTheEndPoint) {
    struct Case {
        const char* curve;
        float highest; // the highest point of the flight, the end point at 1
    };
    const Case cases[] = {{R"("linear")", 1.0f}, {R"([[0, 0], [0.5, 2.5], [1, 1]])", 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        FinishWorld w(emberlane::test::FinishOptions::Finisher(std::string(R"(, "_yFlyCruve": )") + c.curve));
        w.Reach();
        float highest = 0;
        for (int i = 0; i < 90; ++i) {
            w.Frames(1);
            highest = std::max(highest, w.T("Flame").Position().y);
            const Vec3 p = w.T("Flame").Position();
            EXPECT_LE(p.z, 30.0f);
            EXPECT_EQ(p.x, 0.0f);
        }
        EXPECT_NEAR(highest, c.highest, 0.05f);
        EXPECT_EQ(w.T("Flame").Position(), (Vec3{0, 1, 30}));
    }
}

} // namespace
