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

#include <array>
#include <cstddef>
#include <utility>

namespace ember {

class BoundTo {
public:
    static constexpr std::size_t kCapacity = 4;

    BoundTo() = default;
    template <class... Targets>
        requires(sizeof...(Targets) <= kCapacity)
    BoundTo(const Targets&... targets) { // NOLINT: implicit so that `BoundTo{a, b}` reads naturally
        (Add(targets), ...);
    }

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
            if (!targets_[i]) return false;
        return true;
    }

private:
    void Add(const RefTarget& t) { Push(Ref<const RefTarget>(&t)); }
    template <class T>
    void Add(const T* t) {
        Push(Ref<const RefTarget>(static_cast<const RefTarget*>(t)));
    }
    template <class T>
    void Add(const Ref<T>& r) {
        Push(Ref<const RefTarget>(static_cast<const RefTarget*>(r.Get())));
    }
    // An empty Ref stays empty, so a binding to something already gone reads as ended.
    void Push(Ref<const RefTarget> r) { targets_[count_++] = std::move(r); }

    std::array<Ref<const RefTarget>, kCapacity> targets_{};
    std::size_t count_ = 0;
};

} // namespace ember
