// A paused engine plays no game time: no routine steps, no updates, the clock stands,
// while the input is still sampled (on a clock that runs on) and handed to the UI; a
// scene load ends the pause.
#include "engine/routines/Routine.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::test::TestEngine;

namespace {

ember::Routine Counting(int& steps) {
    for (;;) {
        ++steps;
        co_await ember::NextFrame{};
    }
}

TEST(EnginePause, APausedFrameKeepsGameTimeAndRunsNothingButTheInput) {
    TestEngine t;
    t.LoadScene(R"({"objects": []})");
    int steps = 0;
    auto routine = t.Get().Routines().Start(Counting(steps));
    int uiCalls = 0;
    t.Get().SetPostInputHook([&] { ++uiCalls; });
    // A press one second into the run's clock.
    t.UseScript("1.0 press 0.5 0.5\n");
    t.Frames(10);
    const double time = t.Get().Time().time;
    const int stepsBefore = steps;
    const uint64_t frameBefore = t.Get().Time().frame;

    t.Get().SetPaused(true);
    bool pressedWhilePaused = false;
    for (int i = 0; i < 50; ++i) {
        t.Frames(1);
        pressedWhilePaused = pressedWhilePaused || t.Get().Input().Pointer().pressed;
    }
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_DOUBLE_EQ(t.Get().Time().time, time);
    EXPECT_EQ(t.Get().Time().deltaTime, 0);
    EXPECT_EQ(t.Get().Time().frame, frameBefore + 50);
    EXPECT_EQ(uiCalls, 60);
    EXPECT_TRUE(pressedWhilePaused) << "the script's press did not come while paused";

    t.Get().SetPaused(false);
    t.Frames(3);
    EXPECT_EQ(steps, stepsBefore + 3);
    EXPECT_NEAR(t.Get().Time().time, time + 0.06, 1e-6);
}

TEST(EnginePause, ALoadedSceneStartsUnpaused) {
    TestEngine t;
    ASSERT_TRUE(t.Get().LoadSceneFile(std::string(EMBERLANE_ASSETS) + "/scenes/transfer.json"));
    t.Get().SetPaused(true);
    ASSERT_TRUE(t.Get().LoadSceneFile(std::string(EMBERLANE_ASSETS) + "/scenes/transfer.json"));
    EXPECT_FALSE(t.Get().Paused());
}

} // namespace
