#pragma once
// A slot is the record a subscription handle names: one handler of a handler list, or
// one piece of live work of any other host. Slots come from one process-wide pool and
// are reused, never freed, so a handle can always read its slot, even after the host
// has gone, and no handle keeps anything alive or counts references. A slot's
// generation changes every time it ends, so a handle of an older generation (a handle
// to work that ended, a handle outliving its host, a handle to a slot that was taken
// again) reads as ended.
//
// The engine runs on one thread: the pool takes no lock.
#include <cstddef>
#include <cstdint>

namespace ember {

struct Slot;

// Whoever holds live slots and ends them when a handle asks.
class SlotHost {
public:
    // A handle of the slot's current generation asks for its end. The host calls
    // MarkEnded on the slot (now or before it next runs the slot's work) and gives the
    // slot back to the pool once nothing of its own refers to it any more.
    virtual void EndSlot(Slot& slot) = 0;

protected:
    ~SlotHost() = default;
};

struct Slot {
    static constexpr std::size_t kInline = 48;

    // The host's payload, kept in place (a handler list builds its callable here).
    alignas(std::max_align_t) unsigned char storage[kInline];
    SlotHost* host = nullptr;          // set while the slot is taken
    void* target = nullptr;            // the host's: its callable, in storage or on the heap
    void (*destroy)(void*) = nullptr;  // destroys `target`; null when there is nothing to destroy
    Slot* nextFree = nullptr;
    uint32_t generation = 0;
    bool live = false;

    // From now on every handle made so far reads as ended.
    void MarkEnded() {
        live = false;
        ++generation;
    }

    // Destroys the payload; its destructor may run any code.
    void ClearPayload() {
        void (*d)(void*) = destroy;
        destroy = nullptr;
        if (d) d(target);
    }

    // A live slot for `host`, from the pool.
    static Slot& Take(SlotHost& host);
    // Back to the pool: the slot has ended and its payload is cleared.
    static void GiveBack(Slot& slot);
};

namespace detail {
inline constinit Slot* gFreeSlots = nullptr;
inline constinit std::size_t gFreeSlotCount = 0;
Slot* GrowSlotPool(); // adds a chunk of slots to the free list and returns its head
} // namespace detail

// Grows the pool, if need be, until at least `free` slots wait on its free list. A scene
// calls it when it loads, so the subscriptions and routines its run adds later (a finish
// starting its flights, an effect subscribing as it plays) find room without allocating
// inside a frame.
void ReserveFreeSlots(std::size_t free);

inline Slot& Slot::Take(SlotHost& host) {
    Slot* s = detail::gFreeSlots;
    if (!s) s = detail::GrowSlotPool();
    detail::gFreeSlots = s->nextFree;
    --detail::gFreeSlotCount;
    s->nextFree = nullptr;
    s->host = &host;
    s->live = true;
    return *s;
}

inline void Slot::GiveBack(Slot& slot) {
    slot.host = nullptr;
    slot.nextFree = detail::gFreeSlots;
    detail::gFreeSlots = &slot;
    ++detail::gFreeSlotCount;
}

} // namespace ember
