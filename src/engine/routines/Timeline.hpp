#pragma once
// Owned timelines: a routine started bound to the objects it acts on ends by itself,
// without taking another step, once any of them is destroyed. Game code then holds
// plain references across waits instead of re-checking a Ref after each one:
//
//   Routines().Start(Shrinking(flame), ember::BoundTo{flame});          // shared runner
//   StartRoutine(Flying(bird), ember::BoundTo{bird, nestObject});        // on a component
//
// The binding is checked before every step of the routine and after every child
// routine it awaits returns, so a step that destroys a bound object at once is the
// last one. A binding to something already gone (an empty Ref, a null pointer) means
// the routine never starts. The list is a fixed small array: binding allocates nothing.
#include "engine/scene/Ref.hpp"

#include <cstddef>
#include <new>
#include <utility>

namespace ember {

class BoundTo {
public:
    static constexpr std::size_t kCapacity = 4;

    BoundTo() noexcept {}
    template <class... Targets>
        requires(sizeof...(Targets) <= kCapacity)
    BoundTo(const Targets&... targets) { // NOLINT: implicit so that `BoundTo{a, b}` reads naturally
        (Add(targets), ...);
    }
    // Only the bound entries are built, copied and destroyed: every routine frame holds
    // one of these, and most hold nothing.
    BoundTo(const BoundTo& o) {
        for (std::size_t i = 0; i < o.count_; ++i) Push(o.slots_[i].ref);
    }
    BoundTo(BoundTo&& o) noexcept { Take(o); }
    BoundTo& operator=(const BoundTo& o) {
        if (this != &o) {
            Clear();
            for (std::size_t i = 0; i < o.count_; ++i) Push(o.slots_[i].ref);
        }
        return *this;
    }
    BoundTo& operator=(BoundTo&& o) noexcept {
        if (this != &o) {
            Clear();
            Take(o);
        }
        return *this;
    }
    ~BoundTo() { Clear(); }

    std::size_t Count() const { return count_; }
    // Adds one more while there is room; false when full.
    bool TryAdd(const RefTarget& t) {
        if (count_ == kCapacity) return false;
        Add(t);
        return true;
    }
    bool Empty() const { return count_ == 0; }
    // True while every bound object still exists (and always when nothing is bound).
    bool AllAlive() const {
        for (std::size_t i = 0; i < count_; ++i)
            if (!slots_[i].ref) return false;
        return true;
    }

private:
    using Target = Ref<const RefTarget>;
    union Slot {
        Slot() noexcept {}
        ~Slot() {}
        Target ref;
    };

    void Add(const RefTarget& t) { Push(Target(&t)); }
    template <class T>
    void Add(const T* t) {
        Push(Target(static_cast<const RefTarget*>(t)));
    }
    template <class T>
    void Add(const Ref<T>& r) {
        Push(Target(static_cast<const RefTarget*>(r.Get())));
    }
    // An empty Ref stays empty, so a binding to something already gone reads as ended.
    void Push(Target r) { ::new (static_cast<void*>(&slots_[count_++].ref)) Target(std::move(r)); }
    void Take(BoundTo& o) noexcept {
        for (std::size_t i = 0; i < o.count_; ++i)
            ::new (static_cast<void*>(&slots_[i].ref)) Target(std::move(o.slots_[i].ref));
        count_ = o.count_;
        o.Clear();
    }
    void Clear() noexcept {
        while (count_ > 0) slots_[--count_].ref.~Target();
    }

    std::size_t count_ = 0; // first: the scheduler reads it on every step
    Slot slots_[kCapacity];
};

} // namespace ember
