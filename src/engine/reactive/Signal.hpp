#pragma once
// An ordered list of handlers that can be called safely while handlers subscribe and
// end subscriptions. It is the one delivery mechanism behind the message bus, the
// frame streams, trigger streams and value observers, so they all share one contract:
//  - handlers run in subscription order;
//  - a handler added during an emission does not see that emission;
//  - an ended handler sees nothing more, even later in the same emission;
//  - emissions may nest; the inner one completes before the outer continues;
//  - a handler may destroy the signal itself (its owner) in the middle of an emission;
//  - emitting allocates nothing and touches no reference count.
//
// Handlers live in pooled slots that never move (so a running handler is never moved
// under itself), each holding its callable in place; a callable too large for the slot
// takes the one allocation of a subscription. The walk goes over a list of slot
// addresses in subscription order; a slot ended during an emission is only marked, and
// the list is compacted after the outermost emission.
#include "engine/reactive/Subscription.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ember {

template <class... Args>
class Signal {
public:
    Signal() : core_(new Core) { core_->Retain(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        // Subscriptions may outlive the signal: end them so their handles read as dead.
        Core& core = *core_;
        core.orphaned = true;
        for (Slot* slot : core.order) core.Kill(*slot);
        core.unsettled = true;
        if (core.depth == 0) core.Compact();
        core.Release(); // the list goes once no handle and no emission holds it
    }

    template <class F>
    Subscription Subscribe(F&& handler) {
        Slot& slot = core_->Take();
        slot.Emplace(std::forward<F>(handler));
        core_->order.push_back(&slot);
        return Subscription(*core_, &slot, slot.generation);
    }

    void Emit(Args... args) {
        Core& core = *core_;
        // Newcomers wait for the next emission.
        const std::size_t count = core.order.size();
        ++core.depth;
        for (std::size_t i = 0; i < count; ++i) {
            // Indexed afresh each time: a handler may subscribe and grow the list. The
            // slot itself never moves, so calling into it is safe.
            Slot* slot = core.order[i];
            if (slot->live) slot->invoke(slot->target, args...);
        }
        // Nothing may touch the signal after this: it may be gone.
        if (--core.depth == 0 && core.unsettled) core.Settle();
    }

    std::size_t LiveCount() const {
        std::size_t n = 0;
        for (const Slot* s : core_->order) n += s->live ? 1 : 0;
        return n;
    }

private:
    static constexpr std::size_t kInline = 48;

    struct Slot {
        alignas(std::max_align_t) unsigned char storage[kInline];
        void* target = nullptr;                   // the callable: in storage, or on the heap
        void (*invoke)(void*, Args...) = nullptr;
        void (*destroy)(void*) = nullptr;         // null when there is nothing to destroy
        Slot* nextFree = nullptr;
        uint32_t generation = 0;
        bool live = false;

        template <class F>
        void Emplace(F&& f) {
            using Fn = std::decay_t<F>;
            invoke = [](void* p, Args... a) { (*static_cast<Fn*>(p))(std::forward<Args>(a)...); };
            if constexpr (sizeof(Fn) <= kInline && alignof(Fn) <= alignof(std::max_align_t)) {
                target = ::new (static_cast<void*>(storage)) Fn(std::forward<F>(f));
                if constexpr (std::is_trivially_destructible_v<Fn>) destroy = nullptr;
                else destroy = [](void* p) { static_cast<Fn*>(p)->~Fn(); };
            } else {
                target = new Fn(std::forward<F>(f));
                destroy = [](void* p) { delete static_cast<Fn*>(p); };
            }
            live = true;
        }
        // Destroys the callable; its captures' destructors may run any code.
        void Clear() {
            void (*d)(void*) = destroy;
            destroy = nullptr;
            invoke = nullptr;
            if (d) d(target);
        }
    };

    struct Core final : SlotHost {
        static constexpr std::size_t kChunk = 16;
        std::vector<Slot*> order;                       // subscription order
        std::vector<std::unique_ptr<Slot[]>> chunks;    // the pool; slots never move
        Slot* free = nullptr;
        int depth = 0;                                  // emissions (and compactions) under way
        std::size_t dead = 0;                           // ended, still in `order`
        bool orphaned = false;                          // the signal is gone
        bool unsettled = false;                         // dead > 0 || orphaned: work after an emission

        Slot& Take() {
            if (!free) {
                chunks.push_back(std::make_unique<Slot[]>(kChunk));
                Slot* chunk = chunks.back().get();
                for (std::size_t i = kChunk; i-- > 0;) {
                    chunk[i].nextFree = free;
                    free = &chunk[i];
                }
            }
            Slot& s = *free;
            free = s.nextFree;
            s.nextFree = nullptr;
            ++s.generation;
            return s;
        }

        void Kill(Slot& s) {
            if (!s.live) return;
            s.live = false;
            ++s.generation; // handles to it read as ended
            ++dead;
            unsettled = true;
        }

        bool SlotLive(const void* slot, uint32_t generation) const override {
            const Slot* s = static_cast<const Slot*>(slot);
            return s->live && s->generation == generation;
        }

        void EndSlot(void* slot, uint32_t generation) override {
            Slot* s = static_cast<Slot*>(slot);
            if (!s->live || s->generation != generation) return;
            Kill(*s);
            if (depth > 0) return; // compacted after the outermost emission
            // Outside an emission it goes at once; the latest subscriptions are the
            // ones most often ended, so look from the back.
            if (order.back() == s) {
                order.pop_back();
            } else {
                auto it = std::find(order.rbegin(), order.rend(), s);
                if (it != order.rend()) order.erase(std::next(it).base());
            }
            unsettled = --dead > 0 || orphaned;
            Recycle(*s);
        }

        // Destroys the callable (its captures may end or add handlers: they are marked
        // and wait for the next round) and returns the slot to the pool.
        void Recycle(Slot& s) {
            if (!s.destroy) {
                s.invoke = nullptr;
                s.nextFree = free;
                free = &s;
                return;
            }
            ++depth;
            s.Clear();
            s.nextFree = free;
            free = &s;
            --depth;
            if (depth == 0 && dead > 0) Compact();
        }

        void Compact() {
            ++depth;
            while (dead > 0) {
                dead = 0;
                Slot* gone = nullptr;
                std::size_t kept = 0;
                for (Slot* s : order) {
                    if (s->live) order[kept++] = s;
                    else {
                        s->nextFree = gone;
                        gone = s;
                    }
                }
                order.resize(kept);
                while (gone) {
                    Slot* s = gone;
                    gone = s->nextFree;
                    s->Clear();
                    s->nextFree = free;
                    free = s;
                }
            }
            --depth;
            unsettled = orphaned;
        }

        void Settle() {
            if (dead > 0) Compact();
            if (refs_ == 0) delete this;
        }

        void Unreferenced() override {
            if (depth == 0) delete this;
        }

        ~Core() override {
            for (Slot* s : order) s->Clear();
        }
    };

    Core* core_;
};

} // namespace ember
