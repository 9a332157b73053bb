#pragma once
// A component's collection of live subscriptions. Adding to a disposed bag ends the
// newcomer at once, so a late registration can never outlive a bag that was retired.
//
// The first few live in the bag itself: a component that starts its first routine in
// the middle of a level (a coin's flight, a bump) does not allocate for it. More spill
// into a list that keeps its storage, so a running level reuses what it has grown.
#include "engine/reactive/Subscription.hpp"

#include <array>
#include <cstddef>
#include <vector>

namespace ember {

class SubscriptionBag {
public:
    static constexpr std::size_t kInline = 4;

    SubscriptionBag() = default;
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;
    ~SubscriptionBag() { Dispose(); }

    void Add(const Subscription& s);
    std::size_t Count() const { return count_; }
    void Clear();
    void Dispose();
    bool IsDisposed() const { return disposed_; }

private:
    void EndAll();
    // Drops the handles that have ended, keeping the order of the rest.
    void DropEnded();
    Subscription& At(std::size_t i) { return i < kInline ? inline_[i] : more_[i - kInline]; }

    std::array<Subscription, kInline> inline_{};
    std::vector<Subscription> more_; // the ones after the first kInline, in order
    std::size_t count_ = 0;
    bool disposed_ = false;
};

} // namespace ember
