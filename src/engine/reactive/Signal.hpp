#pragma once
// An ordered list of handlers that can be called safely while handlers subscribe and
// end subscriptions. It is the one delivery mechanism behind the message bus, the
// frame streams, trigger streams and value observers, so they all share one contract:
//  - handlers run in subscription order;
//  - a handler added during an emission does not see that emission;
//  - an ended handler sees nothing more, even later in the same emission;
//  - emissions may nest; the inner one completes before the outer continues;
//  - emitting allocates nothing.
#include "engine/reactive/Subscription.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ember {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() : core_(std::make_shared<Core>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        // Subscriptions may outlive the signal: end them so their handles read as dead.
        // A handler may destroy the signal's owner in the middle of an emission; the
        // emission still walks the list, so it stays as it is (only ended) and goes
        // with the last emission that holds it.
        Core& core = *core_;
        ++core.depth; // no compaction while the list is walked here
        for (std::size_t i = 0; i < core.slots.size(); ++i) core.slots[i]->End();
        --core.depth;
        if (core.depth == 0) core.slots.clear();
    }

    Subscription Subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>(std::move(handler), core_);
        core_->slots.push_back(slot);
        return Subscription(slot);
    }

    void Emit(Args... args) {
        // Held for the whole emission: a handler may destroy the owner of this signal.
        const std::shared_ptr<Core> keep = core_;
        Core& core = *keep;
        const std::size_t count = core.slots.size();
        ++core.depth;
        for (std::size_t i = 0; i < count; ++i) {
            // Index each time: a handler may subscribe and grow the vector. The slot
            // itself stays put (shared), so calling into it is safe.
            Slot* slot = core.slots[i].get();
            if (slot->IsLive()) slot->handler(args...);
        }
        --core.depth;
        if (core.depth == 0 && core.dead > 0) core.Compact();
    }

    std::size_t LiveCount() const {
        std::size_t n = 0;
        for (auto& s : core_->slots) n += s->IsLive() ? 1 : 0;
        return n;
    }

private:
    struct Slot;
    struct Core {
        std::vector<std::shared_ptr<Slot>> slots;
        int depth = 0;
        std::size_t dead = 0;
        void Compact() {
            std::erase_if(slots, [](const std::shared_ptr<Slot>& s) { return !s->IsLive(); });
            dead = 0;
        }
    };
    struct Slot final : SubscriptionNode {
        Slot(Handler h, const std::shared_ptr<Core>& c) : handler(std::move(h)), core(c) {}
        Handler handler;
        std::weak_ptr<Core> core;
        void OnEnd() override {
            if (auto c = core.lock()) {
                ++c->dead;
                if (c->depth == 0) c->Compact();
            }
        }
    };
    std::shared_ptr<Core> core_;
};

} // namespace ember
