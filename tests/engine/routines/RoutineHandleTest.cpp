// The runner's records live in the routines' own frames and in its list, which is
// compacted as it steps, and a wait is handed to the runner that resumed the routine as
// it suspends. Handles must read as ended once a frame has gone (even when its memory
// and its handle entry hold another routine by then), and a routine ended from inside
// another one's step, before or after it in the list, must take no further step while
// every other routine keeps stepping once a frame.
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

using ember::BoundTo;
using ember::NextFrame;
using ember::Routine;
using ember::Subscription;
using ember::test::TestEngine;

namespace {

Routine OneWait(int& steps) {
    ++steps;
    co_await NextFrame{};
    ++steps;
}

Routine Forever(int& steps) {
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

TEST(RoutineHandleTest, AHandleToAFinishedRoutineStaysEndedWhenItsMemoryIsReused) {
    ember::RoutineScheduler runner;
    int first = 0, second = 0;
    const Subscription old = runner.Start(OneWait(first));
    runner.Step(1, 0.02);
    ASSERT_EQ(first, 2);
    EXPECT_FALSE(old.IsLive());
    // Same frame size: it takes the block and the handle entry the first one left.
    const Subscription now = runner.Start(OneWait(second));
    EXPECT_FALSE(old.IsLive());
    EXPECT_TRUE(now.IsLive());
    old.Dispose(); // must not end the newcomer
    EXPECT_TRUE(now.IsLive());
    runner.Step(2, 0.04);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(now.IsLive());
    EXPECT_EQ(runner.ActiveCount(), 0u);
}

TEST(RoutineHandleTest, AHandleThatOutlivesTheRunnerReadsAsEnded) {
    int steps = 0;
    Subscription kept;
    {
        ember::RoutineScheduler runner;
        kept = runner.Start(Forever(steps));
        runner.Step(1, 0.02);
        EXPECT_TRUE(kept.IsLive());
    }
    EXPECT_FALSE(kept.IsLive());
    kept.Dispose();
    EXPECT_EQ(steps, 2);
}

class Target final : public ember::Component {
    EMBER_COMPONENT(Target)
public:
    int touched = 0;
};

enum class Kill { Dispose, DestroyBound };

// Appended piece by piece: GCC 12 at -O3 takes `"literal" + string` chains for
// overlapping copies.
std::string Words(std::initializer_list<std::string> pieces) {
    std::string out;
    for (const std::string& p : pieces) out.append(p);
    return out;
}

// Four routines step every frame; on frame 2 one of them ends another, by its handle
// or by destroying the object the victim is bound to.
TEST(RoutineHandleTest, ARoutineEndedFromInsideAnotherOnesStepTakesNoOtherStepAndTheRestGoOn) {
    constexpr int kRoutines = 4;
    for (Kill how : {Kill::Dispose, Kill::DestroyBound}) {
        for (int killer = 0; killer < kRoutines; ++killer) {
            for (int victim = 0; victim < kRoutines; ++victim) {
                if (killer == victim) continue;
                std::vector<std::string> log; // first: the engine's teardown still writes here
                TestEngine t;
                std::array<Target*, kRoutines> targets{};
                std::array<Subscription, kRoutines> handles;
                struct Gone {
                    std::vector<std::string>& log;
                    int index;
                    ~Gone() { log.push_back(Words({"gone ", std::to_string(index)})); }
                };
                auto body = [&](Target& mine, int index) -> Routine {
                    const Gone gone{log, index};
                    for (;;) {
                        ++mine.touched;
                        if (index == killer && ember::Time().frame == 2) {
                            if (how == Kill::Dispose) handles[victim].Dispose();
                            else t.Scene().DestroyNow(targets[victim]->Object());
                            log.push_back("killed");
                        }
                        co_await NextFrame{};
                    }
                };
                for (int i = 0; i < kRoutines; ++i)
                    targets[i] = &t.Scene().CreateObject(Words({"T", std::to_string(i)})).AddComponent<Target>();
                for (int i = 0; i < kRoutines; ++i)
                    handles[i] = t.Get().Routines().Start(body(*targets[i], i), BoundTo{*targets[i]});
                t.Frames(6); // after the start step, frames 1..6: one step each
                const std::string label = Words({how == Kill::Dispose ? "dispose " : "destroy ", std::to_string(killer),
                                                 " ends ", std::to_string(victim)});
                for (int i = 0; i < kRoutines; ++i) {
                    if (i == victim) continue;
                    EXPECT_EQ(targets[i]->touched, 7) << label << ": routine " << i;
                    EXPECT_TRUE(handles[i].IsLive()) << label;
                }
                EXPECT_FALSE(handles[victim].IsLive()) << label;
                EXPECT_EQ(t.Get().Routines().ActiveCount(), std::size_t{kRoutines - 1}) << label;
                if (how == Kill::Dispose) {
                    // Ended by its handle, the victim's frame goes at once, inside the
                    // killer's step; it had stepped on frame 2 only if it came first.
                    EXPECT_EQ(targets[victim]->touched, victim < killer ? 3 : 2) << label;
                    EXPECT_THAT(log, ::testing::ElementsAre(Words({"gone ", std::to_string(victim)}), "killed")) << label;
                } else {
                    EXPECT_THAT(log, ::testing::ElementsAre("killed", Words({"gone ", std::to_string(victim)}))) << label;
                }
            }
        }
    }
}

// Started and ended again inside another routine's step: the newcomer leaves a gap at
// the end of the list, which the same pass closes.
TEST(RoutineHandleTest, ARoutineStartedAndEndedInsideAStepLeavesTheOthersStepping) {
    ember::RoutineScheduler runner;
    int a = 0, b = 0, brief = 0;
    auto starter = [&]() -> Routine {
        for (;;) {
            ++a;
            Subscription s = runner.Start(Forever(brief));
            s.Dispose();
            co_await NextFrame{};
        }
    };
    (void)runner.Start(starter());
    (void)runner.Start(Forever(b));
    for (uint64_t f = 1; f <= 4; ++f) runner.Step(f, 0.02 * static_cast<double>(f));
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(brief, 5); // each took its first step inside Start
    EXPECT_EQ(runner.ActiveCount(), 2u);
}

} // namespace

namespace {

// Ended while its step is still on the stack, from a routine that step started: the
// first routine finishes its step, takes no other, and its frame goes then.
TEST(RoutineHandleTest, ARoutineEndedByOneItsOwnStepStartedFinishesThatStepOnly) {
    ember::RoutineScheduler runner;
    std::vector<std::string> log;
    Subscription first;
    auto ender = [&]() -> Routine {
        log.push_back("ender");
        first.Dispose();
        co_await NextFrame{};
        log.push_back("ender again");
    };
    auto starter = [&]() -> Routine {
        co_await NextFrame{};
        (void)runner.Start(ender());
        log.push_back("starter goes on");
        co_await NextFrame{};
        log.push_back("starter again");
    };
    first = runner.Start(starter());
    runner.Step(1, 0.02);
    EXPECT_FALSE(first.IsLive());
    runner.Step(2, 0.04);
    runner.Step(3, 0.06);
    EXPECT_THAT(log, ::testing::ElementsAre("ender", "starter goes on", "ender again"));
    EXPECT_EQ(runner.ActiveCount(), 0u);
}

// The pass ends a routine whose bound object is gone; that routine's frame, going,
// ends the one stepped just before it in the same pass. That one goes too, at once.
TEST(RoutineHandleTest, AFrameThatGoesMayEndTheRoutineSteppedJustBeforeIt) {
    TestEngine t;
    ember::GameObject& anchor = t.Scene().CreateObject("Anchor");
    int before = 0;
    Subscription earlier = t.Get().Routines().Start(Forever(before));
    struct EndsOnTheWayOut {
        const Subscription& other;
        ~EndsOnTheWayOut() { other.Dispose(); }
    };
    auto bound = [&]() -> Routine {
        const EndsOnTheWayOut guard{earlier};
        for (;;) co_await NextFrame{};
    };
    (void)t.Get().Routines().Start(bound(), BoundTo{anchor});
    t.Frames(2);
    t.Scene().DestroyNow(anchor);
    t.Frames(1); // `earlier` steps, then the bound one ends and takes `earlier` with it
    EXPECT_FALSE(earlier.IsLive());
    const int stepsThen = before;
    t.Frames(3);
    EXPECT_EQ(before, stepsThen);
    EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u);
}

} // namespace

