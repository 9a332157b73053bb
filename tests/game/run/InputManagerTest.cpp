// Swipes from a scene file and an input script: what a finger does and what the lane
// runner hears.
#include "game/core/Messages.hpp"
#include "game/flow/StartButton.hpp"
#include "game/run/InputManager.hpp"
#include "support/TestEngine.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

using ember::test::ReadText;

// The two lists run in parallel: swipes[i] is the signed horizontal travel reported in engine
// frame frames[i].
struct SwipeRun {
    std::vector<float> swipes;
    std::vector<uint64_t> frames;
};

// Loads the fixture scene, starts the run at `startAt` seconds (never if negative),
// plays the script for two seconds at 0.05 s a frame, and records every swipe.
SwipeRun Play(const std::string& script, float startAt = 0.1f, float threshold = 0.25f, float extinguishAt = -1) {
    TestEngine t;
    std::string scene = ReadText(std::string(EMBERLANE_TEST_DATA) + "/scenes/swipe_input.json");
    // The fixture must contain this text exactly as written here. If it does not, find returns
    // npos and replace throws std::out_of_range.
    const std::string key = "\"_deltaThreshold\": 0.25";
    scene.replace(scene.find(key), key.size(), "\"_deltaThreshold\": " + std::to_string(threshold));
    t.LoadScene(scene, "swipe_input.json");
    t.UseScript(script);
    SwipeRun run;
    t.Get().Bus().Receive<InputMessage>().Subscribe([&](const InputMessage& m) {
        // Any other kind of input message fails the running test, even if its payload would fit
        // the expected swipe.
        EXPECT_EQ(m.type, InputMessage::Type::INPUT_X_CHANGED);
        run.swipes.push_back(m.data.ToFloat());
        run.frames.push_back(t.Get().Time().frame);
    }).AddTo(t.Object("Start").GetTransform());
    for (int frame = 1; frame <= 40; ++frame) {
        const float now = static_cast<float>(frame) * 0.05f;
        // The tolerance absorbs float rounding in frame * 0.05f and is far smaller than a frame,
        // so at most one frame matches. A start at 0.1 falls on frame 2, before that frame is run;
        // a time between two frames would not match at all.
        if (startAt >= 0 && std::fabs(now - startAt) < 0.001f) t.Find<StartButton>("Start").StartGame();
        if (extinguishAt >= 0 && std::fabs(now - extinguishAt) < 0.001f)
            t.Get().Bus().Publish(FireMessage(&t.Object("Start").GetTransform(), FireMessage::Type::FIRE_EXTINGUISHED));
        t.Frames(1, 0.05f);
    }
    return run;
}

TEST(InputManagerTest, SwipeEdgeCases) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<float> swipes;
        float threshold = 0.25f;
        float startAt = 0.1f;
        float extinguishAt = -1;
    };
    // Expected values are the last x minus the pressed x: 0.3 - 0.6 gives -0.3. The threshold case
    // uses 0.75 - 0.5, which is exactly 0.25 in floating point, so it tests a strict comparison.
    // In the window case the travel adds up to 0.3, but the second move comes 0.65 s after the
    // press. In the jump case the finger reappears 0.8 further right, yet just the 0.05 after the
    // press counts.
    const Case cases[] = {
        {"a drag past the threshold is one swipe with its sign",
         "0.2 press 0.6 0.5\n0.3 move 0.3 0.5\n", {-0.3f}},
        {"exactly the threshold is not enough",
         "0.2 press 0.5 0.5\n0.3 move 0.75 0.5\n", {}},
        {"one swipe per touch however far the finger goes",
         "0.2 press 0.1 0.5\n0.3 move 0.4 0.5\n0.4 move 0.9 0.5\n0.5 move 0.95 0.5\n", {0.3f}},
        {"lifting and pressing again allows the next swipe",
         "0.2 press 0.1 0.5\n0.3 move 0.4 0.5\n0.4 release\n0.5 press 0.9 0.5\n0.6 move 0.5 0.5\n", {0.3f, -0.4f}},
        {"travel summed over more than one window is thrown away",
         "0.2 press 0.1 0.5\n0.3 move 0.25 0.5\n0.85 move 0.4 0.5\n", {}},
        {"the press frame counts no travel even after a jump",
         "0.2 press 0.1 0.5\n0.3 release\n0.4 press 0.9 0.5\n0.5 move 0.95 0.5\n", {}},
        {"with threshold 0 any movement is a swipe",
         "0.2 press 0.5 0.5\n0.3 move 0.49 0.5\n", {-0.01f}, 0.0f},
        {"vertical movement is ignored",
         "0.2 press 0.5 0.1\n0.3 move 0.5 0.9\n", {}},
        {"nothing before the run starts",
         "0.2 press 0.1 0.5\n0.3 move 0.6 0.5\n0.4 release\n", {}, 0.25f, 0.5f},
        {"nothing after the fire went out",
         "0.2 press 0.1 0.5\n0.3 move 0.6 0.5\n", {}, 0.25f, 0.1f, 0.15f},
    };
    for (const Case& c : cases) {
        const SwipeRun run = Play(c.script, c.startAt, c.threshold, c.extinguishAt);
        // The count must match before the loop indexes both lists; a missing or extra swipe ends
        // the test here.
        ASSERT_EQ(run.swipes.size(), c.swipes.size()) << c.what;
        for (std::size_t i = 0; i < c.swipes.size(); ++i) EXPECT_NEAR(run.swipes[i], c.swipes[i], 1e-5) << c.what;
    }
}

