#include "engine/routines/RoutineScheduler.hpp"

#include "engine/reactive/SubscriptionBag.hpp"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ember {

namespace {
// Float frame times do not add up exactly (0.02 is not representable), so a wait of
// one second at 50 frames a second would otherwise slip by a frame.
constexpr double kWaitTolerance = 1e-5;
constexpr std::size_t kAhead = 4;
constexpr std::size_t kRoomForRoutines = 256;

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
    CloseGaps();
}

inline void RoutineScheduler::MarkEnded(Record& r) {
    r.flags |= Record::kEnded;
    order_[r.listIndex].slot->MarkEnded(); // handles read as ended from now on, even while it finishes its step
}

inline void RoutineScheduler::DestroyFrame(Record& r) {
    Entry& e = order_[r.listIndex];
    assert(e.record == &r);
    Slot& slot = *e.slot;
    e.wait = Entry::kEmpty;
    e.record = nullptr;
    e.slot = nullptr;
    ++gaps_;
    Slot::GiveBack(slot);
    // Last: the frame's destructors may run any code, and the record goes with it.
    Record::Destroy(Routine::Handle::from_promise(r));
}

// A root that ran to its end with nothing bound and no child in its chain: the usual
// end, without the general walk.
inline bool RoutineScheduler::EndedByFinishing(Record& r, StepOnStack& step) {
    if (r.flags != Record::kFinished || r.link != Routine::Handle::from_promise(r)) return false;
    step.root = nullptr; // off the stack before the frame goes: its destructors may end other routines
    MarkEnded(r);
    DestroyFrame(r);
    return true;
}

RoutineScheduler::RoutineScheduler() {
    // Room for the routines a busy level runs at once, and frames for each size, so
    // the first of them started in a running frame does not allocate.
    order_.reserve(kRoomForRoutines);
    FramePool::Prime();
}

inline Slot& RoutineScheduler::Enlist(Routine::Handle root) {
    Record& r = root.promise();
    r.link = root;
    r.listIndex = static_cast<uint32_t>(order_.size());
    Slot& slot = Slot::Take(*this);
    slot.target = &r;
    order_.push_back(Entry{Entry::kEmpty, &r, &slot}); // its first step notes its wait
    return slot;
}

RoutineScheduler::Record* RoutineScheduler::Create(Routine& routine, BoundTo& bound) {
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
    (void)Enlist(root);
    return &r;
}

// A step started from outside the pass (the first one, inside Start) may run inside
// another routine's step: the steps on the stack say so.
inline void RoutineScheduler::Resume(Record& r) {
    StepScope scope(&r);
    r.link.resume();
    if (r.flags && (EndedByFinishing(r, scope.Step()) || AfterStep(r, scope.Step()))) return;
    NoteWait(order_[r.listIndex], r, clock_.frame);
}

