// Routines bound to the objects they act on: they end, without another step, once any
// bound object is destroyed, whichever host runs them. The probes are touched only
// through plain references, so a step after destruction is a use after free that the
// sanitizer build reports, besides the counts checked here.
#include "support/TestEngine.hpp"

#include "engine/routines/Timeline.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ember::BoundTo;
using ember::NextFrame;
using ember::Routine;
using ember::Seconds;
using ember::test::TestEngine;

namespace {

class Probe final : public ember::Component {
    EMBER_COMPONENT(Probe)
public:
    int touched = 0;
};

enum class Host { SharedRunner, OtherComponent, Bag };

struct TimelineTest : ::testing::Test {
    TestEngine t;
    // Declared after the engine, so it is destroyed before it and lets go of its routines while
    // the engine still exists.
    ember::SubscriptionBag bag;
    std::vector<std::string> log;

    Probe& MakeProbe(const char* name) { return t.Scene().CreateObject(name).AddComponent<Probe>(); }

    // A member coroutine: it keeps a plain reference to the probe and counts a touch before each
    // wait. With 3 waits it logs step 0, step 1, step 2 and, once the third wait is over, end.
    Routine TouchAfterWaits(Probe& probe, int waits) {
        for (int i = 0; i < waits; ++i) {
            ++probe.touched;
            log.push_back("step " + std::to_string(i));
            co_await Seconds{0.1f};
        }
        log.push_back("end");
    }

    // Takes the routine by value because it is moved into exactly one of the hosts. The returned
    // handle is dropped on purpose: the steps expected later show that dropping it does not end
    // the routine.
    void StartOn(Host host, Routine r, BoundTo bound) {
        switch (host) {
        case Host::SharedRunner: (void)t.Get().Routines().Start(std::move(r), bound); break;
        // The host is an object of its own, so destroying the probe leaves the host alive and only
        // the binding can end the routine.
        case Host::OtherComponent:
            (void)t.Scene().CreateObject("Runner").GetTransform().StartRoutine(std::move(r), bound);
            break;
        case Host::Bag: (void)t.Get().Routines().Start(std::move(r), bound, bag); break;
        }
    }
};

TEST_F(TimelineTest, EndsWhenTheBoundObjectIsDestroyedMidWaitAndNeverTouchesItAgain) {
    // One engine serves all three rounds, so each must clear the log and leave no active routine
    // behind for the next.
    for (Host host : {Host::SharedRunner, Host::OtherComponent, Host::Bag}) {
        log.clear();
        Probe& probe = MakeProbe("Probe");
        StartOn(host, TouchAfterWaits(probe, 100), BoundTo{probe.Object()});
        t.Frames(12, 0.02f); // two more steps, each after 0.1 s
        ASSERT_THAT(log, ::testing::ElementsAre("step 0", "step 1", "step 2")) << int(host);
        t.Scene().Destroy(probe.Object()); // freed at the end of this frame
        // These 0.8 s would hold several more steps, and with 100 waits the routine is far from
        // its natural end.
        t.Frames(40, 0.02f);
        EXPECT_THAT(log, ::testing::ElementsAre("step 0", "step 1", "step 2")) << int(host);
        EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u) << int(host);
    }
}

// The three objects are bound in three forms: an object, a pointer to a component and a Ref. Only
// A is touched by the routine, so losing B or C ends it purely through the binding.
TEST_F(TimelineTest, AnyOfSeveralBoundObjectsEndsIt) {
    // Which of three bound objects goes (none: the routine runs to its end).
    for (int doomed : {-1, 0, 1, 2}) {
        log.clear();
        Probe& a = MakeProbe("A");
        Probe& b = MakeProbe("B");
        ember::GameObject& c = t.Scene().CreateObject("C");
        (void)t.Get().Routines().Start(TouchAfterWaits(a, 3), BoundTo{a.Object(), &b, ember::Ref<ember::GameObject>(c)});
        t.Frames(1);
        // Taken while all three are alive; a Ref turns false when its object goes, which the
        // cleanup below relies on to skip the doomed one.
        const ember::Ref<ember::GameObject> gone[] = {a.Object(), b.Object(), c};
        if (doomed >= 0) t.Scene().DestroyNow(*gone[doomed]);
        t.Frames(30);
        if (doomed < 0) EXPECT_THAT(log, ::testing::ElementsAre("step 0", "step 1", "step 2", "end"));
        else EXPECT_THAT(log, ::testing::ElementsAre("step 0")) << doomed;
        for (const auto& o : gone)
            if (o) t.Scene().DestroyNow(*o);
    }
}

