#pragma once
// A subscription is a handle to something that can be ended exactly once: a message
// handler, a frame stream, a trigger stream or a running routine. Ending twice is a
// no-op; an empty handle ends nothing.
#include "engine/reactive/Slot.hpp"

#include <cstdint>
#include <utility>

namespace ember {

class Component;
class SubscriptionBag;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    // A handle to a slot's current generation; copies are plain copies.
    explicit Subscription(Slot& slot) : slot_(&slot), generation_(slot.generation) {}
    Subscription(const Subscription&) = default;
    Subscription(Subscription&& o) noexcept : slot_(std::exchange(o.slot_, nullptr)), generation_(o.generation_) {}
    Subscription& operator=(Subscription o) noexcept {
        std::swap(slot_, o.slot_);
        std::swap(generation_, o.generation_);
        return *this;
    }
    ~Subscription() = default;

    void Dispose() const {
        if (slot_ && slot_->generation == generation_) slot_->host->EndSlot(*slot_);
    }
    bool IsLive() const { return slot_ && slot_->generation == generation_; }

    // Ties the subscription to an owner: the component (ended when it is destroyed,
    // not when its object is deactivated) or a bag (ended when the bag is cleared or
    // disposed, or when the bag's component is destroyed).
    void AddTo(Component& owner) const;
    void AddTo(SubscriptionBag& bag) const;

private:
    Slot* slot_ = nullptr; // handler lists, the routine runner, any other slot host
    uint32_t generation_ = 0;
};

} // namespace ember
