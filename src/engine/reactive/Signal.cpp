#include "engine/reactive/Signal.hpp"

#include <cstring>

namespace ember {

void SignalCore::Grow() {
    // Room the first entries left at the front is used first. Doubling keeps appends
    // cheap, and the list never shrinks, so a channel whose subscriptions come and go
    // reaches its size once and allocates nothing after.
    if (entries != block) {
        std::memmove(block, entries, size * sizeof(SignalEntry));
        capacity += static_cast<uint32_t>(entries - block);
        entries = block;
        if (size < capacity) return;
    }
    const uint32_t grown = capacity == 0 ? 8 : capacity * 2;
    auto* moved = new SignalEntry[grown];
    if (size > 0) std::memcpy(moved, entries, size * sizeof(SignalEntry));
    delete[] block;
    block = entries = moved;
    capacity = grown;
}

void SignalCore::Unlink(Slot& s) {
    // Searched from both ends, and closed up from the nearer one: a scene's objects end
    // their subscriptions in the order they made them or in the reverse, and either way
    // each goes in a few steps rather than a walk and a move of the whole list.
    for (uint32_t lo = 0, hi = size; lo < hi; ++lo) {
        --hi;
        uint32_t i = 0;
        if (entries[hi].slot == &s) i = hi;
        else if (entries[lo].slot == &s) i = lo;
        else continue;
        if (i < size / 2) {
            std::memmove(entries + 1, entries, i * sizeof(SignalEntry));
            ++entries;
            --capacity;
        } else {
            std::memmove(entries + i, entries + i + 1, (size - i - 1) * sizeof(SignalEntry));
        }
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
    delete[] block;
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