namespace {

// A step that starts other routines (each taking its first step, and its own wait,
// inside the starting call, here on this runner or on another) still waits for what it
// itself asked: the waits never cross from one routine to another.
struct CrossedWaitCase {
    const char* name;
    bool otherRunner;     // the newcomer runs on a second runner
    bool newcomerFinishes; // the newcomer ends in its first step instead of waiting 10 s
    bool stepperTimed;    // the stepper waits 0.1 s instead of a frame
};

class RoutineWaitTest : public ::testing::TestWithParam<CrossedWaitCase> {};

TEST_P(RoutineWaitTest, AStepThatStartsOthersWaitsForWhatItAsked) {
    const CrossedWaitCase c = GetParam();
    ember::RoutineScheduler runner, other;
    ember::RoutineScheduler& host = c.otherRunner ? other : runner;
    std::vector<uint64_t> stepper, newcomer;
    uint64_t frame = 0;
    auto late = [&]() -> Routine {
        newcomer.push_back(frame);
        if (c.newcomerFinishes) co_return;
        co_await ember::Seconds{10.0f};
        newcomer.push_back(frame);
    };
    auto starter = [&]() -> Routine {
        for (;;) {
            stepper.push_back(frame);
            if (stepper.size() == 2) (void)host.Start(late());
            if (c.stepperTimed) co_await ember::Seconds{0.1f};
            else co_await NextFrame{};
        }
    };
    (void)runner.Start(starter());
    for (frame = 1; frame <= 12; ++frame) {
        const double time = 0.02 * static_cast<double>(frame);
        other.BeginFrame(frame, time);
        runner.Step(frame, time);
        other.Step(frame, time);
    }
    if (c.stepperTimed) EXPECT_THAT(stepper, ::testing::ElementsAre(0u, 5u, 10u)) << c.name;
    else EXPECT_THAT(stepper, ::testing::ElementsAre(0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u)) << c.name;
    // It took its first step, inside the stepper's second one, and no other.
    EXPECT_THAT(newcomer, ::testing::ElementsAre(stepper.at(1))) << c.name;
    EXPECT_EQ(host.ActiveCount(), (c.newcomerFinishes ? 0u : 1u) + (c.otherRunner ? 0u : 1u)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineWaitTest,
                         ::testing::Values(CrossedWaitCase{"waits a frame, starts a waiter here", false, false, false},
                                           CrossedWaitCase{"waits a frame, starts one that ends", false, true, false},
                                           CrossedWaitCase{"waits a frame, starts a waiter elsewhere", true, false, false},
                                           CrossedWaitCase{"waits 0.1 s, starts a waiter here", false, false, true},
                                           CrossedWaitCase{"waits 0.1 s, starts one that ends", false, true, true},
                                           CrossedWaitCase{"waits 0.1 s, starts a waiter elsewhere", true, false, true}));

} // namespace
