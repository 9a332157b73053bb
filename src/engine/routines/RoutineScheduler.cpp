#include "engine/routines/RoutineScheduler.hpp"

#include "engine/reactive/SubscriptionBag.hpp"

#include <cstdint>
#include <utility>

namespace ember {

namespace {
// Float frame times do not add up exactly (0.02 is not representable), so a wait of
// one second at 50 frames a second would otherwise slip by a frame.
constexpr double kWaitTolerance = 1e-5;
constexpr std::size_t kAhead = 4;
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
        Record::Destroy(root);
        return nullptr;
    }
    Record& r = root.promise();
    // What the root was written on is never checked; what it was started bound to is.
    r.BindTo(std::move(bound));
    if (r.Bound()) r.flags = Record::kWatch;
    r.current = root;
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

bool RoutineScheduler::Stepping(const Record& r) const {
    for (const Record* p = stepping_; p; p = p->outer)
        if (p == &r) return true;
    return false;
}

void RoutineScheduler::End(Record& r) {
    if (r.Ended()) return;
    MarkEnded(r);
    // A routine that ends itself (or is ended by something it calls, or by a routine
    // its step started) is still on the stack: its frame goes when it next suspends.
    if (!Stepping(r)) DestroyFrame(r);
}

void RoutineScheduler::MarkEnded(Record& r) {
    r.flags |= Record::kEnded;
    r.slot->MarkEnded(); // handles read as ended from now on, even while it finishes its step
}

void RoutineScheduler::DestroyFrame(Record& r) {
    if (r.listIndex < order_.size() && order_[r.listIndex] == &r) order_[r.listIndex] = nullptr;
    Slot::GiveBack(*r.slot);
    // Last: the frame's destructors may run any code, and the record goes with it.
    Record::Destroy(Routine::Handle::from_promise(r));
}

// A step started from outside the pass (the first one, inside Start) may run inside
// another routine's step: the chain of routines on the stack runs through `outer`.
void RoutineScheduler::Resume(Record& r) {
    const detail::RoutineClock* outerClock = std::exchange(detail::gStepClock, &clock_);
    r.outer = stepping_;
    stepping_ = &r;
    r.current.resume();
    if (r.flags) {
        (void)AfterStep(r);
    } else {
        stepping_ = r.outer;
        r.outer = nullptr;
    }
    detail::gStepClock = outerClock;
}

bool RoutineScheduler::AfterStep(Record& r) {
    for (;;) {
        if (r.Ended()) break;
        Routine::Handle c = r.current;
        if (!c.done()) {
            // It waits, unless its step destroyed something it is bound to.
            r.flags &= static_cast<uint8_t>(~Record::kFinished);
            if ((r.flags & Record::kWatch) && !r.ChainAlive()) break;
            stepping_ = r.outer;
            r.outer = nullptr;
            return false;
        }
        // A routine that finished hands the step back to the one awaiting it, which goes
        // on until it too waits or ends.
        r.flags &= static_cast<uint8_t>(~Record::kFinished);
        Routine::Handle up = c.promise().continuation;
        if (!up) break; // the root finished
        if ((r.flags & Record::kWatch) && !r.ChainAlive()) break;
        r.current = up;
        up.resume();
    }
    // Off the stack before the frame goes: its destructors may end other routines.
    stepping_ = r.outer;
    r.outer = nullptr;
    if (!r.Ended()) MarkEnded(r);
    DestroyFrame(r);
    return true;
}

bool RoutineScheduler::TimeUp(Record& r, double time) {
    if (!((time - r.waitStart) + kWaitTolerance >= r.seconds)) return false;
    r.timed = false;
    return true;
}

bool RoutineScheduler::EndIfUnbound(Record& r) {
    if (r.ChainAlive()) return false;
    // A bound object is gone: end here, before the routine could touch it. (The
    // routine stepped last is off the stack: its frame's destructors may end it.)
    stepping_ = nullptr;
    End(r);
    return true;
}

void RoutineScheduler::CloseGaps(std::size_t from, std::size_t keep) {
    const std::size_t size = order_.size();
    for (std::size_t i = from; i < size; ++i) {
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

void RoutineScheduler::Step(uint64_t frame, double time) {
    clock_.frame = frame;
    clock_.time = time;
    // One pass: step what is due and close the gaps that ended routines leave. Routines
    // started during this step have run their first step already and wait for a later
    // frame, so a fixed count is enough; they are only ever appended. A routine ended
    // meanwhile (by a step, or by a handle) has left a null where it was listed.
    const detail::RoutineClock* outerClock = std::exchange(detail::gStepClock, &clock_);
    const std::size_t count = order_.size();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A long list outruns the cache: ask for the frames a few places ahead now (the
        // front of the frame and the next line, where the resume point is kept).
        if (i + kAhead < count) {
            if (const Record* next = order_[i + kAhead]) {
                __builtin_prefetch(reinterpret_cast<const char*>(next) - 16);
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 48);
            }
        }
        Record* r = order_[i];
        if (!r) continue;
        if (r->flags && EndIfUnbound(*r)) continue;
        if (frame >= r->dueFrame && (!r->timed || TimeUp(*r, time))) {
            stepping_ = r;
            r->current.resume();
            if (r->flags && AfterStep(*r)) continue; // it ended in this step
        }
        if (keep != i) {
            order_[keep] = r;
            r->listIndex = static_cast<uint32_t>(keep);
        }
        ++keep;
    }
    stepping_ = nullptr;
    detail::gStepClock = outerClock;
    if (keep != order_.size()) CloseGaps(count, keep); // something ended or started
}

std::size_t RoutineScheduler::ActiveCount() const {
    std::size_t n = 0;
    for (const Record* r : order_) n += (r && !r->Ended()) ? 1 : 0;
    return n;
}

} // namespace ember
