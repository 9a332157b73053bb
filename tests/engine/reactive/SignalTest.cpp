// What the pooled handler list must get right beyond the bus contract: handles to a
// slot that was taken again (by the same signal or, since the pool is shared, by
// another), handlers that grow the pool while they run, captures whose destruction ends
// other handlers or destroys the signal, handles outliving the signal, and
// subscriptions that allocate nothing once the pool is warm.
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"
#include "support/AllocationCounter.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using ember::Signal;
using ember::Stream;
using ember::Subscription;
using ::testing::ElementsAre;

namespace {

TEST(SignalTest, AnEndedHandleNeverEndsTheHandlerThatTookItsSlotAgain) {
    Signal<int> signal;
    std::vector<std::string> heard;
    Subscription first = signal.Subscribe([&](int v) { heard.push_back("first " + std::to_string(v)); });
    first.Dispose();
    const Subscription second = signal.Subscribe([&](int v) { heard.push_back("second " + std::to_string(v)); });
    first.Dispose();
    EXPECT_FALSE(first.IsLive());
    EXPECT_TRUE(second.IsLive());
    signal.Emit(1);
    EXPECT_THAT(heard, ElementsAre("second 1"));
}

TEST(SignalTest, AHandlerThatGrowsThePoolKeepsItsOwnStateAndTheOrder) {
    Signal<int> signal;
    std::vector<std::string> heard;
    std::vector<Subscription> added;
    const std::string name = "a name long enough to live on the heap, not in the string itself";
    const Subscription grower = signal.Subscribe([&, name](int v) {
        for (int i = 0; i < 100; ++i)
            added.push_back(signal.Subscribe([&, i](int w) { heard.push_back(std::string("n").append(std::to_string(i)).append("@").append(std::to_string(w))); }));
        heard.push_back(name + "@" + std::to_string(v)); // read after the pool grew under it
    });
    const Subscription last = signal.Subscribe([&](int v) { heard.push_back("last@" + std::to_string(v)); });
    signal.Emit(1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], name + "@1");
    EXPECT_EQ(heard[1], "last@1");
    grower.Dispose();
    heard.clear();
    signal.Emit(2);
    ASSERT_EQ(heard.size(), 101u);
    EXPECT_EQ(heard[0], "last@2");
    EXPECT_EQ(heard[1], "n0@2");
    EXPECT_EQ(heard[100], "n99@2");
}

TEST(SignalTest, AHandlerThatMovesTheListAndThenEndsOthersLeavesEveryCallWithItsOwnHandler) {
    // The list holds each handler's call by value and moves when it grows: an ending
    // after the move must silence the moved entry, and the walk must go on over the
    // moved list (the sanitizer build catches a walk over the freed one).
    for (const bool endEarlier : {false, true}) {
        SCOPED_TRACE(endEarlier ? "ends an earlier handler" : "ends a later handler");
        Signal<int> signal;
        std::vector<std::string> heard;
        std::vector<Subscription> added;
        Subscription earlier = signal.Subscribe([&](int v) { heard.push_back("earlier@" + std::to_string(v)); });
        Subscription victim;
        const Subscription mover = signal.Subscribe([&](int v) {
            heard.push_back("mover@" + std::to_string(v));
            if (v != 1) return;
            for (int i = 0; i < 100; ++i)
                added.push_back(signal.Subscribe([&, i](int w) { heard.push_back(std::string("n").append(std::to_string(i)).append("@").append(std::to_string(w))); }));
            (endEarlier ? earlier : victim).Dispose();
        });
        victim = signal.Subscribe([&](int v) { heard.push_back("victim@" + std::to_string(v)); });
        const Subscription last = signal.Subscribe([&](int v) { heard.push_back("last@" + std::to_string(v)); });
        signal.Emit(1);
        if (endEarlier) EXPECT_THAT(heard, ElementsAre("earlier@1", "mover@1", "victim@1", "last@1"));
        else EXPECT_THAT(heard, ElementsAre("earlier@1", "mover@1", "last@1"));
        EXPECT_EQ(signal.LiveCount(), 103u);
        heard.clear();
        signal.Emit(2);
        ASSERT_EQ(heard.size(), 103u);
        EXPECT_EQ(heard[0], endEarlier ? "mover@2" : "earlier@2");
        EXPECT_EQ(heard[1], endEarlier ? "victim@2" : "mover@2");
        EXPECT_EQ(heard[2], "last@2");
        EXPECT_EQ(heard[3], "n0@2");
        EXPECT_EQ(heard[102], "n99@2");
    }
}

