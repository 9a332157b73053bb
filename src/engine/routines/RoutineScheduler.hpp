#pragma once
// Runs started routines once per frame in the order they were started. Used directly
// it is the shared runner (routines that outlive their starter); components and bags
// host routines by keeping the Subscription that Start returns. Any routine may be
// bound to the objects it acts on (see Timeline.hpp) and then ends with them.
//
// A started routine's record is in two parts, neither allocated on its own: its root
// coroutine frame holds the chain's links and flags (see Routine.hpp), and the runner's
// flat list, in start order, holds one entry per routine with its wait and its slot.
// One pass a frame reads the entries in order, steps what is due, and closes the gaps
// of what ended. Handles name the routine's slot of the shared slot pool by its
// generation, so a handle to a routine that ended (whose frame memory may hold another
// routine by now) reads as ended.
#include "engine/reactive/Subscription.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/routines/Timeline.hpp"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace ember {

class SubscriptionBag;

class RoutineScheduler final : private SlotHost {
public:
    RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the first step now and returns a handle that ends the routine. A bound
    // routine ends, without another step, once any bound object is destroyed; bound to
    // something already gone, it never starts. The unbound start is its own function,
    // inline: it is the usual one, and it skips the binding's checks and moves altogether.
    Subscription Start(Routine routine);
    Subscription Start(Routine routine, BoundTo bound);
    // Hosted in a bag: the subscription is in the bag before the first step runs, so a
    // first step that clears the bag ends the routine, and one that destroys the bag's
    // owner leaves nothing to write into it afterwards.
    Subscription Start(Routine routine, BoundTo bound, SubscriptionBag& host);

    // The frame has begun: routines started from now on (in trigger handlers, updates,
    // message handlers) wait from this frame, not from the last one stepped.
    void BeginFrame(uint64_t frame, double time) {
        clock_.frame = frame;
        clock_.time = time;
    }
    // One frame: resume every routine whose wait is over. `frame` and `time` are the
    // current frame's number and game time. The pass is inline, and everything but the
    // usual step (due, resumed, waiting again) is out of line: a frame of a few short
    // routines is mostly the pass's own fixed cost otherwise.
    void Step(uint64_t frame, double time);

    uint64_t Frame() const { return clock_.frame; }
    double Time() const { return clock_.time; }
    std::size_t ActiveCount() const;
    void EndAll();

private:
    using Record = Routine::promise_type;
    using StepOnStack = Record::StepOnStack;

    // The list's part of a routine's record: what the pass reads to tell whether the
    // routine is due, without touching its frame.
    struct Entry {
        // The frame it steps from on, and two marks that send the pass the long way: the
        // routine is bound to objects (check them first), or it waits for a Seconds wait
        // to be over. All in one word, the marks on top, so that one compare with the
        // frame tells the usual case, "due, nothing else to check", from all others. An
        // empty entry never compares as due.
        uint64_t wait = kEmpty;
        Record* record = nullptr; // null once the routine ended
        Slot* slot = nullptr;     // what its handles name; a Seconds wait's times are in it

        static constexpr uint64_t kTimed = uint64_t{1} << 62;
        static constexpr uint64_t kWatched = uint64_t{1} << 63;
        static constexpr uint64_t kEmpty = ~uint64_t{0};
        static constexpr uint64_t Wait(uint64_t dueFrame, bool watched, bool timed) {
            return dueFrame | (watched ? kWatched : 0) | (timed ? kTimed : 0);
        }
        bool DueBy(uint64_t frame) const { return (wait & ~(kTimed | kWatched)) <= frame; }
        bool Timed() const { return (wait & kTimed) != 0; }
    };
    // A Seconds wait's times, kept in the routine's slot rather than in its entry: only
    // a routine that waits for seconds reads them, and a short entry keeps the pass's
    // walk over the list short.
    struct TimedWait {
        double start = 0; // the game time it began
        float seconds = 0;
    };
    static_assert(sizeof(TimedWait) <= Slot::kInline);
    static const TimedWait& TimingOf(const Slot& slot) {
        return *std::launder(reinterpret_cast<const TimedWait*>(slot.storage));
    }

    struct Clock {
        uint64_t frame = 0;
        double time = 0;
    };

