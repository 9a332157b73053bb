#include "engine/reactive/SubscriptionBag.hpp"

#include "engine/scene/Component.hpp"

namespace ember {

void SubscriptionBag::Add(const Subscription& s) {
    if (disposed_) {
        s.Dispose();
        return;
    }
    items_.push_back(s);
}

void SubscriptionBag::EndAll() {
    // A handler may clear the very bag that holds it: move the list out first so the
    // ending never walks a vector that is being changed under it.
    std::vector<Subscription> ending;
    ending.swap(items_);
    for (const auto& s : ending) s.Dispose();
}

void SubscriptionBag::Clear() { EndAll(); }

void SubscriptionBag::Dispose() {
    disposed_ = true;
    EndAll();
}

void Subscription::AddTo(SubscriptionBag& bag) const { bag.Add(*this); }

void Subscription::AddTo(Component& owner) const { owner.OwnedSubscriptions().Add(*this); }

} // namespace ember
