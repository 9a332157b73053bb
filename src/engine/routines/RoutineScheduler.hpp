#pragma once
// Runs started routines once per frame in the order they were started. Used directly
// it is the shared runner (routines that outlive their starter); components and bags
// host routines by keeping the Subscription that Start returns. Any routine may be
// bound to the objects it acts on (see Timeline.hpp) and then ends with them.
#include "engine/reactive/Subscription.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/routines/Timeline.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace ember {

class RoutineScheduler;

namespace detail {
struct RoutineState final : SubscriptionNode {
    Routine::Handle root{};
    Routine::Handle current{}; // the innermost routine of the chain, resumed next
    Routine::WaitRequest wait{};
    BoundTo bound{};
    uint64_t waitFrame = 0;
    double waitStart = 0;
    bool running = false;
    RoutineScheduler* scheduler = nullptr;

    ~RoutineState() override { DestroyFrame(); }
    void DestroyFrame() {
        if (root) root.destroy();
        root = {};
        current = {};
    }
    bool HasFrame() const { return static_cast<bool>(root); }
    // Live, every bound object still there, and every unfinished child's own objects
    // too: the chain may take another step.
    bool MayStep() const {
        if (!IsLive() || !bound.AllAlive()) return false;
        for (Routine::Handle h = current; h && h != root; h = h.promise().continuation)
            if (!h.done() && !h.promise().writtenOn.AllAlive()) return false;
        return true;
    }

protected:
    void OnEnd() override {
        // A routine that ends itself (or is ended by something it calls) is still on
        // the stack: its frame goes when it next suspends.
        if (!running) DestroyFrame();
    }
};
} // namespace detail

class RoutineScheduler {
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
        frame_ = frame;
        time_ = time;
    }
    // One frame: resume every routine whose wait is over. `frame` and `time` are the
    // current frame's number and game time.
    void Step(uint64_t frame, double time);

    uint64_t Frame() const { return frame_; }
    double Time() const { return time_; }
    std::size_t ActiveCount() const;
    void EndAll();

private:
    friend struct Routine::promise_type;
    void Resume(detail::RoutineState& state);
    static bool Ready(const detail::RoutineState& state, uint64_t frame, double time);
    std::shared_ptr<detail::RoutineState> Create(Routine routine, BoundTo bound);

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    uint64_t frame_ = 0;
    double time_ = 0;
};

} // namespace ember
