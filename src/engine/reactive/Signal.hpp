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
// takes the one allocation of a subscription. The walk goes over a list of entries in
// subscription order, each carrying the call itself (the function and its callable) so
// that a delivery is one load and one indirect call; a slot ended during an emission
// has its entry's call replaced by one that does nothing, and the list is compacted
// after the outermost emission. The list lives apart from the signal so that a handler
// can destroy the signal while the walk still reads it.
#include "engine/reactive/Subscription.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace ember {

class MessageBus;
template <class... Args>
class Stream;
template <class Filter, class... Args>
class FilteredStream;

// One handler in the walk's list: what to call, on what, and the slot its handle names.
struct SignalEntry {
    void (*call)();  // cast back to the signal's own signature
    void* target;    // the slot's callable
    Slot* slot;
};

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

    // The state word: the number of emissions (and clean-ups) under way, in units of
    // kWalking, and two flags below them, so that an emission with nothing unusual to
    // do tests one word once on its way in and once on its way out.
    static constexpr uint32_t kObserved = 1; // a bus channel whose bus has an observer
    static constexpr uint32_t kDeferred = 2; // dead > 0 || orphaned: work once the outermost emission ends
    static constexpr uint32_t kWalking = 4;

    void EndSlot(Slot& s) override {
        s.MarkEnded();
        if (state >= kWalking) { // compacted after the outermost emission
            Silence(s);
            ++dead;
            state |= kDeferred;
            return;
        }
        // Outside an emission it goes at once; the latest subscriptions are the ones
        // most often ended, so the last one goes without a search.
        if (entries[size - 1].slot == &s) --size;
        else Unlink(s);
        Recycle(s);
    }

    // The signal is gone: every handler ends now, the list goes once no emission
    // walks it any more.
    void Retire();

    std::size_t LiveCount() const {
        std::size_t n = 0;
        for (uint32_t i = 0; i < size; ++i) n += entries[i].slot->live ? 1 : 0;
        return n;
    }

    void Append(Slot& s, void (*call)()) {
        if (size == capacity) Grow();
        entries[size++] = SignalEntry{call, s.target, &s};
    }

    SignalEntry* entries = nullptr; // subscription order
    uint32_t size = 0;              // kept apart, so the walk reads a count, not two ends
    uint32_t capacity = 0;          // from entries on
    SignalEntry* block = nullptr;   // the list's storage: entries starts inside it once the first ones went
    void (*skip)() = nullptr;       // does nothing, with the signature of the calls
    uint32_t state = 0;             // see kWalking
    uint32_t dead = 0;              // ended during an emission, still in the list
    bool orphaned = false;          // the signal is gone

    // After the outermost emission, when the state says there is more to do than to
    // clear it; the core may be gone after.
    void EndOutermost() {
        state -= kWalking;
        if (state & kDeferred) Settle();
    }

    // Compacts the list and frees it if the signal is gone; the core may be gone after.
    void Settle();

private:
    void Grow();
    void Unlink(Slot& s);
    // An ended slot's entry stays until the list is compacted, calling nothing.
    void Silence(const Slot& s);
    // Marks every live handler ended and silences its entry; the list is compacted later.
    void EndEveryHandler();
    // Destroys the callable (its captures may end or add handlers: they are marked and
    // wait for the next round) and gives the slot back to the pool.
    void Recycle(Slot& s) {
        if (!s.destroy) {
            Slot::GiveBack(s);
            return;
        }
        state += kWalking;
        s.ClearPayload();
        Slot::GiveBack(s);
        state -= kWalking;
        if (state < kWalking && (state & kDeferred)) Settle();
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
        core.skip = reinterpret_cast<void (*)()>(&Skip);
        core.Append(slot, Emplace(slot, std::forward<F>(handler)));
        return Subscription(slot);
    }

    static void EmitOn(SignalCore& core, Args... args) {
        if (core.state == 0) [[likely]] EmitPlain(core, args...);
        else EmitMarked(core, args...);
    }

    // The outermost emission with nothing waiting: it stores constants, so emission
    // after emission carries no chain of counter updates through memory.
    static void EmitPlain(SignalCore& core, Args... args) {
        core.state = SignalCore::kWalking;
        Walk(core, args...);
        // Nothing may touch the core after EndOutermost: it may be gone.
        if (core.state != SignalCore::kWalking) [[unlikely]] core.EndOutermost();
        else core.state = 0;
    }

    // Nested, or on an observed channel: the outermost one settles.
    [[gnu::noinline]] static void EmitMarked(SignalCore& core, Args... args) {
        if (core.state < SignalCore::kWalking) {
            core.state += SignalCore::kWalking;
            Walk(core, args...);
            core.EndOutermost();
            return;
        }
        core.state += SignalCore::kWalking;
        Walk(core, args...);
        core.state -= SignalCore::kWalking;
    }

    static void Walk(SignalCore& core, Args... args) {
        // Newcomers wait for the next emission.
        const uint32_t count = core.size;
        if (count == 0) [[unlikely]] return;
        // The first one straight away, and the rest out of the way: a list with a single
        // handler then runs as straight-line code, with no jump taken but the call.
        Call(core.entries[0], args...);
        // Indexed afresh each time: a handler may subscribe and move the list. The slot
        // itself never moves, so calling into it is safe.
        if (count > 1) [[unlikely]] {
            for (uint32_t i = 1; i < count; ++i) Call(core.entries[i], args...);
        }
    }

    static void Call(const SignalEntry& e, Args... args) {
        reinterpret_cast<Invoke>(e.call)(e.target, args...);
    }

    static void Skip(void*, Args...) {}

    // Builds the callable in the slot and returns the call that runs it.
    template <class F>
    static void (*Emplace(Slot& slot, F&& f))() {
        using Fn = std::decay_t<F>;
        Invoke invoke = [](void* p, Args... a) { (*static_cast<Fn*>(p))(std::forward<Args>(a)...); };
        if constexpr (sizeof(Fn) <= Slot::kInline && alignof(Fn) <= alignof(std::max_align_t)) {
            slot.target = ::new (static_cast<void*>(slot.storage)) Fn(std::forward<F>(f));
            if constexpr (std::is_trivially_destructible_v<Fn>) slot.destroy = nullptr;
            else slot.destroy = [](void* p) { static_cast<Fn*>(p)->~Fn(); };
        } else {
            slot.target = new Fn(std::forward<F>(f));
            slot.destroy = [](void* p) { delete static_cast<Fn*>(p); };
        }
        return reinterpret_cast<void (*)()>(invoke);
    }

    SignalCore* core_;
};

} // namespace ember
