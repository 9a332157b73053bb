#pragma once
// Timed routines as C++20 coroutines. A routine body awaits NextFrame{} or
// Seconds{t} (game time), or another Routine (which runs to its end first):
//
//   Routine Blink() {
//       for (;;) { Toggle(); co_await Seconds{0.5f}; }
//   }
//
// A Routine does nothing until it is started on a host (a component, the shared
// runner, or as a subscription kept in a bag); its first step then runs inside the
// starting call.
//
// A routine awaited by another runs in that one's chain, whoever hosts it, so it is
// bound to the objects it was written on: a member routine of a component or object
// (its `this`), and any object it takes by reference. Once one of them is destroyed
// the whole chain ends, before the child can step on it. A started routine's own life
// is its host's and its BoundTo's, as before.
#include "engine/routines/CoroutineCompat.hpp"
#include "engine/routines/FramePool.hpp"
#include "engine/routines/Timeline.hpp"

#include <concepts>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace ember {

struct NextFrame {};
struct Seconds {
    float seconds = 0;
};

namespace detail {
struct RoutineState; // the scheduler's record of a started routine
} // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct WaitRequest {
        enum class Kind { None, NextFrame, Seconds } kind = Kind::None;
        float seconds = 0;
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;    // shared by a routine and the ones it awaits
        Handle continuation{};                      // the awaiting routine, if any
        BoundTo writtenOn{};                        // see above: checked while it is a child

        promise_type() = default;
        // The coroutine's arguments, `*this` first for a member routine.
        template <class... Args>
        explicit promise_type(Args&... args) {
            static_assert((0 + ... + (std::derived_from<std::remove_cv_t<Args>, RefTarget> ? 1 : 0)) <= BoundTo::kCapacity,
                          "a routine takes at most four objects by reference");
            (Note(args), ...);
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept { FramePool::Free(p, size); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // No symmetric transfer anywhere: handing one coroutine straight to the next
        // compiles to tail calls, which older phone browsers' WebAssembly lacks. The
        // scheduler walks back to the awaiting routine instead.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle) noexcept {}
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct WaitAwaiter {
            promise_type* promise;
            WaitRequest request;
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle) noexcept;
            void await_resume() noexcept {}
        };
        WaitAwaiter await_transform(NextFrame) { return {this, {WaitRequest::Kind::NextFrame, 0}}; }
        WaitAwaiter await_transform(Seconds s) { return {this, {WaitRequest::Kind::Seconds, s.seconds}}; }

        struct ChildAwaiter {
            Handle child;
            promise_type* owner = nullptr; // set when the awaiting frame owns the child
            bool await_ready() noexcept { return !child || child.done(); }
            // Runs the child's first step now; true (stay suspended) if it waits.
            bool await_suspend(Handle parent) noexcept;
            // A finished temporary child gives its frame back at once, so the next one
            // awaited in a sequence reuses that memory instead of taking more.
            void await_resume() noexcept {
                if (owner && owner->pendingChild_ == child && child.done()) {
                    owner->pendingChild_ = {};
                    child.destroy();
                }
            }
        };
        // Awaiting a routine runs it inside the awaiting one; its waits are ours.
        ChildAwaiter await_transform(Routine& child) { return {child.handle_}; }
        ChildAwaiter await_transform(Routine&& child);

        ~promise_type() {
            if (pendingChild_) pendingChild_.destroy();
        }

    private:
        template <class T>
        void Note(T& arg) {
            if constexpr (std::derived_from<std::remove_cv_t<T>, RefTarget>) (void)writtenOn.TryAdd(arg);
        }
        // An awaited temporary routine lives as long as the awaiting frame.
        Handle pendingChild_{};
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    // The scheduler takes the coroutine frame over when the routine is started.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    friend struct promise_type;
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    if (pendingChild_) pendingChild_.destroy();
    pendingChild_ = child.Release();
    return {pendingChild_, this};
}

} // namespace ember
