// The bag keeps its first few handles in itself and the rest in a list it keeps: what
// it must still get right is ending every handle, in order, however many it holds and
// however many have ended elsewhere, and not allocating for its first few.
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/SubscriptionBag.hpp"
#include "support/AllocationCounter.hpp"

#include <gmock/gmock.h>

#include <vector>

using ember::Signal;
using ember::Subscription;
using ember::SubscriptionBag;

namespace {

TEST(SubscriptionBagTest, ClearingEndsEveryHandleItHoldsAcrossBothItsParts) {
    for (std::size_t n : {std::size_t{1}, SubscriptionBag::kInline, SubscriptionBag::kInline + 1, std::size_t{40}}) {
        SCOPED_TRACE(n);
        Signal<> signal;
        int calls = 0;
        SubscriptionBag bag;
        std::vector<Subscription> handles;
        for (std::size_t i = 0; i < n; ++i) {
            handles.push_back(signal.Subscribe([&] { ++calls; }));
            bag.Add(handles.back());
        }
        EXPECT_EQ(bag.Count(), n);
        bag.Clear();
        EXPECT_EQ(bag.Count(), 0u);
        for (const Subscription& h : handles) EXPECT_FALSE(h.IsLive());
        signal.Emit();
        EXPECT_EQ(calls, 0);
    }
}

TEST(SubscriptionBagTest, HandlesEndedElsewhereMakeRoomAndTheLiveOnesStay) {
    Signal<> signal;
    int calls = 0;
    SubscriptionBag bag;
    std::vector<Subscription> kept;
    // Many short lives, every fifth kept: the bag holds about the live ones, not all.
    for (int i = 0; i < 500; ++i) {
        const Subscription s = signal.Subscribe([&] { ++calls; });
        bag.Add(s);
        if (i % 5 == 0) kept.push_back(s);
        else s.Dispose();
    }
    EXPECT_LE(bag.Count(), 2 * kept.size() + SubscriptionBag::kInline);
    signal.Emit();
    EXPECT_EQ(calls, static_cast<int>(kept.size()));
    for (const Subscription& h : kept) EXPECT_TRUE(h.IsLive());
    bag.Dispose();
    for (const Subscription& h : kept) EXPECT_FALSE(h.IsLive());
}

TEST(SubscriptionBagTest, ItsFirstFewHandlesAllocateNothing) {
    Signal<> signal;
    std::vector<Subscription> handles;
    for (std::size_t i = 0; i < SubscriptionBag::kInline; ++i) handles.push_back(signal.Subscribe([] {}));
    SubscriptionBag bag;
    const ember::test::AllocationScope scope;
    for (const Subscription& h : handles) bag.Add(h);
    EXPECT_EQ(scope.Count(), 0u);
}

} // namespace
