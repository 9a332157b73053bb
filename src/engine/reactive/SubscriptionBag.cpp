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
    if (count_ >= kInline && more_.size() == more_.capacity()) DropEnded();
    if (count_ < kInline) inline_[count_] = s;
    else more_.push_back(s);
    ++count_;
}

void SubscriptionBag::DropEnded() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        if (!At(i).IsLive()) continue;
        if (kept != i) At(kept) = At(i);
        ++kept;
    }
    for (std::size_t i = kept; i < kInline && i < count_; ++i) inline_[i] = Subscription{};
    more_.resize(kept > kInline ? kept - kInline : 0);
    count_ = kept;
}

void SubscriptionBag::EndAll() {
    // A handler may clear the very bag that holds it: take the handles out first so
    // the ending never walks a list that is being changed under it.
    const std::size_t ended = count_;
    std::array<Subscription, kInline> first = inline_;
    std::vector<Subscription> rest;
    rest.swap(more_);
    inline_ = {};
    count_ = 0;
    for (std::size_t i = 0; i < ended && i < kInline; ++i) first[i].Dispose();
    for (const auto& s : rest) s.Dispose();
    // Nothing was added meanwhile: keep the storage for the next subscriptions, so an
    // object switched off and on again does not allocate its list afresh.
    if (count_ == 0) {
        rest.clear();
        more_.swap(rest);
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
