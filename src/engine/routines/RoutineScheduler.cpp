#include "engine/routines/RoutineScheduler.hpp"

#include "engine/reactive/SubscriptionBag.hpp"

#include <algorithm>

namespace ember {

namespace {
// Float frame times do not add up exactly (0.02 is not representable), so a wait of
// one second at 50 frames a second would otherwise slip by a frame.
constexpr double kWaitTolerance = 1e-5;
} // namespace

void Routine::promise_type::WaitAwaiter::await_suspend(Handle) noexcept {
    detail::RoutineState* s = promise->state;
    s->wait = request;
    s->waitFrame = s->scheduler->Frame();
    s->waitStart = s->scheduler->Time();
}

bool Routine::promise_type::ChildAwaiter::await_suspend(Handle parent) noexcept {
    auto& cp = child.promise();
    detail::RoutineState* chain = parent.promise().state;
    cp.state = chain;
    cp.continuation = parent;
    chain->current = child;
    child.resume();
    if (!child.done()) return true; // it waits: the scheduler resumes it, then us
    // It ended the chain (its host went away, a bound object was destroyed): stay
    // suspended so the scheduler ends the chain before the awaiting routine goes on.
    if (!chain->MayStep()) return true;
    chain->current = parent;
    return false; // finished at once: carry on in the same step
}

RoutineScheduler::~RoutineScheduler() { EndAll(); }

void RoutineScheduler::EndAll() {
    auto all = std::move(routines_);
    routines_.clear();
    for (auto& r : all) {
        r->End();
        r->DestroyFrame();
    }
}

std::shared_ptr<detail::RoutineState> RoutineScheduler::Create(Routine routine, BoundTo bound) {
    auto state = std::allocate_shared<detail::RoutineState>(FramePoolAllocator<detail::RoutineState>());
    state->scheduler = this;
    state->root = routine.Release();
    state->bound = std::move(bound);
    if (!state->root || !state->bound.AllAlive()) {
        state->End();
        state->DestroyFrame();
        return state;
    }
    state->root.promise().state = state.get();
    state->current = state->root;
    routines_.push_back(state);
    return state;
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound) {
    auto state = Create(std::move(routine), std::move(bound));
    if (state->HasFrame()) Resume(*state);
    return Subscription(state);
}

Subscription RoutineScheduler::Start(Routine routine, BoundTo bound, SubscriptionBag& host) {
    auto state = Create(std::move(routine), std::move(bound));
    Subscription s(state);
    host.Add(s); // ends it at once if the bag is already disposed
    if (state->HasFrame() && state->IsLive()) Resume(*state);
    return s;
}

void RoutineScheduler::Resume(detail::RoutineState& state) {
    state.running = true;
    state.wait = {};
    state.current.resume();
    // A routine that finished hands the step back to the one awaiting it, which goes
    // on until it too waits or ends.
    while (state.HasFrame() && state.MayStep() && state.current.done() && state.current.promise().continuation) {
        state.current = state.current.promise().continuation;
        state.current.resume();
    }
    state.running = false;
    if (!state.HasFrame()) return;
    if (state.root.done() || !state.MayStep()) {
        state.End();
        state.DestroyFrame();
    }
}

bool RoutineScheduler::Ready(const detail::RoutineState& s, uint64_t frame, double time) {
    switch (s.wait.kind) {
    case Routine::WaitRequest::Kind::None: return true;
    case Routine::WaitRequest::Kind::NextFrame: return frame > s.waitFrame;
    case Routine::WaitRequest::Kind::Seconds:
        return frame > s.waitFrame && (time - s.waitStart) + kWaitTolerance >= s.wait.seconds;
    }
    return false;
}

void RoutineScheduler::Step(uint64_t frame, double time) {
    frame_ = frame;
    time_ = time;
    // One pass: step what is due and close the gaps that ended routines leave. Routines
    // started during this step have run their first step already and wait for a later
    // frame, so a fixed count is enough; they are only ever appended, and nothing else
    // takes records out of the list, so a plain pointer to the record stays good.
    const std::size_t count = routines_.size();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < count; ++i) {
        detail::RoutineState* s = routines_[i].get();
        if (s->IsLive() && s->HasFrame()) {
            if (!s->MayStep()) {
                // A bound object is gone: end here, before the routine could touch it.
                s->End();
                s->DestroyFrame();
            } else if (Ready(*s, frame, time)) {
                Resume(*s);
            }
        }
        if (s->IsLive() && s->HasFrame()) {
            if (keep != i) routines_[keep] = std::move(routines_[i]);
            ++keep;
        }
    }
    const std::size_t size = routines_.size();
    for (std::size_t i = count; i < size; ++i, ++keep)
        if (keep != i) routines_[keep] = std::move(routines_[i]);
    routines_.resize(keep);
}

std::size_t RoutineScheduler::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& s) {
        return s->IsLive() && s->HasFrame();
    }));
}

} // namespace ember