// Ends another subscription when it is destroyed.
struct EndsOnDestruction {
    Subscription* other;
    ~EndsOnDestruction() { other->Dispose(); }
};

TEST(SignalTest, ACaptureWhoseDestructionEndsAnotherHandlerLeavesTheListSound) {
    for (const bool insideAnEmission : {false, true}) {
        SCOPED_TRACE(insideAnEmission ? "ended inside an emission" : "ended outside");
        Signal<> signal;
        std::vector<std::string> heard;
        Subscription other;
        auto guard = std::make_shared<EndsOnDestruction>(EndsOnDestruction{&other});
        Subscription holder = signal.Subscribe([&, guard] { heard.push_back("holder"); });
        guard.reset();
        other = signal.Subscribe([&] { heard.push_back("other"); });
        const Subscription ender = signal.Subscribe([&] {
            heard.push_back("ender");
            if (insideAnEmission) holder.Dispose();
        });
        if (!insideAnEmission) holder.Dispose();
        // GCC 12 at -O3 follows Emit into the branch that frees a signal destroyed by its
        // own handler and warns on the second Emit; this signal lives to the end of the
        // scope, so the warning is false.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
        signal.Emit();
        signal.Emit();
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        if (insideAnEmission) EXPECT_THAT(heard, ElementsAre("holder", "other", "ender", "ender"));
        else EXPECT_THAT(heard, ElementsAre("ender", "ender"));
        EXPECT_FALSE(other.IsLive());
        EXPECT_EQ(signal.LiveCount(), 1u);
    }
}

TEST(SignalTest, HandlesOutliveTheSignalAndALargeHandlerWorksLikeASmallOne) {
    std::vector<int> heard;
    Subscription small, large;
    {
        Signal<int> signal;
        std::array<int, 32> payload{};
        payload[31] = 7;
        large = Stream<int>(signal).Where([](int v) { return v > 0; }).Subscribe([&, payload](int v) { heard.push_back(v * payload[31]); });
        small = signal.Subscribe([&](int v) { heard.push_back(v); });
        signal.Emit(2);
        signal.Emit(-1);
        EXPECT_TRUE(large.IsLive());
    }
    EXPECT_THAT(heard, ElementsAre(14, 2, -1));
    EXPECT_FALSE(large.IsLive());
    EXPECT_FALSE(small.IsLive());
    large.Dispose(); // nothing left to end
}

TEST(SignalTest, AHandleOutlivingItsSignalNeverEndsAHandlerOfAnotherSignal) {
    // The slots of a signal that is gone are taken again by the next subscriptions
    // anywhere; the old handles must read as ended and end nothing.
    std::vector<Subscription> old;
    {
        Signal<int> gone;
        for (int i = 0; i < 4; ++i) old.push_back(gone.Subscribe([](int) {}));
    }
    Signal<int> signal;
    std::vector<int> heard;
    std::vector<Subscription> fresh;
    for (int i = 0; i < 4; ++i) fresh.push_back(signal.Subscribe([&heard, i](int v) { heard.push_back(10 * v + i); }));
    const std::vector<Subscription> copies = old;
    for (const Subscription& s : copies) {
        EXPECT_FALSE(s.IsLive());
        s.Dispose();
    }
    for (const Subscription& s : fresh) EXPECT_TRUE(s.IsLive());
    signal.Emit(1);
    EXPECT_THAT(heard, ElementsAre(10, 11, 12, 13));
}

TEST(SignalTest, AHandlerThatDestroysItsSignalAndSubscribesElsewhereIsNotFollowedByTheNewcomers) {
    // The ended handlers of the destroyed signal keep their slots until the walk is
    // over: the newcomers elsewhere get other slots, and the walk calls none of them.
    std::vector<std::string> heard;
    Signal<int> other;
    std::vector<Subscription> newcomers;
    auto signal = std::make_unique<Signal<int>>();
    const Subscription first = signal->Subscribe([&](int v) {
        heard.push_back("first " + std::to_string(v));
        signal.reset();
        for (int i = 0; i < 70; ++i) // more than one chunk of the pool
            newcomers.push_back(other.Subscribe([&heard, i](int w) {
                heard.push_back(std::string("newcomer ").append(std::to_string(i)).append("@").append(std::to_string(w)));
            }));
    });
    std::vector<Subscription> later;
    for (int i = 0; i < 3; ++i) later.push_back(signal->Subscribe([&](int) { heard.push_back("later"); }));
    signal->Emit(1);
    EXPECT_THAT(heard, ElementsAre("first 1"));
    EXPECT_FALSE(first.IsLive());
    for (const Subscription& s : later) EXPECT_FALSE(s.IsLive());
    heard.clear();
    other.Emit(2);
    ASSERT_EQ(heard.size(), 70u);
    EXPECT_EQ(heard[0], "newcomer 0@2");
    EXPECT_EQ(heard[69], "newcomer 69@2");
}