TEST(InputManagerTest, TheSwipeShorthandOfTheRunnerGivesOneSwipePerDirection) {
    const SwipeRun run = Play("0.2 swipe right 0.3 0.1\n0.8 swipe left 0.3 0.1\n");
    // Right is reported as positive and left as negative, and each must exceed the fixture's
    // threshold of 0.25.
    ASSERT_EQ(run.swipes.size(), 2u);
    EXPECT_GT(run.swipes[0], 0.25f);
    EXPECT_LT(run.swipes[1], -0.25f);
}

TEST(StartButtonTest, PublishesStartGameOnceAndAFreshSceneNeedsANewClick) {
    TestEngine t;
    const std::string scene = ReadText(std::string(EMBERLANE_TEST_DATA) + "/scenes/swipe_input.json");
    int starts = 0;
    // Has to be called again after each LoadScene, because the subscription is tied to the Input
    // object of the scene loaded at that time. If the first one outlived the reload, the second
    // start would be counted twice and the total would be 3.
    auto count = [&] {
        t.Get().Bus().Receive<GameMessage>()
            .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
            .Subscribe([&](const GameMessage&) { ++starts; })
            .AddTo(t.Object("Input").GetTransform());
    };
    t.LoadScene(scene);
    count();
    auto& button = t.Find<StartButton>("Start");
    // The first start goes through the operation's name and the second through a direct call; both
    // must share the same clicked state for the count to stay at 1.
    EXPECT_TRUE(button.InvokeOperation("StartGame"));
    button.StartGame();
    EXPECT_EQ(starts, 1);

    // A handler that starts the game again from inside the delivery publishes nothing more.
    t.LoadScene(scene);
    count();
    // This handler calls StartGame while START_GAME is still being delivered. The button must
    // therefore count as clicked before it publishes, or the two would call each other without
    // end.
    t.Get().Bus().Receive<GameMessage>()
        .Subscribe([&](const GameMessage&) { t.Find<StartButton>("Start").StartGame(); })
        .AddTo(t.Object("Input").GetTransform());
    EXPECT_FALSE(t.Find<StartButton>("Start").IsClicked());
    t.Find<StartButton>("Start").StartGame();
    // One start from each scene: the reload made a fresh button, and the nested call added
    // nothing.
    EXPECT_EQ(starts, 2);
}

} // namespace

namespace {

TEST(StartButtonTest, TappingTheStartScreenStartsTheRunOnceAndTheScreenGoesAway) {
    TestEngine t;
    t.LoadScene(ReadText(std::string(EMBERLANE_TEST_DATA) + "/scenes/start_screen.json"));
    // The first tap starts the run. The other two, one at the same spot and one elsewhere, must
    // not start it again.
    t.UseScript("0.1 tap 0.5 0.5\n0.3 tap 0.5 0.5\n0.5 tap 0.2 0.8\n");
    int starts = 0;
    t.Get().Bus().Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
        .Subscribe([&](const GameMessage&) { ++starts; })
        .AddTo(t.Object("Start").GetTransform());
    t.Run(1.0f);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(t.Find<StartButton>("Start").IsClicked());
    EXPECT_FALSE(t.Object("Hud/Tap to start").ActiveSelf());
}

} // namespace
