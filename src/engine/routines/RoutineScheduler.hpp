#pragma once
// Runs started routines once per frame in the order they were started. Used directly
// it is the shared runner (routines that outlive their starter); components and bags
// host routines by keeping the Subscription that Start returns. Any routine may be
// bound to the objects it acts on (see Timeline.hpp) and then ends with them.
//
// The record of a started routine lives in its root coroutine frame (see Routine.hpp);
// the runner keeps a flat list of those frames in start order and one pass a frame
// steps what is due and closes the gaps of what ended. Handles name the routine's slot
// of the shared slot pool by its generation, so a handle to a routine that ended (whose
// frame memory may hold another routine by now) reads as ended.
#include "engine/reactive/Subscription.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/routines/Timeline.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace ember {

class SubscriptionBag;

class RoutineScheduler final : private SlotHost {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the first step now and returns a handle that ends the routine. A bound
    // routine ends, without another step, once any bound object is destroyed; bound to
    // something already gone, it never starts.
    Subscription Start(Routine routine, BoundTo bound = {});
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
    // current frame's number and game time.
    void Step(uint64_t frame, double time);

    uint64_t Frame() const { return clock_.frame; }
    double Time() const { return clock_.time; }
    std::size_t ActiveCount() const;
    void EndAll();

private:
    using Record = Routine::promise_type;

    void EndSlot(Slot& slot) override;
    Record* Create(Routine routine, BoundTo bound);
    void Resume(Record& r);
    // The rest of a step once the chain's innermost routine has returned and something
    // is flagged; true when the routine ended and its frame has gone.
    bool AfterStep(Record& r);
    // Out of the pass's way (rare, and the pass keeps its registers for the usual step).
    [[gnu::noinline]] bool EndIfUnbound(Record& r);
    [[gnu::noinline]] void CloseGaps(std::size_t from, std::size_t keep);
    // A Seconds wait is over: true, and the flag is cleared (the next wait sets its own).
    static bool TimeUp(Record& r, double time);
    // Ends a routine: its frame goes now, or once its step is off the stack.
    void End(Record& r);
    bool Stepping(const Record& r) const;
    void MarkEnded(Record& r);
    void DestroyFrame(Record& r);

    std::vector<Record*> order_; // start order; null where a routine ended since the last pass
    detail::RoutineClock clock_;
    Record* stepping_ = nullptr; // the routine whose step is running (see Resume)
};

} // namespace ember