TEST_F(TimelineTest, AFifthBindingIsRefusedAndTheFourKeepBinding) {
    Probe* probes[5] = {&MakeProbe("A"), &MakeProbe("B"), &MakeProbe("C"), &MakeProbe("D"), &MakeProbe("E")};
    BoundTo bound;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(bound.TryAdd(*probes[i])) << i;
    // The limit is four: the refused call returns false and leaves the count as it was.
    EXPECT_FALSE(bound.TryAdd(*probes[4]));
    EXPECT_EQ(bound.Count(), 4u);
    // Only the four bound ones end the routine: the refused fifth going changes nothing.
    Probe& worker = MakeProbe("Worker");
    (void)t.Get().Routines().Start(TouchAfterWaits(worker, 100), bound);
    t.Scene().DestroyNow(probes[4]->Object());
    t.Frames(12); // a step every 0.1 s
    // The first touch happens inside Start, before E is destroyed, so a count above 1 proves that
    // a step ran afterwards.
    EXPECT_GT(worker.touched, 1);
    const int touched = worker.touched;
    // D took the last accepted place, so this also shows that the fourth binding really counts.
    t.Scene().DestroyNow(probes[3]->Object());
    t.Frames(12);
    EXPECT_EQ(worker.touched, touched);
}

TEST_F(TimelineTest, BoundToSomethingAlreadyGoneNeverStarts) {
    Probe& probe = MakeProbe("Probe");
    ember::Ref<ember::GameObject> gone(t.Scene().CreateObject("Gone"));
    t.Scene().DestroyNow(*gone.Get());
    // The probe is alive and only the other binding is dead. One dead binding is enough: the body
    // does not run even up to its first wait, and the returned subscription is not live.
    ember::Subscription s = t.Get().Routines().Start(TouchAfterWaits(probe, 3), BoundTo{probe, gone});
    t.Frames(30);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(s.IsLive());
    EXPECT_EQ(probe.touched, 0);
}

TEST_F(TimelineTest, AStepThatDestroysABoundObjectIsTheLastOne) {
    Probe& probe = MakeProbe("Probe");
    // A coroutine lambda reads its captures through the lambda object, so the lambda is a named
    // local that outlives the frames run below; a temporary would leave them dangling after the
    // first wait.
    auto body = [&](Probe& p) -> Routine {
        ++p.touched;
        // The object goes while its own routine is running. The code up to the next wait still
        // executes, so from here it may use only data the test owns.
        t.Scene().DestroyNow(p.Object());
        log.push_back("destroyed");
        co_await NextFrame{};
        log.push_back("after");
        ++p.touched;
    };
    (void)t.Get().Routines().Start(body(probe), BoundTo{probe});
    t.Frames(3);
    EXPECT_THAT(log, ::testing::ElementsAre("destroyed"));
}

TEST_F(TimelineTest, AChildThatDestroysABoundObjectAndReturnsAtOnceEndsTheAwaitingRoutine) {
    Probe& probe = MakeProbe("Probe");
    // Returns without ever waiting, so control passes straight back to the parent in the same
    // step; the bindings have to be checked at that hand-over too, not just when a wait ends.
    auto child = [&](Probe& p) -> Routine {
        t.Scene().DestroyNow(p.Object());
        log.push_back("child");
        // Makes the lambda a coroutine; without a co_ keyword in its body it would not be one.
        co_return;
    };
    auto parent = [&](Probe& p) -> Routine {
        co_await child(p);
        log.push_back("parent goes on");
        ++p.touched;
    };
    (void)t.Get().Routines().Start(parent(probe), BoundTo{probe});
    t.Frames(2);
    EXPECT_THAT(log, ::testing::ElementsAre("child"));
    EXPECT_EQ(t.Get().Routines().ActiveCount(), 0u);
}

TEST_F(TimelineTest, DestroyedWhileAChildWaitsEndsTheWholeChain) {
    Probe& probe = MakeProbe("Probe");
    auto parent = [&](Probe& p) -> Routine {
        // Only the parent is given a binding; the awaited child has none of its own and must end
        // with it.
        co_await TouchAfterWaits(p, 5);
        log.push_back("parent goes on");
        ++p.touched;
    };
    (void)t.Get().Routines().Start(parent(probe), BoundTo{probe});
    t.Frames(6);
    t.Scene().Destroy(probe.Object());
    t.Frames(40);
    EXPECT_THAT(log, ::testing::ElementsAre("step 0", "step 1"));
}

} // namespace