Subscription RoutineScheduler::Start(Routine routine) {
    Routine::Handle root = routine.Release();
    if (!root) return {};
    Record& r = root.promise();
    r.DropBindings(); // what it was written on is never checked
    Subscription s = Subscription(Enlist(root));
    Resume(r);
    return s;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound) {
    Record* r = Create(routine, bound);
    if (!r) return {};
    Subscription s = Subscription(*order_[r->listIndex].slot);
    Resume(*r);
    return s;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound, SubscriptionBag& host) {
    Record* r = Create(routine, bound);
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

void RoutineScheduler::NoteWait(Entry& e, const Record& r, uint64_t frame) {
    const detail::PendingWait& w = detail::gWait;
    const bool timed = w.kind == detail::WaitKind::Seconds;
    e.wait = Entry::Wait(frame + 1, (r.flags & Record::kWatch) != 0, timed);
    if (timed) {
        ::new (static_cast<void*>(e.slot->storage)) TimedWait{clock_.time, w.seconds};
    }
}

bool RoutineScheduler::AfterStep(Record& r, StepOnStack& step) {
    for (;;) {
        if (r.Ended()) break;
        Routine::Handle c = r.link;
        if (!c.done()) {
            // It waits, unless its step destroyed something it is bound to.
            r.flags &= static_cast<uint8_t>(~Record::kFinished);
            if ((r.flags & Record::kWatch) && !r.ChainAlive()) break;
            return false;
        }
        // A routine that finished hands the step back to the one awaiting it, which goes
        // on until it too waits or ends.
        r.flags &= static_cast<uint8_t>(~Record::kFinished);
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

bool RoutineScheduler::EndIfUnbound(Record& r, StepOnStack& step) {
    if (r.ChainAlive()) return false;
    // A bound object is gone: end here, before the routine could touch it. (The
    // routine stepped last is off the stack: its frame's destructors may end it.)
    step.root = nullptr;
    End(r);
    return true;
}

void RoutineScheduler::CloseGaps() {
    std::size_t keep = 0;
    const std::size_t size = order_.size();
    for (std::size_t i = 0; i < size; ++i) {
        Record* r = order_[i].record;
        if (!r) continue;
        if (keep != i) {
            order_[keep] = order_[i];
            r->listIndex = static_cast<uint32_t>(keep);
        }
        ++keep;
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(keep), order_.end());
    gaps_ = 0;
}

bool RoutineScheduler::DueAfterChecks(std::size_t i, uint64_t frame, StepOnStack& step) {
    Record* r = order_[i].record;
    if (!r) return false;
    if (r->flags && EndIfUnbound(*r, step)) return false;
    const Entry& e = order_[i];
    if (!e.DueBy(frame)) return false;
    if (!e.Timed()) return true;
    const TimedWait& t = TimingOf(*e.slot);
    return (clock_.time - t.start) + kWaitTolerance >= t.seconds;
}

inline void RoutineScheduler::StepEntry(std::size_t i, uint64_t frame, StepOnStack& step) {
    if (order_[i].wait > frame && !DueAfterChecks(i, frame, step)) return;
    Record* r = order_[i].record;
    step.root = r;
    r->link.resume();
    if (r->flags && (EndedByFinishing(*r, step) || AfterStep(*r, step))) return;
    NoteWait(order_[i], *r, frame); // read again: the step may have started routines, which moves the list
}

void RoutineScheduler::Step(uint64_t frame, double time) {
    clock_.frame = frame;
    clock_.time = time;
    // One pass in start order. Routines started during it have run their first step
    // already and wait for a later frame, so a fixed count is enough; they are only ever
    // appended. A routine ended meanwhile (by a step, or by a handle) leaves an empty
    // entry, and the gaps are closed once the pass is over.
    // The pass's step names the routine it stepped last until the next one steps; only
    // what may run in between (ending an unbound routine) needs it cleared.
    StepScope scope(nullptr);
    StepOnStack& step = scope.Step();
    const std::size_t count = order_.size();
    const std::size_t ahead = count > kAhead ? count - kAhead : 0;
    std::size_t i = 0;
    // A long list outruns the cache: ask for a frame a few places ahead (its first line
    // holds all a short step reads). The address is only a hint: an empty entry's null
    // is harmless.
    for (; i < ahead; ++i) {
        __builtin_prefetch(order_[i + kAhead].record);
        StepEntry(i, frame, step);
    }
    for (; i < count; ++i) StepEntry(i, frame, step);
    if (gaps_ != 0) CloseGapsAfterPass();
}

void RoutineScheduler::CloseGapsAfterPass() {
    if (gaps_ == 1 && !order_.back().record) { // the one gap is at the end: nothing moves
        order_.pop_back();
        gaps_ = 0;
        return;
    }
    CloseGaps();
}

std::size_t RoutineScheduler::ActiveCount() const {
    std::size_t n = 0;
    for (const Entry& e : order_) n += (e.record && !e.record->Ended()) ? 1 : 0;
    return n;
}

} // namespace ember
