#include "engine/routines/RoutineScheduler.hpp"

#include "engine/reactive/SubscriptionBag.hpp"

#include <cassert>
#include <cstdint>
#include <utility>

namespace ember {

namespace {
// Float frame times do not add up exactly (0.02 is not representable), so a wait of
// one second at 50 frames a second would otherwise slip by a frame.
constexpr double kWaitTolerance = 1e-5;
constexpr std::size_t kAhead = 4;

// Pushes a step onto the steps on the stack for as long as it is in scope.
class StepScope {
public:
    explicit StepScope(Routine::promise_type* root) : step_{root, Routine::promise_type::stepTop} {
        Routine::promise_type::stepTop = &step_;
    }
    ~StepScope() { Routine::promise_type::stepTop = step_.outer; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
    Routine::promise_type::StepOnStack& Step() { return step_; }

private:
    Routine::promise_type::StepOnStack step_;
};
} // namespace

RoutineScheduler::~RoutineScheduler() { EndAll(); }

void RoutineScheduler::EndSlot(Slot& slot) { End(*static_cast<Record*>(slot.target)); }

void RoutineScheduler::EndAll() {
    // Ending runs the frames' destructors, which may start routines: those stay.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Record* r = order_[i].record) End(*r);
    CloseGaps(0, 0);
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
    r.link = root;
    r.listIndex = static_cast<uint32_t>(order_.size());
    Slot& slot = Slot::Take(*this);
    slot.target = &r;
    order_.push_back(Entry{&r, &slot});
    return &r;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound) {
    Record* r = Create(std::move(routine), std::move(bound));
    if (!r) return {};
    Subscription s = Subscription(*order_[r->listIndex].slot);
    Resume(*r);
    return s;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound, SubscriptionBag& host) {
    Record* r = Create(std::move(routine), std::move(bound));
    Subscription s = r ? Subscription(*order_[r->listIndex].slot) : Subscription();
    host.Add(s); // ends it at once if the bag is already disposed
    if (s.IsLive()) Resume(*r);
    return s;
}

bool RoutineScheduler::Stepping(const Record& r) {
    for (const StepOnStack* s = Record::stepTop; s; s = s->outer)
        if (s->root == &r) return true;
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
    order_[r.listIndex].slot->MarkEnded(); // handles read as ended from now on, even while it finishes its step
}

void RoutineScheduler::DestroyFrame(Record& r) {
    Entry& e = order_[r.listIndex];
    assert(e.record == &r);
    Slot& slot = *e.slot;
    e.record = nullptr;
    e.slot = nullptr;
    Slot::GiveBack(slot);
    // Last: the frame's destructors may run any code, and the record goes with it.
    Record::Destroy(Routine::Handle::from_promise(r));
}

void RoutineScheduler::NoteWait(Entry& e) const {
    const detail::PendingWait& w = detail::gWait;
    e.due = clock_.frame + 1;
    e.kind = w.kind;
    if (w.kind == detail::WaitKind::Seconds) {
        e.seconds = w.seconds;
        e.waitStart = clock_.time;
    }
}

// A step started from outside the pass (the first one, inside Start) may run inside
// another routine's step: the steps on the stack say so.
void RoutineScheduler::Resume(Record& r) {
    StepScope scope(&r);
    r.link.resume();
    if ((r.flags || detail::gWait.kind == detail::WaitKind::Finished) && AfterStep(r, scope.Step())) return;
    NoteWait(order_[r.listIndex]);
}

bool RoutineScheduler::AfterStep(Record& r, StepOnStack& step) {
    for (;;) {
        if (r.Ended()) break;
        Routine::Handle c = r.link;
        if (!c.done()) {
            // It waits, unless its step destroyed something it is bound to.
            if ((r.flags & Record::kWatch) && !r.ChainAlive()) break;
            return false;
        }
        // A routine that finished hands the step back to the one awaiting it, which goes
        // on until it too waits or ends.
        if (&c.promise() == &r) break; // the root finished
        if ((r.flags & Record::kWatch) && !r.ChainAlive()) break;
        Routine::Handle up = c.promise().link;
        r.link = up;
        up.resume();
    }
    // Off the stack before the frame goes: its destructors may end other routines.
    step.root = nullptr;
    if (!r.Ended()) MarkEnded(r);
    DestroyFrame(r);
    return true;
}

bool RoutineScheduler::EndIfUnbound(Record& r) {
    if (r.ChainAlive()) return false;
    // A bound object is gone: end here, before the routine could touch it.
    End(r);
    return true;
}

void RoutineScheduler::CloseGaps(std::size_t from, std::size_t keep) {
    const std::size_t size = order_.size();
    for (std::size_t i = from; i < size; ++i) {
        Record* r = order_[i].record;
        if (!r) continue;
        if (keep != i) {
            order_[keep] = order_[i];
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
    // frame, so a fixed count is enough; they are only ever appended (and may move the
    // list, so entries are read by index after a step). A routine ended meanwhile (by a
    // step, or by a handle) has left an empty entry where it was listed.
    StepScope scope(nullptr);
    StepOnStack& step = scope.Step();
    const std::size_t count = order_.size();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A long list outruns the cache: ask for a frame a few places ahead now.
        if (i + kAhead < count) {
            if (const Record* next = order_[i + kAhead].record)
                __builtin_prefetch(next); // the promise shares the frame's first line
        }
        Record* r = order_[i].record;
        if (!r) continue;
        if (r->flags && EndIfUnbound(*r)) continue;
        const Entry& e = order_[i];
        if (frame >= e.due &&
            (e.kind != detail::WaitKind::Seconds || (time - e.waitStart) + kWaitTolerance >= e.seconds)) {
            step.root = r;
            r->link.resume();
            if ((r->flags || detail::gWait.kind == detail::WaitKind::Finished) && AfterStep(*r, step)) continue;
            step.root = nullptr;
            NoteWait(order_[i]);
        }
        if (keep != i) {
            order_[keep] = order_[i];
            r->listIndex = static_cast<uint32_t>(keep);
        }
        ++keep;
    }
    if (keep != order_.size()) CloseGaps(count, keep); // something ended or started
}

std::size_t RoutineScheduler::ActiveCount() const {
    std::size_t n = 0;
    for (const Entry& e : order_) n += (e.record && !e.record->Ended()) ? 1 : 0;
    return n;
}

} // namespace ember
