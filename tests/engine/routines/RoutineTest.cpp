// Routine timing at a steady frame time, and the three hosts: a component (stops on
// deactivation and destruction), the shared runner (survives its starter), a bag.
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

using ember::NextFrame;
using ember::Routine;
using ember::Seconds;
using ember::test::TestEngine;

namespace {

struct RoutineTest : ::testing::Test {
    TestEngine t;
    std::vector<uint64_t> steps; // frame numbers at which a step ran
    uint64_t Frame() { return t.Get().Time().frame; }

    Routine EveryFrame(int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back(Frame());
            co_await NextFrame{};
        }
    }
    Routine WaitThenMark(float seconds) {
        steps.push_back(Frame());
        co_await Seconds{seconds};
        steps.push_back(Frame());
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCallLaterStepsOneFrameApart) {
    t.Frames(3);
    (void)t.Get().Routines().Start(EveryFrame(3));
    EXPECT_THAT(steps, ::testing::ElementsAre(3u));
    t.Frames(3);
    EXPECT_THAT(steps, ::testing::ElementsAre(3u, 4u, 5u));
    EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, SecondsResumesOnTheFirstFrameAtOrPastTheWait) {
    struct Case {
        float dt, wait;
        uint64_t resumeAfterFrames;
    };
    for (const Case c : {Case{0.25f, 0.5f, 2}, Case{0.25f, 0.6f, 3}, Case{0.02f, 1.0f, 50}, Case{0.1f, 0.0f, 1}}) {
        TestEngine fresh;
        std::vector<uint64_t> marks;
        auto body = [&]() -> Routine {
            marks.push_back(fresh.Get().Time().frame);
            co_await Seconds{c.wait};
            marks.push_back(fresh.Get().Time().frame);
        };
        (void)fresh.Get().Routines().Start(body());
        fresh.Frames(60, c.dt);
        ASSERT_EQ(marks.size(), 2u) << "dt " << c.dt << " wait " << c.wait;
        EXPECT_EQ(marks[1] - marks[0], c.resumeAfterFrames) << "dt " << c.dt << " wait " << c.wait;
    }
}

// A Seconds wait keeps its times beside the routine's handle, in the shared slot pool
// that handler lists build their callables in. Handlers taken and dropped around the
// waits, and a waiter ended early whose slot is taken again, must not move anyone's
// wake-up.
TEST_F(RoutineTest, SecondsWaitsKeepTheirTimesWhileOtherWorkTakesAndDropsSlots) {
    std::vector<std::pair<int, uint64_t>> woke; // routine, frame it woke on
    auto waiter = [&](int id, float seconds) -> Routine {
        co_await Seconds{seconds};
        woke.emplace_back(id, Frame());
    };
    ember::Signal<int> signal;
    int heard = 0;
    std::vector<ember::Subscription> handlers;
    auto& runner = t.Get().Routines();
    (void)runner.Start(waiter(1, 0.5f)); // frame 0: due at 25
    handlers.push_back(signal.Subscribe([&](int v) { heard += v; }));
    const ember::Subscription early = runner.Start(waiter(2, 0.2f)); // ended before it wakes
    handlers.push_back(signal.Subscribe([&](int v) { heard += 2 * v; }));
    t.Frames(5);
    early.Dispose();
    for (ember::Subscription& h : handlers) h.Dispose();
    handlers.clear();
    (void)runner.Start(waiter(3, 0.1f)); // frame 5: takes a slot given back above; due at 10
    for (int i = 0; i < 4; ++i) handlers.push_back(signal.Subscribe([&](int v) { heard += v; }));
    signal.Emit(1);
    t.Frames(30);
    EXPECT_EQ(heard, 4);
    EXPECT_THAT(woke, ::testing::ElementsAre(std::pair<int, uint64_t>{3, 10}, std::pair<int, uint64_t>{1, 25}));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    auto outer = [&]() -> Routine {
        steps.push_back(100);
        co_await EveryFrame(2);
        steps.push_back(200 + Frame());
    };
    (void)t.Get().Routines().Start(outer());
    t.Frames(3);
    EXPECT_THAT(steps, ::testing::ElementsAre(100u, 0u, 1u, 202u));
}

TEST_F(RoutineTest, AComponentHostStopsOnDeactivationAndTheSharedRunnerDoesNot) {
    auto& obj = t.Scene().CreateObject("Host");
    ember::Component& host = obj.GetTransform();
    int hosted = 0, shared = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    (void)host.StartRoutine(counter(hosted));
    (void)t.Get().Routines().Start(counter(shared));
    t.Frames(2);
    obj.SetActive(false);
    t.Frames(2);
    EXPECT_EQ(hosted, 3);
    EXPECT_EQ(shared, 5);
    // An inactive object starts nothing.
    (void)host.StartRoutine(counter(hosted));
    EXPECT_EQ(hosted, 3);
}

TEST_F(RoutineTest, ClearingTheBagEndsTheRoutineEvenFromInsideItsOwnStep) {
    ember::SubscriptionBag bag;
    int runs = 0;
    auto selfEnding = [&]() -> Routine {
        for (;;) {
            if (++runs == 3) bag.Clear();
            co_await NextFrame{};
        }
    };
    bag.Add(t.Get().Routines().Start(selfEnding()));
    EXPECT_EQ(bag.Count(), 1u);
    t.Frames(5);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheHostEndsItsRoutines) {
    auto& obj = t.Scene().CreateObject("Host");
    int n = 0;
    auto counter = [&]() -> Routine {
        for (;;) {
            ++n;
            co_await Seconds{0.1f};
        }
    };
    (void)obj.GetTransform().StartRoutine(counter());
    t.Scene().Destroy(obj);
    t.Frames(20);
    EXPECT_EQ(n, 1);
}

} // namespace

namespace {

// A routine started by something inside a frame (a trigger, an update, a message
// handler) takes its first step there and its second on the next frame, not twice in
// the frame that started it.
class StartsInUpdate final : public ember::Component {
    EMBER_COMPONENT(StartsInUpdate)
public:
    std::vector<uint64_t> steps;
    bool started = false;

protected:
    void Update() override {
        if (started) return;
        started = true;
        (void)ember::Engine::Current().Routines().Start(Body());
        (void)StartRoutine(Wait());
    }

private:
    Routine Body() {
        for (int i = 0; i < 3; ++i) {
            steps.push_back(ember::Time().frame);
            co_await NextFrame{};
        }
    }
    Routine Wait() {
        const uint64_t begin = ember::Time().frame;
        co_await Seconds{0.5f};
        steps.push_back(100 + ember::Time().frame - begin);
    }
};

TEST_F(RoutineTest, ARoutineStartedDuringAFrameWaitsFromThatFrame) {
    auto& o = t.Scene().CreateObject("Starter");
    auto& c = o.AddComponent<StartsInUpdate>();
    t.Frames(20, 0.25f);
    EXPECT_THAT(c.steps, ::testing::ElementsAre(1u, 2u, 3u, 102u));
}

} // namespace
