#include "engine/reactive/SubscriptionBag.hpp"

#include "engine/scene/Component.hpp"

#include <vector>

namespace ember {

void SubscriptionBag::Add(const Subscription& s) {
    if (disposed_) {
        s.Dispose();
        return;
    }
    // Before growing, let go of what has ended (routines that ran out, handlers ended
    // elsewhere): a component that starts a routine per coin or bump keeps a bag of the
    // few that still run instead of one that grows all level long.
    if (items_.size() == items_.capacity())
        std::erase_if(items_, [](const Subscription& held) { return !held.IsLive(); });
    items_.push_back(s);
}

void SubscriptionBag::EndAll() {
    // A handler may clear the very bag that holds it: move the list out first so the
    // ending never walks a vector that is being changed under it.
    std::vector<Subscription> ending;
    ending.swap(items_);
    for (const auto& s : ending) s.Dispose();
    // Nothing was added meanwhile: keep the storage for the next subscriptions, so an
    // object switched off and on again does not allocate its routine list afresh.
    if (items_.empty()) {
        ending.clear();
        items_.swap(ending);
    }
}

void SubscriptionBag::Clear() { EndAll(); }

void SubscriptionBag::Dispose() {
    disposed_ = true;
    EndAll();
}

void Subscription::AddTo(SubscriptionBag& bag) const { bag.Add(*this); }

void Subscription::AddTo(Component& owner) const { owner.OwnedSubscriptions().Add(*this); }

} // namespace ember
