#include "engine/routines/RoutineScheduler.hpp"

#include "engine/reactive/SubscriptionBag.hpp"

#include <cstdint>

namespace ember {

namespace {
// Float frame times do not add up exactly (0.02 is not representable), so a wait of
// one second at 50 frames a second would otherwise slip by a frame.
constexpr double kWaitTolerance = 1e-5;
} // namespace

RoutineScheduler::~RoutineScheduler() { EndAll(); }

void RoutineScheduler::EndSlot(Slot& slot) { End(*static_cast<Record*>(slot.target)); }

void RoutineScheduler::EndAll() {
    // Ending runs the frames' destructors, which may start routines: those stay.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Record* r = order_[i]) End(*r);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Record* r = order_[i];
        if (!r) continue;
        order_[keep] = r;
        r->listIndex = static_cast<uint32_t>(keep++);
    }
    order_.resize(keep);
}

RoutineScheduler::Record* RoutineScheduler::Create(Routine routine, BoundTo bound) {
    Routine::Handle root = routine.Release();
    if (!root) return nullptr;
    if (!bound.AllAlive()) {
        root.destroy();
        return nullptr;
    }
    Record& r = root.promise();
    // What the root was written on is never checked; what it was started bound to is.
    r.BindTo(std::move(bound));
    r.watch = r.Bound();
    r.current = root;
    r.clock = &clock_;
    r.listIndex = static_cast<uint32_t>(order_.size());
    r.slot = &Slot::Take(*this);
    r.slot->target = &r;
    order_.push_back(&r);
    return &r;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound) {
    Record* r = Create(std::move(routine), std::move(bound));
    if (!r) return {};
    Subscription s = Subscription(*r->slot);
    Resume(*r);
    return s;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound, SubscriptionBag& host) {
    Record* r = Create(std::move(routine), std::move(bound));
    Subscription s = r ? Subscription(*r->slot) : Subscription();
    host.Add(s); // ends it at once if the bag is already disposed
    if (s.IsLive()) Resume(*r);
    return s;
}

void RoutineScheduler::End(Record& r) {
    if (r.ended) return;
    MarkEnded(r);
    // A routine that ends itself (or is ended by something it calls) is still on the
    // stack: its frame goes when it next suspends.
    if (!r.running) DestroyFrame(r);
}

void RoutineScheduler::MarkEnded(Record& r) {
    r.ended = true;
    r.slot->MarkEnded(); // handles read as ended from now on, even while it finishes its step
}

void RoutineScheduler::DestroyFrame(Record& r) {
    if (r.listIndex < order_.size() && order_[r.listIndex] == &r) order_[r.listIndex] = nullptr;
    Slot::GiveBack(*r.slot);
    // Last: the frame's destructors may run any code, and the record goes with it.
    Routine::Handle::from_promise(r).destroy();
}

void RoutineScheduler::Resume(Record& r) {
    r.running = true;
    r.current.resume();
    AfterStep(r);
}

void RoutineScheduler::AfterStep(Record& r) {
    for (;;) {
        if (r.ended) break;
        Routine::Handle c = r.current;
        if (!c.done()) {
            // It waits (the usual case), unless its step destroyed something it is bound to.
            if (r.watch && !r.ChainAlive()) break;
            r.running = false;
            return;
        }
        // A routine that finished hands the step back to the one awaiting it, which goes
        // on until it too waits or ends.
        Routine::Handle up = c.promise().continuation;
        if (!up) break; // the root finished
        if (r.watch && !r.ChainAlive()) break;
        r.current = up;
        up.resume();
    }
    r.running = false;
    if (!r.ended) MarkEnded(r);
    DestroyFrame(r);
}

void RoutineScheduler::Step(uint64_t frame, double time) {
    clock_.frame = frame;
    clock_.time = time;
    // One pass: step what is due and close the gaps that ended routines leave. Routines
    // started during this step have run their first step already and wait for a later
    // frame, so a fixed count is enough; they are only ever appended. A routine ended
    // meanwhile (by a step, or by a handle) has left a null where it was listed.
    const std::size_t count = order_.size();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Record* r = order_[i];
        if (!r) continue;
        if (r->watch && !r->ChainAlive()) {
            // A bound object is gone: end here, before the routine could touch it.
            End(*r);
            continue;
        }
        if (frame >= r->dueFrame && (!r->timed || (time - r->waitStart) + kWaitTolerance >= r->seconds)) {
            r->running = true;
            r->current.resume();
            if (r->ended || r->watch || r->current.done()) [[unlikely]] {
                AfterStep(*r);
                if (!order_[i]) continue; // it ended in this step
            } else {
                r->running = false; // waits again: the usual case, kept here without a call
            }
        }
        if (keep != i) {
            order_[keep] = r;
            r->listIndex = static_cast<uint32_t>(keep);
        }
        ++keep;
    }
    const std::size_t size = order_.size();
    for (std::size_t i = count; i < size; ++i) {
        Record* r = order_[i];
        if (!r) continue;
        if (keep != i) {
            order_[keep] = r;
            r->listIndex = static_cast<uint32_t>(keep);
        }
        ++keep;
    }
    order_.resize(keep);
}

std::size_t RoutineScheduler::ActiveCount() const {
    std::size_t n = 0;
    for (const Record* r : order_) n += (r && !r->ended) ? 1 : 0;
    return n;
}

} // namespace ember
