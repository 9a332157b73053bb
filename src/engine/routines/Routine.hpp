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
#include "engine/reactive/Slot.hpp"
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
// What the routine that just suspended waits for. Every wait writes it as the routine
// suspends, and whoever resumed the routine reads it straight after the resume returns,
// before anything else can resume: a routine started from inside a step has had its
// own wait read by then. So a wait touches no frame but its own, and the runner keeps
// the wait in its list, where the pass looks first.
enum class WaitKind : uint8_t { Frame, Seconds };
struct PendingWait {
    WaitKind kind = WaitKind::Frame;
    float seconds = 0;
};
inline constinit PendingWait gWait{};
} // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct promise_type {
        // What the runner must look at besides a routine's wait (one byte, so the usual
        // step checks one thing after it returns).
        enum Flag : uint8_t {
            kWatch = 1,    // something in the chain is bound to objects: check them
            kEnded = 2,    // ended; the frame goes once its step is off the stack
            kFinished = 4, // a routine of the chain ran to its end in this step
        };

        // The steps on the stack, innermost first. Each runner keeps one on the C++ stack
        // for every step it runs, so awaiting a routine finds its chain's root without a
        // pointer of its own, and ending a routine tells whether its step still runs.
        struct StepOnStack {
            promise_type* root = nullptr; // null between two steps of a pass
            const StepOnStack* outer = nullptr;
        };
        static inline constinit const StepOnStack* stepTop = nullptr;

        // The promise is kept to 32 bytes. A frame starts with its resume and destroy
        // pointers and the promise, and its own resume point comes after them: a promise
        // this small puts all that a step of a short routine reads on the frame's first
        // cache line. The rest of the runner's record is its entry in the runner's list.
        Handle link{};          // a root: the innermost routine of its chain, resumed next;
                                // an awaited routine: the one awaiting it
        uint32_t listIndex = 0; // a root: its entry in the runner's list
        uint8_t flags = 0;      // a root: Flag bits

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
            void await_suspend(Handle) noexcept { stepTop->root->flags |= kFinished; }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct NextFrameAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle) noexcept { detail::gWait.kind = detail::WaitKind::Frame; }
            void await_resume() noexcept {}
        };
        struct SecondsAwaiter {
            float seconds;
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle) noexcept { detail::gWait = {detail::WaitKind::Seconds, seconds}; }
            void await_resume() noexcept {}
        };
        NextFrameAwaiter await_transform(NextFrame) { return {}; }
        SecondsAwaiter await_transform(Seconds s) { return {s.seconds}; }

        struct ChildAwaiter {
            Handle child;
            promise_type* owner = nullptr; // set when the awaiting frame owns the child
            bool await_ready() noexcept { return !child || child.done(); }
            // Runs the child's first step now; true (stay suspended) if it waits.
            bool await_suspend(Handle parent) noexcept {
                promise_type& cp = child.promise();
                promise_type& r = *stepTop->root; // a routine only runs inside its root's step
                cp.link = parent;
                if (cp.Bound()) r.flags |= kWatch;
                r.link = child;
                child.resume();
                if (!child.done()) return true; // it waits: the scheduler resumes it, then us
                // It ended the chain (its host went away, a bound object was destroyed):
                // stay suspended so the scheduler ends the chain before the awaiting
                // routine goes on.
                if (!r.MayStep()) return true;
                r.flags &= static_cast<uint8_t>(~kFinished);
                r.link = parent;
                return false; // finished at once: carry on in the same step
            }
            // A finished temporary child gives its frame back at once, so the next one
            // awaited in a sequence reuses that memory instead of taking more.
            void await_resume() noexcept {
                if (owner && owner->pendingChild_ == child && child.done()) {
                    owner->pendingChild_ = {};
                    Destroy(child);
                }
            }
        };
        // Awaiting a routine runs it inside the awaiting one; its waits are ours.
        ChildAwaiter await_transform(Routine& child) { return {child.handle_}; }
        ChildAwaiter await_transform(Routine&& child);

        // On the root: not ended, and every object the chain is bound to still there
        // (the root's binding, and each unfinished child's own objects).
        bool Ended() const { return (flags & kEnded) != 0; }
        bool MayStep() const { return !Ended() && (!(flags & kWatch) || ChainAlive()); }
        bool ChainAlive() const {
            for (Handle h = link;; h = h.promise().link) {
                const promise_type& p = h.promise();
                if (&p == this) return p.BindingsAlive();
                if (!h.done() && !p.BindingsAlive()) return false;
            }
        }

        // Every frame goes through here rather than straight to destroy(): what the
        // promise owns is let go first, so the promise itself has nothing to destroy
        // and a routine's resume code saves no registers for a destructor it never runs
        // on that path. Most frames hold neither a child nor a binding: one check is
        // all their end pays, and letting go of either is out of line.
        static void Destroy(Handle h) noexcept {
            promise_type& p = h.promise();
            if (p.pendingChild_ || p.bindings_) [[unlikely]]
                p.LetGo();
            h.destroy();
        }

        bool Bound() const { return bindings_ != nullptr; }
        bool BindingsAlive() const { return !bindings_ || bindings_->AllAlive(); }
        BoundTo& Bindings() {
            if (!bindings_) bindings_ = ::new (FramePool::Allocate(sizeof(BoundTo))) BoundTo();
            return *bindings_;
        }
        // The root takes what it was started bound to in place of what it was written on.
        void BindTo(BoundTo&& bound) {
            if (bound.Empty()) DropBindings();
            else Bindings() = std::move(bound);
        }
        void DropBindings() noexcept {
            if (!bindings_) return;
            bindings_->~BoundTo();
            FramePool::Free(std::exchange(bindings_, nullptr), sizeof(BoundTo));
        }

    private:
        [[gnu::noinline]] void LetGo() noexcept {
            if (pendingChild_) Destroy(std::exchange(pendingChild_, {}));
            DropBindings();
        }
        template <class T>
        void Note(T& arg) {
            if constexpr (std::derived_from<std::remove_cv_t<T>, RefTarget>) (void)Bindings().TryAdd(arg);
        }
        // An awaited temporary routine lives as long as the awaiting frame.
        Handle pendingChild_{};
        // What the routine was written on (see above), checked while it is a child. The
        // root's list is replaced by what it was started bound to, checked every step.
        // Kept beside the frame, from the same pool, and only when there is something
        // to hold: most frames are bound to nothing.
        BoundTo* bindings_ = nullptr;
    };
    static_assert(sizeof(promise_type) <= 32, "keep a short routine's step on one cache line");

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
        if (handle_) promise_type::Destroy(handle_);
        handle_ = {};
    }
    Handle handle_{};
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    if (pendingChild_) Destroy(pendingChild_);
    pendingChild_ = child.Release();
    return {pendingChild_, this};
}

} // namespace ember
