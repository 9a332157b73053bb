#pragma once
// A component's collection of live subscriptions. Adding to a disposed bag ends the
// newcomer at once, so a late registration can never outlive a bag that was retired.
#include "engine/reactive/Subscription.hpp"

#include <cstddef>
#include <vector>

namespace ember {

class SubscriptionBag {
public:
    SubscriptionBag() = default;
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;
    ~SubscriptionBag() { Dispose(); }

    void Add(const Subscription& s);
    std::size_t Count() const { return items_.size(); }
    void Clear();
    void Dispose();
    bool IsDisposed() const { return disposed_; }

private:
    void EndAll();
    std::vector<Subscription> items_;
    bool disposed_ = false;
};

} // namespace ember
