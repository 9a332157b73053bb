#include "engine/reactive/Signal.hpp"

#include <algorithm>

namespace ember {

void SignalCore::Unlink(Slot& s) {
    auto it = std::find(order.rbegin(), order.rend(), &s);
    if (it != order.rend()) order.erase(std::next(it).base());
}

void SignalCore::Retire() {
    orphaned = true;
    unsettled = true;
    for (Slot* s : order) {
        if (!s->live) continue;
        s->MarkEnded();
        ++dead;
    }
    if (depth == 0) Settle();
}

SignalCore::~SignalCore() {
    for (Slot* s : order) {
        if (!s->live) continue;
        s->MarkEnded();
        ++dead;
    }
    if (dead > 0) Compact();
}

void SignalCore::Compact() {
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
            s->ClearPayload();
            Slot::GiveBack(*s);
        }
    }
    --depth;
    unsettled = orphaned;
}

void SignalCore::Settle() {
    if (dead > 0) Compact();
    if (orphaned) delete this;
}

} // namespace ember
