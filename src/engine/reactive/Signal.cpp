/*
 * Manages a channel's ordered handler entries and the end of their slots. Ending comes in two
 * stages: the slot is marked and its entry's call becomes skip, then Compact drops dead entries
 * and gives the slots back.
 */
#include "engine/reactive/Signal.hpp"

#include <cstring>

namespace ember {

void SignalCore::Grow() {
    // Doubling keeps appends cheap, and the list never shrinks, so a channel whose
    // subscriptions come and go reaches its size once and allocates nothing after.
    const uint32_t grown = capacity == 0 ? 8 : capacity * 2;
    auto* moved = new SignalEntry[grown];
    if (size > 0) std::memcpy(moved, entries, size * sizeof(SignalEntry));
    delete[] entries;
    entries = moved;
    capacity = grown;
}

void SignalCore::Unlink(Slot& s) {
    for (uint32_t i = size; i-- > 0;) {
        if (entries[i].slot != &s) continue;
        std::memmove(entries + i, entries + i + 1, (size - i - 1) * sizeof(SignalEntry));
        --size;
        return;
    }
}

// The entry stays in place, so the positions of the others do not shift as they would with Unlink.
void SignalCore::Silence(const Slot& s) {
    for (uint32_t i = size; i-- > 0;) {
        if (entries[i].slot != &s) continue;
        entries[i].call = skip;
        return;
    }
}

void SignalCore::EndEveryHandler() {
    for (uint32_t i = 0; i < size; ++i) {
        SignalEntry& e = entries[i];
        if (!e.slot->live) continue;
        e.slot->MarkEnded();
        e.call = skip;
        ++dead;
    }
}

void SignalCore::Retire() {
    orphaned = true;
    state |= kDeferred;
    EndEveryHandler();
    // During a walk the core must survive, so settling is left for later; otherwise it may be
    // deleted right here.
    if (state < kWalking) Settle();
}

SignalCore::~SignalCore() {
    EndEveryHandler();
    if (dead > 0) Compact();
    delete[] entries;
}

void SignalCore::Compact() {
    // Counts as a walk, so a Retire reached from ClearPayload cannot delete the core midway.
    // Handlers that die meanwhile raise dead again, and the loop makes another pass.
    state += kWalking;
    while (dead > 0) {
        dead = 0;
        Slot* gone = nullptr;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < size; ++i) {
            const SignalEntry e = entries[i];
            if (e.slot->live) entries[kept++] = e;
            else {
                e.slot->nextFree = gone;
                gone = e.slot;
            }
        }
        size = kept;
        while (gone) {
            Slot* s = gone;
            gone = s->nextFree;
            s->ClearPayload();
            Slot::GiveBack(*s);
        }
    }
    state -= kWalking;
    if (!orphaned) state &= ~kDeferred;
}

void SignalCore::Settle() {
    if (dead > 0) Compact();
    // Nothing may touch the core after this.
    if (orphaned) delete this;
}

} // namespace ember