TEST(SignalTest, AHandlerWhoseCaptureOwnsTheSignalEndsCleanly) {
    // Ending it destroys the capture, and with it the signal, while the signal is still
    // ending the handler; a moved-from handle is empty and ends nothing.
    std::vector<std::string> heard;
    auto signal = std::make_shared<Signal<>>();
    std::weak_ptr<Signal<>> watch = signal;
    Subscription mine = signal->Subscribe([&heard, keep = signal] { heard.push_back("owner"); });
    const Subscription bystander = signal->Subscribe([&] { heard.push_back("bystander"); });
    signal->Emit();
    signal.reset();
    Subscription moved = std::move(mine);
    mine.Dispose(); // NOLINT(bugprone-use-after-move): moved-from handles are empty
    EXPECT_TRUE(moved.IsLive());
    EXPECT_FALSE(watch.expired());
    moved.Dispose();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(bystander.IsLive());
    EXPECT_THAT(heard, ElementsAre("owner", "bystander"));
}

TEST(SignalTest, SubscribingAndEndingAllocateNothingOnceThePoolIsWarm) {
    Signal<int> signal;
    int sum = 0;
    std::vector<Subscription> keep;
    for (int i = 0; i < 8; ++i) keep.push_back(signal.Subscribe([&](int v) { sum += v; }));
    auto connectAndEnd = [&] {
        const Subscription s = Stream<int>(signal).Where([](int v) { return v != 3; }).Subscribe([&](int v) { sum += v; });
        s.Dispose();
    };
    connectAndEnd();
    ember::test::AllocationScope scope;
    for (int i = 0; i < 100; ++i) connectAndEnd();
    signal.Emit(1);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(sum, 8);
}

// Handlers ended outside an emission in any order, from the front (the order a scene's
// objects made them), from the back, from the middle or alternately: the rest keep
// their order, and new handlers go after them, without allocating once the list had
// room for that many.
TEST(SignalTest, EndingHandlersInAnyOrderKeepsTheRestInOrderAndReusesTheRoom) {
    struct Case {
        const char* name;
        std::vector<int> ends; // which of handlers 0..7 end, in that order
    };
    const std::vector<Case> cases{
        {"from the front", {0, 1, 2, 3, 4}},
        {"from the back", {7, 6, 5}},
        {"from the middle", {3, 4, 2, 5}},
        {"alternately", {0, 7, 1, 6}},
        {"every one, front first", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        Signal<int> signal;
        std::vector<int> heard;
        std::vector<Subscription> subs;
        subs.reserve(16);
        heard.reserve(16);
        for (int i = 0; i < 8; ++i) subs.push_back(signal.Subscribe([&heard, i](int) { heard.push_back(i); }));
        std::vector<int> expected;
        for (int i = 0; i < 8; ++i)
            if (std::find(c.ends.begin(), c.ends.end(), i) == c.ends.end()) expected.push_back(i);
        for (int e : c.ends) subs[static_cast<std::size_t>(e)].Dispose();
        signal.Emit(0);
        EXPECT_EQ(heard, expected) << c.name;
        // As many newcomers as went: they fit in the room the ended ones left.
        ember::test::AllocationScope scope;
        for (std::size_t k = 0; k < c.ends.size(); ++k)
            subs.push_back(signal.Subscribe([&heard, k](int) { heard.push_back(100 + static_cast<int>(k)); }));
        EXPECT_EQ(scope.Count(), 0u) << c.name;
        heard.clear();
        signal.Emit(0);
        for (std::size_t k = 0; k < c.ends.size(); ++k) expected.push_back(100 + static_cast<int>(k));
        EXPECT_EQ(heard, expected) << c.name;
    }
}

} // namespace
