#pragma once
// Runs started routines once per frame in the order they were started. Used directly
// it is the shared runner (routines that outlive their starter); components and bags
// host routines by keeping the Subscription that Start returns.
#include "engine/reactive/Subscription.hpp"
#include "engine/routines/Routine.hpp"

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

    // Runs the first step now and returns a handle that ends the routine.
    Subscription Start(Routine routine);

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

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    uint64_t frame_ = 0;
    double time_ = 0;
};

} // namespace ember
