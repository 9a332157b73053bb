// A routine awaited from another's routine, and a host that goes away inside a step:
// whatever ends the chain ends it there, before the awaiting routine takes another
// step or anything is written into the host. Run under the sanitizer build too: the
// faults here are uses of freed memory before they are wrong counts.
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ember::NextFrame;
using ember::Routine;
using ember::Seconds;
using ember::test::TestEngine;

namespace {

// A component whose routines are written on it: they touch it through `this`.
class Lamp final : public ember::Component {
    EMBER_COMPONENT(Lamp)
public:
    // Not owned, and null until MakeLamp points it at the fixture's log; Glow dereferences it
    // without a check.
    std::vector<std::string>* log = nullptr;
    int lit = 0;

    // The frame reaches `lit` and `log` through `this`, so it must not be resumed once the
    // component is gone. The wait follows each entry: Glow(2) logs "glow 0" and "glow 1", and
    // "glow done" only after another 0.1 s.
    Routine Glow(int steps) {
        for (int i = 0; i < steps; ++i) {
            ++lit;
            log->push_back("glow " + std::to_string(i));
            co_await Seconds{0.1f};
        }
        log->push_back("glow done");
    }
};

// Deactivate leaves the host in memory; DestroyNow takes it away in the middle of the step.
enum class Leave { Deactivate, DestroyNow };

struct RoutineHostTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> log;

    Lamp& MakeLamp(const char* name) {
        Lamp& l = t.Scene().CreateObject(name).AddComponent<Lamp>();
        l.log = &log;
        return l;
    }
    void Make(ember::GameObject& o, Leave how) {
        if (how == Leave::Deactivate) o.SetActive(false);
        else t.Scene().DestroyNow(o);
    }
};

TEST_F(RoutineHostTest, AChildWrittenOnAnotherComponentEndsTheChainWhenThatComponentDies) {
    Lamp& a = MakeLamp("A");
    Lamp& b = MakeLamp("B");
    // Hosted by A but waiting on a routine that lives on B. A lambda coroutine reads its captures
    // from the closure, so `sequence` has to outlive the routine it started.
    auto sequence = [&](Lamp& lamp) -> Routine {
        log.push_back("a starts");
        co_await lamp.Glow(10);
        log.push_back("a goes on");
    };
    (void)a.StartRoutine(sequence(b));
    t.Frames(6); // one more glow step after 0.1 s
    ASSERT_THAT(log, ::testing::ElementsAre("a starts", "glow 0", "glow 1"));
    t.Scene().Destroy(b.Object());
    t.Frames(30);
    // A is still alive, yet "a goes on" is missing: losing the child ends the waiting routine
    // instead of resuming it as if the child had finished.
    EXPECT_THAT(log, ::testing::ElementsAre("a starts", "glow 0", "glow 1"));
    EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u);
}

TEST_F(RoutineHostTest, AFirstStepThatDestroysItsHostWritesNothingIntoIt) {
    for (bool throughAChild : {false, true}) {
        Lamp& host = MakeLamp("Host");
        auto child = [&](Lamp& h) -> Routine {
            // From here on `h` refers to a destroyed component, so the rest of the child uses only
            // the fixture's log.
            t.Scene().DestroyNow(h.Object());
            log.push_back("destroyed");
            co_await NextFrame{};
            log.push_back("child after");
        };
        auto body = [&](Lamp& h, bool nested) -> Routine {
            if (nested) co_await child(h);
            else t.Scene().DestroyNow(h.Object());
            co_await NextFrame{};
            log.push_back("body after");
        };
        log.clear();
        // The host dies before StartRoutine returns, so the handle that comes back has already
        // ended.
        const ember::Subscription s = host.StartRoutine(body(host, throughAChild));
        EXPECT_FALSE(s.IsLive());
        t.Frames(3);
        if (throughAChild) EXPECT_THAT(log, ::testing::ElementsAre("destroyed"));
        else EXPECT_TRUE(log.empty());
    }
}

TEST_F(RoutineHostTest, AChildThatEndsItsHostAndReturnsAtOnceEndsTheAwaitingRoutineThere) {
    for (Leave how : {Leave::Deactivate, Leave::DestroyNow}) {
        for (bool inFirstStep : {true, false}) {
            log.clear();
            Lamp& host = MakeLamp("Host");
            auto child = [&](Lamp& h) -> Routine {
                log.push_back("child");
                Make(h.Object(), how);
                // Returning without a wait would hand control straight back to the awaiting body,
                // within the same step.
                co_return;
            };
            auto body = [&](Lamp& h, bool first) -> Routine {
                // Chooses where the host goes: inside StartRoutine itself, or in a later step
                // taken by the runner.
                if (!first) co_await NextFrame{};
                co_await child(h);
                log.push_back("one more step");
                // After DestroyNow this would write into a destroyed component, so the chain must
                // have ended before it.
                ++h.lit;
            };
            (void)host.StartRoutine(body(host, inFirstStep));
            t.Frames(3);
            EXPECT_THAT(log, ::testing::ElementsAre("child")) << int(how) << inFirstStep;
            // Deactivation ends the routine for good instead of pausing it. It also has to be gone
            // by now because its closures die with this iteration.
            EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u);
        }
    }
}

TEST_F(RoutineHostTest, ARoutineEndedFromInsideItsOwnStepTakesNoOtherStep) {
    Lamp& host = MakeLamp("Host");
    int steps = 0;
    ember::Subscription self;
    auto body = [&]() -> Routine {
        for (;;) {
            // The first step runs inside StartRoutine, before `self` is assigned, so the second is
            // the earliest that can end the routine by its handle. That step still runs on to its
            // co_await.
            if (++steps == 2) self.Dispose();
            co_await NextFrame{};
        }
    };
    self = host.StartRoutine(body());
    t.Frames(5);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.IsLive());
}

} // namespace