    void EndSlot(Slot& slot) override;
    // Takes the routine over (it is left empty) and what it is bound to; null when it
    // must not start.
    Record* Create(Routine& routine, BoundTo& bound);
    // Puts a root that is ready to run at the end of the list; returns the slot its
    // handles name.
    Slot& Enlist(Routine::Handle root);
    void Resume(Record& r);
    // Pushes a step onto the steps on the stack for as long as it is in scope.
    class StepScope {
    public:
        explicit StepScope(Record* root) : step_{root, Record::stepTop} { Record::stepTop = &step_; }
        ~StepScope() { Record::stepTop = step_.outer; }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;
        StepOnStack& Step() { return step_; }

    private:
        StepOnStack step_;
    };

    // After a step whose routine returned with a flag set (ended, finished, bound): true
    // when the routine ended and its frame has gone.
    [[gnu::noinline]] bool AfterFlaggedStep(Record& r, StepOnStack& step);
    // The general walk: a child finished, or the chain is bound.
    bool AfterStep(Record& r, StepOnStack& step);
    // The usual end: true when the flag says only that the root itself ran to its end,
    // which then ends here without the general walk.
    bool EndedByFinishing(Record& r, StepOnStack& step);
    // Writes the wait the routine just suspended on into its entry. (Game time comes from
    // the clock: only a Seconds wait reads it, and the pass keeps its registers for the rest.)
    void NoteWait(Entry& e, const Record& r, uint64_t frame);
    // One routine's turn in the pass.
    void StepEntry(std::size_t i, uint64_t frame, StepOnStack& step);
    // The long way for an entry that is empty, bound, timed or not due: true if it steps.
    [[gnu::noinline]] bool DueAfterChecks(std::size_t i, uint64_t frame, StepOnStack& step);
    // Out of the pass's way (rare, and the pass keeps its registers for the usual step).
    [[gnu::noinline]] bool EndIfUnbound(Record& r, StepOnStack& step);
    // Closes the gaps that ended routines left in the list, keeping the order.
    void CloseGaps();
    // The same after a pass that left gaps, with the usual case (one, at the end) first.
    [[gnu::noinline]] void CloseGapsAfterPass();
    static constexpr std::size_t kAhead = 4; // how far ahead the pass asks for frames
    // Ends a routine: its frame goes now, or once its step is off the stack.
    void End(Record& r);
    static bool Stepping(const Record& r);
    void MarkEnded(Record& r);
    void DestroyFrame(Record& r);

    std::vector<Entry> order_; // start order; an empty entry where a routine ended
    std::size_t gaps_ = 0;     // empty entries in order_
    Clock clock_;
};

inline Slot& RoutineScheduler::Enlist(Routine::Handle root) {
    Record& r = root.promise();
    r.link = root;
    r.listIndex = static_cast<uint32_t>(order_.size());
    Slot& slot = Slot::Take(*this);
    slot.target = &r;
    order_.push_back(Entry{Entry::kEmpty, &r, &slot}); // its first step notes its wait
    return slot;
}

// A step started from outside the pass (the first one, inside Start) may run inside
// another routine's step: the steps on the stack say so.
inline void RoutineScheduler::Resume(Record& r) {
    StepScope scope(&r);
    r.link.resume();
    if (r.flags && AfterFlaggedStep(r, scope.Step())) return;
    NoteWait(order_[r.listIndex], r, clock_.frame);
}

inline Subscription RoutineScheduler::Start(Routine routine) {
    Routine::Handle root = routine.Release();
    if (!root) return {};
    Record& r = root.promise();
    r.DropBindings(); // what it was written on is never checked
    Subscription s = Subscription(Enlist(root));
    Resume(r);
    return s;
}

inline void RoutineScheduler::NoteWait(Entry& e, const Record& r, uint64_t frame) {
    const detail::PendingWait& w = detail::gWait;
    const bool timed = w.kind == detail::WaitKind::Seconds;
    e.wait = Entry::Wait(frame + 1, (r.flags & Record::kWatch) != 0, timed);
    if (timed) {
        ::new (static_cast<void*>(e.slot->storage)) TimedWait{clock_.time, w.seconds};
    }
}

inline void RoutineScheduler::StepEntry(std::size_t i, uint64_t frame, StepOnStack& step) {
    if (order_[i].wait > frame && !DueAfterChecks(i, frame, step)) return;
    Record* r = order_[i].record;
    step.root = r;
    r->link.resume();
    if (r->flags && AfterFlaggedStep(*r, step)) return;
    NoteWait(order_[i], *r, frame); // read again: the step may have started routines, which moves the list
}

inline void RoutineScheduler::Step(uint64_t frame, double time) {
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

} // namespace ember
