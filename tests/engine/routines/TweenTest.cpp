// Tween step values: what each step writes for the game's step order and for the
// orders that the options express.
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include "engine/routines/Tween.hpp"

#include <gmock/gmock.h>

#include <vector>

using ember::Routine;
using ember::TweenOptions;
using ember::TweenOrder;
using ember::test::TestEngine;

namespace {

// Runs a float tween started in a frame of `dt` and returns every value written.
std::vector<float> Written(float from, float to, float duration, float dt, TweenOptions options, int frames = 12) {
    // A fresh engine for each call, so no earlier tween or clock reading affects the values.
    TestEngine t;
    std::vector<float> out;
    t.Frames(1, dt); // the start happens inside a frame, as in the game
    (void)t.Get().Routines().Start(ember::tween::Value(from, to, duration, [&](float v) { out.push_back(v); }, options));
    // More frames than the tweens in the table need, so a write made after the end would show up
    // as an extra value.
    t.Frames(frames, dt);
    return out;
}

TEST(TweenTest, StepValues) {
    // Both curves run from 0 to 1 but leave that range halfway: one reaches 1.5 at time 0.5, the
    // other -0.5.
    const ember::AnimationCurve overshoot({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    const ember::AnimationCurve undershoot({{0, 0, 0, 0}, {0.5f, -0.5f, 0, 0}, {1, 1, 0, 0}});
    struct Case {
        const char* name;
        float from, to, duration, dt;
        // Options not named in a case keep their defaults. Designated initialisers must follow the
        // order of declaration, which is why curve comes before clamp.
        TweenOptions options;
        std::vector<float> expected;
    };
    // A value is from + (to - from) * progress, and progress grows by dt / duration. With dt 0.2
    // and duration 0.5 it goes 0.4, 0.8, 1.2; clamping turns 1.2 into 1, and the end step then
    // writes 1 once more. With the curve that reaches 1.5, a tween from 0 to 2 gives 2 * 1.5 = 3
    // unclamped and 2 clamped.
    const Case cases[] = {
        {"add then evaluate, end written the step after", 0, 0.5f, 0.5f, 0.125f, {}, {0.125f, 0.25f, 0.375f, 0.5f, 0.5f}},
        {"evaluate then add starts from the start", 0, 0.5f, 0.5f, 0.125f, {.order = TweenOrder::EvaluateThenAdd},
         {0, 0.125f, 0.25f, 0.375f, 0.5f}},
        {"a frame that does not divide the duration is clamped", 0, 1, 0.5f, 0.2f, {}, {0.4f, 0.8f, 1, 1}},
        {"unclamped, the last step passes the end", 0, 1, 0.5f, 0.2f, {.clamp = false}, {0.4f, 0.8f, 1.2f, 1}},
        {"no end step", 0, 1, 0.5f, 0.25f, {.writeEnd = false}, {0.5f, 1}},
        {"downwards", 1, 0, 0.5f, 0.25f, {}, {0.5f, 0, 0}},
        {"a curve above 1 is clamped by default", 0, 2, 1, 0.5f, {.curve = &overshoot}, {2, 2, 2}},
        {"and overshoots when asked", 0, 2, 1, 0.5f, {.curve = &overshoot, .clamp = false}, {3, 2, 2}},
        {"a curve below 0 is clamped to the start", 1, 3, 1, 0.5f, {.curve = &undershoot}, {1, 3, 3}},
        {"zero duration writes the end at once", 0, 1, 0, 0.1f, {}, {1}},
    };
    for (const Case& c : cases) {
        // Pointwise also requires equal lengths, so a missing or an extra step fails as well as a
        // wrong value.
        EXPECT_THAT(Written(c.from, c.to, c.duration, c.dt, c.options), ::testing::Pointwise(::testing::FloatEq(), c.expected))
            << c.name;
    }
}

TEST(TweenTest, TransformTweensWriteTheirPropertyAndSequencesRunInOrder) {
    TestEngine t;
    ember::Transform& tr = t.Scene().CreateObject("Moved").GetTransform();
    t.Frames(1, 0.25f);
    std::vector<float> marks;
    auto body = [&]() -> Routine {
        // Each part starts in the step in which the one before it finishes. Scale is written in
        // frames 1 and 2 with its end step in 3, the wait runs from 3 to 5, and position is
        // written in 5 and 6 with its end step in 7.
        co_await ember::tween::Sequence(ember::tween::LocalScale(tr, {3, 3, 3}, 0.5f),
                                        ember::tween::Wait(0.5f),
                                        ember::tween::LocalPosition(tr, {0, 2, 0}, 0.5f));
        marks.push_back(static_cast<float>(t.Get().Time().frame));
    };
    (void)t.Get().Routines().Start(body(), ember::BoundTo{tr});
    EXPECT_FLOAT_EQ(tr.LocalScale().x, 2); // 1 + (3 - 1) * 0.5, inside the starting call
    t.Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(tr.LocalScale().x, 3);
    EXPECT_FLOAT_EQ(tr.LocalPosition().y, 0); // still waiting
    t.Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(tr.LocalPosition().y, 1);
    t.Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(tr.LocalPosition().y, 2);
    // Frame 7 is 1 + 2 + 2 + 2, the last frame run: the sequence returns in the step that writes
    // the final position.
    EXPECT_THAT(marks, ::testing::ElementsAre(7.0f));
}

TEST(TweenTest, AStepThatReturnsFalseStopsTheTweenEndStepIncluded) {
    TestEngine t;
    t.Frames(1, 0.25f);
    std::vector<float> seen;
    auto step = [&](float p) {
        seen.push_back(p);
        // True for the first call, when one value is stored, and false for the second, which ends
        // the tween at progress 0.5.
        return seen.size() < 2;
    };
    bool after = false;
    auto body = [&]() -> Routine {
        co_await ember::tween::Steps(1.0f, step);
        after = true; // the awaiting routine goes on in the same step
    };
    (void)t.Get().Routines().Start(body());
    // Enough frames for all four steps and the end step, so their absence comes from the returned
    // false.
    t.Frames(6, 0.25f);
    EXPECT_THAT(seen, ::testing::ElementsAre(0.25f, 0.5f));
    EXPECT_TRUE(after);
}

TEST(TweenTest, AChaseClosesItsShareOfWhatIsLeftEachStep) {
    TestEngine t;
    t.Frames(1, 0.25f);
    float v = 0;
    std::vector<float> written;
    (void)t.Get().Routines().Start(ember::tween::Chase(
        [&] { return v; },
        [&](float x) {
            // Has to be stored, because the getter above hands it back as the current value from
            // which the remaining distance is measured.
            v = x;
            written.push_back(x);
        },
        8.0f, 0.5f));
    t.Frames(3, 0.25f);
    // 0 + 8 * 0.5 = 4, then 4 + 4 * 1 = 8, then the exact end.
    EXPECT_THAT(written, ::testing::ElementsAre(4.0f, 8.0f, 8.0f));
}

TEST(TweenTest, SequencesOfTweensAllocateNothingOnceWarm) {
    TestEngine t;
    ember::Transform& tr = t.Scene().CreateObject("Moved").GetTransform();
    auto loop = [&]() -> Routine {
        // Loops for good, so both the warm-up and the measured frames keep starting new tweens,
        // awaited directly as well as inside a sequence.
        for (;;) {
            co_await ember::tween::LocalScale(tr, {2, 2, 2}, 0.1f);
            co_await ember::tween::Sequence(ember::tween::Wait(0.05f), ember::tween::LocalScale(tr, {1, 1, 1}, 0.1f));
        }
    };
    (void)t.Get().Routines().Start(loop(), ember::BoundTo{tr});
    t.Frames(30);
    // Opened only after the warm-up frames, so what the first laps allocate is not counted.
    ember::test::AllocationScope scope;
    t.Frames(60);
    EXPECT_EQ(scope.Count(), 0u);
}

} // namespace
