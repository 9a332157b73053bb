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
// the list is compacted after the outermost emission. The list lives apart from the
// signal so that a handler can destroy the signal while the walk still reads it.
#include "engine/reactive/Subscription.hpp"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ember {

class MessageBus;
template <class... Args>
class Stream;
template <class Filter, class... Args>
class FilteredStream;

// The part of a signal an emission walks and a handle ends slots on; the same for
// every signature, the callables' types are known only to the signal. A signal keeps
// it on the heap, so that a handler may destroy the signal while the walk goes on.
// One cache line each, so that the bus finds a channel by a shift of its number.
class alignas(64) SignalCore final : public SlotHost {
public:
    SignalCore() = default;
    SignalCore(const SignalCore&) = delete;
    SignalCore& operator=(const SignalCore&) = delete;
    // For a core that lives in its owner (the bus's channels), never while an emission
    // walks it: ends every handler. A signal's own core goes through Retire instead.
    ~SignalCore();

    void EndSlot(Slot& s) override {
        s.MarkEnded();
        if (depth > 0) { // compacted after the outermost emission
            ++dead;
            unsettled = true;
            return;
        }
        // Outside an emission it goes at once; the latest subscriptions are the ones
        // most often ended, so the last one goes without a search.
        if (order.back() == &s) order.pop_back();
        else Unlink(s);
        Recycle(s);
    }

    // The signal is gone: every handler ends now, the list goes once no emission
    // walks it any more.
    void Retire();

    std::size_t LiveCount() const {
        std::size_t n = 0;
        for (const Slot* s : order) n += s->live ? 1 : 0;
        return n;
    }

    std::vector<Slot*> order; // subscription order
    int depth = 0;            // emissions (and clean-ups) under way
    std::size_t dead = 0;     // ended during one of them, still in `order`
    bool orphaned = false;    // the signal is gone
    bool unsettled = false;   // dead > 0 || orphaned: work once the outermost emission ends

    // Compacts the list and frees it if the signal is gone; the core may be gone after.
    void Settle();

private:
    void Unlink(Slot& s);
    // Destroys the callable (its captures may end or add handlers: they are marked and
    // wait for the next round) and gives the slot back to the pool.
    void Recycle(Slot& s) {
        if (!s.destroy) {
            s.invoke = nullptr;
            Slot::GiveBack(s);
            return;
        }
        ++depth;
        s.ClearPayload();
        Slot::GiveBack(s);
        if (--depth == 0 && unsettled) Settle();
    }
    void Compact();
};

template <class... Args>
class Signal {
public:
    Signal() : core_(new SignalCore) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // Subscriptions may outlive the signal: they read as ended.
    ~Signal() { core_->Retire(); }

    template <class F>
    Subscription Subscribe(F&& handler) {
        return SubscribeOn(*core_, std::forward<F>(handler));
    }

    void Emit(Args... args) { EmitOn(*core_, args...); }

    std::size_t LiveCount() const { return core_->LiveCount(); }

private:
    friend class MessageBus; // keeps the cores of its channels in a table of its own
    template <class... A>
    friend class Stream;
    template <class P, class... A>
    friend class FilteredStream;

    using Invoke = void (*)(void*, Args...);

    template <class F>
    static Subscription SubscribeOn(SignalCore& core, F&& handler) {
        Slot& slot = Slot::Take(core);
        Emplace(slot, std::forward<F>(handler));
        core.order.push_back(&slot);
        return Subscription(slot);
    }

    static void EmitOn(SignalCore& core, Args... args) {
        if (core.depth == 0) [[likely]] {
            // The outermost emission stores constants, so emission after emission
            // carries no chain of counter updates through memory.
            core.depth = 1;
            Walk(core, args...);
            core.depth = 0;
            // Nothing may touch the core after this: it may be gone.
            if (core.unsettled) core.Settle();
            return;
        }
        ++core.depth; // nested: the outermost one settles
        Walk(core, args...);
        --core.depth;
    }

    static void Walk(SignalCore& core, Args... args) {
        // Newcomers wait for the next emission.
        const std::size_t count = core.order.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Indexed afresh each time: a handler may subscribe and grow the list. The
            // slot itself never moves, so calling into it is safe.
            Slot* slot = core.order[i];
            if (slot->live) reinterpret_cast<Invoke>(slot->invoke)(slot->target, args...);
        }
    }

    template <class F>
    static void Emplace(Slot& slot, F&& f) {
        using Fn = std::decay_t<F>;
        Invoke invoke = [](void* p, Args... a) { (*static_cast<Fn*>(p))(std::forward<Args>(a)...); };
        slot.invoke = reinterpret_cast<void (*)()>(invoke);
        if constexpr (sizeof(Fn) <= Slot::kInline && alignof(Fn) <= alignof(std::max_align_t)) {
            slot.target = ::new (static_cast<void*>(slot.storage)) Fn(std::forward<F>(f));
            if constexpr (std::is_trivially_destructible_v<Fn>) slot.destroy = nullptr;
            else slot.destroy = [](void* p) { static_cast<Fn*>(p)->~Fn(); };
        } else {
            slot.target = new Fn(std::forward<F>(f));
            slot.destroy = [](void* p) { delete static_cast<Fn*>(p); };
        }
    }

    SignalCore* core_;
};

} // namespace ember
