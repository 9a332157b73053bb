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
constexpr std::size_t kRoomForRoutines = 256;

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

bool RoutineScheduler::AfterFlaggedStep(Record& r, StepOnStack& step) {
    return EndedByFinishing(r, step) || AfterStep(r, step);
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
